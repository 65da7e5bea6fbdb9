// vantrel-cli as users and CI pipelines run it: a real process, its output and exit status.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "testing/sqlite_test_file.h"
#include "testing/testutil.h"
#include "vantrel/cli/progress_line.h"
#include "vantrel/core/tests/sales_report.h"

namespace vantrel::cli {
namespace {

struct Result {
  int exit_code = -1;
  QByteArray out;
  QByteArray err;
};

// Every run keeps its stored data sources in one folder of the test's own, never the user's.
const QTemporaryDir& ConfigFolder() {
  static const QTemporaryDir folder;
  return folder;
}

// `program` is the command line's own, or a shell that runs it.
Result RunCli(const QStringList& arguments, const QString& program = VANTREL_CLI) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigFolder().path());
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

using vantrel::testing::kSalesReport;

const QString kSales = QStringLiteral(VANTREL_SAMPLES_DIR "/SALES.db");
const QString kSalesTest = QStringLiteral(VANTREL_SAMPLES_DIR "/SALESTEST.db");

TEST(CompareCommandTest, DemoPrintsTheSalesReportAndSaysDifferencesWereFound) {
  const Result result =
      RunCli({"compare", "--name1", "Sales Live", "--name2", "Sales Test", kSales, kSalesTest});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, QByteArray(kSalesReport));
  EXPECT_EQ(result.err, "") << "no progress line when standard error is not a terminal";

  const Result crlf = RunCli(
      {"compare", "--crlf", "--name1", "Sales Live", "--name2", "Sales Test", kSales, kSalesTest});
  EXPECT_EQ(crlf.out, QByteArray(kSalesReport).replace("\n", "\r\n"));
}

TEST(CompareCommandTest, NoDifferencesExitsZeroWithEmptyOutput) {
  const Result result = RunCli({"compare", kSales, "sqlite:" + kSales});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
}

// Each object of the JSON document says what its paragraph of the text report says.
TEST(CompareCommandTest, JsonHasOneObjectPerParagraphOfTheTextReport) {
  for (const QStringList& options :
       {QStringList{}, QStringList{"--ignore", "size"}, QStringList{"--exclude", "Orders"}}) {
    const QStringList pair = options + QStringList{kSales, kSalesTest};
    const Result text = RunCli(QStringList{"compare"} + pair);
    const Result json = RunCli(QStringList{"compare", "--format", "json"} + pair);
    EXPECT_EQ(json.exit_code, text.exit_code);
    const QJsonObject document = QJsonDocument::fromJson(json.out).object();
    const QJsonArray differences = document["differences"].toArray();
    QStringList paragraphs = QString::fromUtf8(text.out).split("\n\n", Qt::SkipEmptyParts);
    ASSERT_EQ(differences.size(), paragraphs.size()) << json.out.toStdString();
    EXPECT_EQ(document["summary"].toObject()["differences"].toInt(), paragraphs.size());
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
      const QJsonObject d = differences[i].toObject();
      const QString kind = d["kind"].toString();
      const QString& paragraph = paragraphs[i];
      QString expected;
      if (kind == "table-missing") {
        expected = "Table: '" + d["table"].toString() + "' exists in";
      } else if (kind == "field-missing") {
        expected = "Field: '" + d["field"].toString() + "' exists in table";
      } else if (kind == "field-count") {
        expected = "[Number of Fields]";
        EXPECT_NE(d["primary"], d["secondary"]) << paragraph.toStdString();
      } else {
        QStringList names;
        for (const QJsonValue& property : d["properties"].toArray()) {
          names.append(property["name"].toString());
          EXPECT_NE(property["primary"], property["secondary"]) << paragraph.toStdString();
        }
        expected = "Field: '" + d["field"].toString() + "' in table";
        EXPECT_TRUE(paragraph.endsWith("[" + names.join(", ") + "]")) << paragraph.toStdString();
      }
      EXPECT_TRUE(paragraph.contains(expected))
          << paragraph.toStdString() << " / " << expected.toStdString();
      const QString side = d["side"].toString() == "primary" ? kSales : kSalesTest;
      EXPECT_TRUE(paragraph.contains("'" + side + ".")) << paragraph.toStdString();
    }
  }
}

// --quiet keeps the exit status and prints nothing; leaving out every difference is no drift.
TEST(CompareCommandTest, QuietAndFiltersDecideTheExitStatus) {
  const struct {
    QStringList options;
    int exit_code;
  } cases[] = {
      {{"--quiet"}, 1},
      {{"-q", "--exclude", "*"}, 0},
      {{"-q", "--include", "Orders", "--include", "Customers"}, 1},
      {{"-q", "--exclude", "Customers", "--exclude", "Orders"}, 0},
      {{"-q", "--ignore", "sizes"}, 2},
  };
  for (const auto& c : cases) {
    const Result result =
        RunCli(QStringList{"compare"} + c.options + QStringList{kSales, kSalesTest});
    EXPECT_EQ(result.exit_code, c.exit_code) << c.options.join(' ').toStdString();
    EXPECT_EQ(result.out, "") << c.options.join(' ').toStdString();
  }
}

// A pattern matches whole names by what they hold: a NUL inside a name does not end it, and a
// name's bytes that are not UTF-8 are matched by the same bytes on the command line (passed
// here through printf, as a shell user would). A pattern that matches no table on either side
// is a mistake to report, never a silent pass.
TEST(CompareCommandTest, PatternsMatchWholeNamesAndOneThatMatchesNothingFails) {
  dataaccess::testing::SqliteTestFolder folder;
  const QString primary = folder.CreateDatabase(
      "nul.db",
      "CREATE TABLE Cust (a INT); PRAGMA writable_schema = 1;"
      "UPDATE sqlite_schema SET name = 'Cust' || char(0) || 'omers' WHERE name = 'Cust';");
  const QString secondary =
      folder.CreateDatabase("bytes.db", "CREATE TABLE \"bad\xff\" (a INT); CREATE TABLE kept (a);");
  const struct {
    QStringList options;  // each through printf
    int exit_code;
    const char* err;
  } cases[] = {
      {{"--include", "Cust"},
       2,
       "vantrel-cli: --include 'Cust' did not match any table in either database\n"},
      {{"--include", "Cust?omers"}, 1, ""},
      {{"--include", "Cust*"}, 1, ""},
      {{"--include", "bad\\377"}, 1, ""},
      {{"--include", "bad\\376"}, 2, nullptr},
      {{"--include", "bad?", "--exclude", "kept"}, 1, ""},
      {{"--exclude", "Custmers", "--include", "kept", "--include", "Ord*"},
       2,
       "vantrel-cli: --include 'Ord*', --exclude 'Custmers' did not match any table in either "
       "database\n"},
      {{"--exclude", "[bCk]*"}, 0, ""},
  };
  for (const auto& c : cases) {
    const Result result =
        RunCli(QStringList{"-c",
                           "for a; do set -- \"$@\" \"$(printf -- \"$a\")\"; shift; done;"
                           "exec \"$0\" compare -q \"$@\"",
                           VANTREL_CLI, primary, secondary} +
                   c.options,
               "/bin/sh");
    EXPECT_EQ(result.exit_code, c.exit_code) << c.options.join(' ').toStdString();
    const QByteArray& err = result.err;
    if (c.err) EXPECT_EQ(err, c.err) << c.options.join(' ').toStdString();
    if (!c.err) EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  }
}

TEST(CompareCommandTest, DefaultNamesAreTheArgumentsAsTyped) {
  const Result result = RunCli({"compare", kSalesTest, kSales});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(result.out.startsWith(
      QStringLiteral("Field: 'Name' in table '%1.SALESTEST.Customers', and %2.SALES.Customers")
          .arg(kSalesTest, kSales)
          .toUtf8()))
      << result.out.toStdString();
}

TEST(CompareCommandTest, AnUnopenableDatabaseIsOneLineOnStandardErrorAndExitTwo) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.db");
  const Result result = RunCli({"compare", kSales, missing});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, QStringLiteral("vantrel-cli: cannot open the secondary database '%1': "
                                       "File not found: '%1' (error 53)\n")
                            .arg(missing)
                            .toUtf8());

  dataaccess::testing::SqliteTestFolder folder;
  const QString text_file = folder.PathOf("notes.txt");
  QFile file(text_file);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(200, 'x'));
  file.close();
  const Result not_db = RunCli({"compare", text_file, kSales});
  EXPECT_EQ(not_db.exit_code, 2);
  EXPECT_TRUE(not_db.err.startsWith("vantrel-cli: cannot open the primary database"))
      << not_db.err.toStdString();
  EXPECT_TRUE(not_db.err.contains("is not an SQLite database")) << not_db.err.toStdString();

  const Result newline = RunCli({"compare", kSales, folder.PathOf("two\nlines\x1b[2J.db")});
  EXPECT_EQ(newline.err.count('\n'), 1) << newline.err.toStdString();
  EXPECT_TRUE(newline.err.contains("two\\nlines\\e[2J.db")) << newline.err.toStdString();
}

TEST(CompareCommandTest, PasswordsInArgumentsNeverReachTheOutput) {
  const Result result = RunCli({"compare", kSales, "nosuch://ann:s3cret@host/db"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_FALSE(result.err.contains("s3cret")) << result.err.toStdString();
}

TEST(CompareCommandTest, UsageErrorsExitTwoAndHelpExitsZero) {
  EXPECT_EQ(RunCli({"compare", kSales}).exit_code, 2);
  EXPECT_EQ(RunCli({}).exit_code, 2);
  EXPECT_EQ(RunCli({"compare", "--bogus", kSales, kSales}).exit_code, 2);
  const Result help = RunCli({"compare", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.contains("--name1")) << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("Exit status")) << help.out.toStdString();
}

TEST(SnapshotCommandTest, ASnapshotStandsInForItsDatabaseAndAFailedOneKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sales.json");
  const Result to_stdout = RunCli({"snapshot", kSales});
  EXPECT_EQ(to_stdout.exit_code, 0) << to_stdout.err.toStdString();
  EXPECT_EQ(RunCli({"snapshot", kSales, "-o", path}).exit_code, 0);
  EXPECT_EQ(component::testing::FileContents(path), to_stdout.out);

  const Result report =
      RunCli({"compare", "--name1", "Sales Live", "--name2", "Sales Test", path, kSalesTest});
  EXPECT_EQ(report.exit_code, 1);
  EXPECT_EQ(report.out, QByteArray(kSalesReport));
  EXPECT_EQ(RunCli({"compare", kSales, "snapshot:" + path}).exit_code, 0);
  ASSERT_EQ(RunCli({"sources", "add", "Kept", path}).exit_code, 0);
  EXPECT_EQ(RunCli({"compare", "Kept", kSales}).exit_code, 0);
  EXPECT_EQ(RunCli({"sources", "delete", "Kept"}).exit_code, 0);

  for (const QString& unopenable : {dir.filePath("missing.db"), kSalesTest}) {
    const QString target = unopenable == kSalesTest ? dir.filePath("no/such/folder.json") : path;
    const Result failed = RunCli({"snapshot", unopenable, "-o", target});
    EXPECT_EQ(failed.exit_code, 2);
    EXPECT_EQ(failed.err.count('\n'), 1) << failed.err.toStdString();
    EXPECT_EQ(component::testing::FileContents(path), to_stdout.out);
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sales.json"});

  component::testing::WriteFileContents(path, to_stdout.out.left(to_stdout.out.size() / 2));
  const Result damaged = RunCli({"compare", kSales, path});
  EXPECT_EQ(damaged.exit_code, 2);
  EXPECT_EQ(damaged.out, "");
  EXPECT_TRUE(damaged.err.contains("is a damaged snapshot: the file ends too early"))
      << damaged.err.toStdString();
}

// The same store the window's Data Source Manager keeps, driven from the command line.
TEST(SourcesCommandTest, ManagesTheStoreAndCompareFindsStoredNames) {
  dataaccess::testing::SqliteTestFolder folder;
  // A file whose path is spelled like a stored name: the stored name wins.
  QFile::copy(kSales, folder.PathOf("Live"));
  const QString previous_folder = QDir::currentPath();
  QDir::setCurrent(folder.PathOf(""));
  const struct {
    QStringList arguments;
    int exit_code;
    const char* out;  // nullptr: not looked at
  } steps[] = {
      {{"sources", "list"}, 0, ""},
      {{"sources", "add", "Live", kSalesTest}, 0, ""},
      {{"sources", "add", "PG", "postgresql://ann:s3cret@db/x", "sales"}, 0, ""},
      {{"sources", "list"}, 0, "Live\nPG\n"},
      {{"sources", "show", "PG"},
       0,
       "Display name:      PG\nConnection string: postgresql://ann:***@db/x\n"
       "Database name:     sales\n"},
      {{"sources", "show", "nobody"}, 2, ""},
      {{"compare", "Live", kSalesTest}, 0, ""},  // Live is SALESTEST, not the file ./Live
      {{"compare", "./Live", kSalesTest}, 1, nullptr},
      {{"sources", "delete", "pg"}, 0, ""},
      {{"sources", "list"}, 0, "Live\n"},
      {{"--version"}, 0, "1.0.16\n"},
  };
  for (const auto& step : steps) {
    const Result result = RunCli(step.arguments);
    EXPECT_EQ(result.exit_code, step.exit_code) << step.arguments.join(' ').toStdString();
    if (step.out) EXPECT_EQ(result.out, step.out) << step.arguments.join(' ').toStdString();
  }
  QDir::setCurrent(previous_folder);
}

TEST(ProgressLineTest, DrawsOnOneLineAndErasesItAtTheEnd) {
  FILE* terminal = std::tmpfile();
  ASSERT_NE(terminal, nullptr);
  {
    ProgressLineView view(terminal);
    view.SetTableCaption("Customers");
    view.SetFieldCaption("Name");
    view.RepaintFieldCaption();
    view.AppendText("report");
    EXPECT_EQ(view.Text(), "report");
  }
  std::rewind(terminal);
  char buffer[256] = {};
  const size_t length = std::fread(buffer, 1, sizeof buffer - 1, terminal);
  std::fclose(terminal);
  EXPECT_EQ(QByteArray(buffer, static_cast<qsizetype>(length)),
            "\r\033[KSearching Table: Customers  Field: Name\r\033[K");
}

}  // namespace
}  // namespace vantrel::cli
