// vantrel-cli as users and CI pipelines run it: a real process, its output and exit status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

#include "testing/sales_report.h"
#include "testing/sqlite_test_file.h"
#include "testing/testutil.h"
#include "vantrel/cli/progress_line.h"
#include "vantrel/cli/tests/cli_process.h"
#include "vantrel/core/json_report.h"
#include "vantrel/core/visible_text.h"

namespace vantrel::cli {
namespace {

using test_support::ConfigFolder;
using test_support::Result;
using test_support::RunCli;

QString StoreFile() { return ConfigFolder().filePath(QStringLiteral("vantrel/registry.json")); }

using vantrel::test_support::kSalesReport;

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
        for (const QJsonValue property : d["properties"].toArray()) {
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
    int exit_code = 0;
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

// Objects are compared only when asked for; a name alone differs only with --compare-names;
// what a side cannot tell (a snapshot of the first format holds no objects) is said in a
// paragraph of its own and in the JSON, and never counts as a difference.
// Two checks that differ only in the blanks inside a literal differ, and each is shown as it is,
// in the text and in the JSON; blanks outside literals are folded.
TEST(CompareCommandTest, ExpressionsKeepTheBlanksOfTheirLiterals) {
  dataaccess::test_support::SqliteTestFolder folder;
  const QString a = folder.CreateDatabase(
      "a.db", "CREATE TABLE t (id INTEGER PRIMARY KEY, x TEXT CHECK (x <>   'p  q'))");
  const QString b = folder.CreateDatabase(
      "b.db", "CREATE TABLE t (id INTEGER PRIMARY KEY, x TEXT CHECK (x <> 'p q'))");
  const Result text = RunCli({"compare", "--objects", "checks", a, b});
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_TRUE(text.out.contains("Check: 'x <> 'p  q'' exists in table")) << text.out.toStdString();
  EXPECT_TRUE(text.out.contains("Check: 'x <> 'p q'' exists in table")) << text.out.toStdString();
  const Result json = RunCli({"compare", "--objects", "checks", "--format", "json", a, b});
  QStringList definitions;
  const QJsonArray differences =
      QJsonDocument::fromJson(json.out).object()["differences"].toArray();
  for (const auto& difference : differences) {
    const QJsonObject definition = difference.toObject()["definition"].toObject();
    definitions.append(definition["primary"].toString() + definition["secondary"].toString());
  }
  definitions.sort();
  EXPECT_EQ(definitions, (QStringList{"x <> 'p  q'", "x <> 'p q'"})) << json.out.toStdString();
}

TEST(CompareCommandTest, ObjectsAreComparedWhenAskedAndWhatASideCannotTellIsSaid) {
  dataaccess::test_support::SqliteTestFolder folder;
  const QString a = folder.CreateDatabase("a.db",
                                          "CREATE TABLE t (id INTEGER PRIMARY KEY, email TEXT);"
                                          "CREATE INDEX by_email ON t (email)");
  const QString b = folder.CreateDatabase("b.db",
                                          "CREATE TABLE t (id INTEGER PRIMARY KEY, email TEXT);"
                                          "CREATE INDEX t_email ON t (email)");
  const QString old_snapshot = folder.PathOf(QStringLiteral("old.json"));
  QFile file(old_snapshot);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"format": "vantrel-snapshot", "version": 1, "database": "b", "tables": [
    {"name": "t", "columns": [
      {"name": "id", "declared_type": "INTEGER", "data_type": 2, "size": 0, "ordinal_position": 1,
       "required": true, "attributes": 17, "allow_zero_length": false},
      {"name": "email", "declared_type": "TEXT", "data_type": 7, "size": 0, "ordinal_position": 2,
       "required": false, "attributes": 2, "allow_zero_length": true}]}]})");
  file.close();
  const struct {
    QStringList arguments;
    int exit_code;
    QString out;
  } cases[] = {
      {{"compare", "--objects", "all", a, b}, 0, ""},
      {{"compare", a, "snapshot:" + old_snapshot}, 0, ""},
      {{"compare", "--objects", "indexes", "--compare-names", a, b},
       1,
       "Index: '(email)' (by_email) in table 'A.a.t', and B.b.t differ in the following ways. "
       "[Name]\n\n"
       "Index: '(email)' (t_email) in table 'B.b.t', and A.a.t differ in the following ways. "
       "[Name]\n\n"},
      {{"compare", "--objects", "fields,checks,indexes", a, "snapshot:" + old_snapshot},
       0,
       "Not compared: indexes, which 'B.b' cannot tell\n\n"
       "Not compared: check constraints, which 'B.b' cannot tell\n\n"},
  };
  for (const auto& c : cases) {
    const Result result = RunCli(QStringList{c.arguments.front(), "--name1", "A", "--name2", "B"} +
                                 c.arguments.mid(1));
    EXPECT_EQ(result.exit_code, c.exit_code) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(QString::fromUtf8(result.out), c.out) << c.arguments.join(' ').toStdString();
  }
  const Result json =
      RunCli({"compare", "--format", "json", "--objects", "checks", a, "snapshot:" + old_snapshot});
  EXPECT_EQ(json.exit_code, 0);
  const QJsonObject document = QJsonDocument::fromJson(json.out).object();
  EXPECT_EQ(document.value("differences").toArray().size(), 0);
  EXPECT_EQ(document.value("not_compared").toArray(),
            QJsonArray({QJsonObject{{"side", "secondary"}, {"what", "check constraints"}}}));
}

// --details follows each paragraph with each differing property's values, the primary's first,
// as a reader needs them: words for flags and attributes, the type as the engine spells it,
// precision and scale of a decimal, and a value's line break shown, not obeyed.
TEST(CompareCommandTest, DetailsShowEachPropertysTwoValues) {
  dataaccess::test_support::SqliteTestFolder folder;
  const struct {
    const char* a;
    const char* b;
    const char* lines;
  } rows[] = {
      {"VARCHAR(50) NOT NULL", "VARCHAR(40)", "    Required: yes | no\n    Size: 50 | 40\n"},
      {"DECIMAL(10,2)", "DECIMAL(8,2)", "    Size: 10,2 | 8,2\n"},
      {"INTEGER", "TEXT",
       "    Allow Zero Length: no | yes\n    Attributes: fixed length | variable length\n"
       "    Size: 4 | unlimited\n    Data Type: INTEGER | TEXT\n"},
      {"TEXT COLLATE NOCASE", "TEXT", "    Collation: NOCASE | BINARY\n"},
      {"TEXT DEFAULT 'unknown'", "TEXT", "    Default Value: 'unknown' | none\n"},
      {"TEXT DEFAULT 'a\nb'", "TEXT DEFAULT 'a b'", "    Default Value: 'a\\nb' | 'a b'\n"},
  };
  QByteArray a;
  QByteArray b;
  for (size_t i = 0; i < std::size(rows); ++i) {
    a += QStringLiteral("CREATE TABLE t%1 (c %2);").arg(i).arg(rows[i].a).toUtf8();
    b += QStringLiteral("CREATE TABLE t%1 (c %2);").arg(i).arg(rows[i].b).toUtf8();
  }
  const QString first = folder.CreateDatabase("a.db", a.constData());
  const QString second = folder.CreateDatabase("b.db", b.constData());
  const Result result = RunCli({"compare", "--details", "--objects", "fields,defaults,collations",
                                "--name1", "A", "--name2", "B", first, second});
  EXPECT_EQ(result.exit_code, 1) << result.err.toStdString();
  const QString out = QString::fromUtf8(result.out);
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Both walks give the paragraph, each with the primary's value first.
    const QString lines = QString::fromUtf8(rows[i].lines);
    for (const char* from : {"table 'A.a.t%1', and B.b.t%1", "table 'B.b.t%1', and A.a.t%1"}) {
      const QString paragraph = QStringLiteral("Field: 'c' in ") + QString::fromLatin1(from).arg(i);
      const qsizetype at = out.indexOf(paragraph);
      ASSERT_GE(at, 0) << paragraph.toStdString() << "\n" << result.out.toStdString();
      const qsizetype start = out.indexOf(u'\n', at) + 1;
      EXPECT_EQ(out.mid(start, out.indexOf(QStringLiteral("\n\n"), start) + 1 - start), lines)
          << rows[i].a << " against " << rows[i].b;
    }
  }
}

// A view holds no values: its column on one side only is what its queries may read, never data
// lost; a table's column on one side only still is.
TEST(CompareCommandTest, AViewsColumnOnOneSideLosesNoData) {
  dataaccess::test_support::SqliteTestFolder folder;
  const QString a =
      folder.CreateDatabase("a.db", "CREATE TABLE t (a, b); CREATE VIEW v AS SELECT a FROM t;");
  const QString b = folder.CreateDatabase(
      "b.db", "CREATE TABLE t (a, b, c); CREATE VIEW v AS SELECT a, b FROM t;");
  const Result result = RunCli({"compare", "--explain", "--name1", "A", "--name2", "B", a, b});
  EXPECT_EQ(result.exit_code, 1) << result.err.toStdString();
  for (const char* line :
       {"Field: 'b' exists in table 'B.b.v', but not in 'A.a.v'\n"
        "    behaviour: view column 'b' is not in 'A': queries that read it fail there\n",
        "Field: 'c' exists in table 'B.b.t', but not in 'A.a.t'\n"
        "    lost: column 'c' is not in 'A': its values are dropped\n"}) {
    EXPECT_TRUE(result.out.contains(line)) << line << "\n" << result.out.toStdString();
  }
}

// A pattern matches whole names by what they hold: a NUL inside a name does not end it, and a
// name's bytes that are not UTF-8 are matched by the same bytes on the command line (passed
// here through printf, as a shell user would). A pattern that matches no table on either side
// is a mistake to report, never a silent pass.
TEST(CompareCommandTest, PatternsMatchWholeNamesAndOneThatMatchesNothingFails) {
  dataaccess::test_support::SqliteTestFolder folder;
  const QString primary = folder.CreateDatabase(
      "nul.db",
      "CREATE TABLE Cust (a INT); PRAGMA writable_schema = 1;"
      "UPDATE sqlite_schema SET name = 'Cust' || char(0) || 'omers' WHERE name = 'Cust';");
  const QString secondary =
      folder.CreateDatabase("bytes.db", "CREATE TABLE \"bad\xff\" (a INT); CREATE TABLE kept (a);");
  const struct {
    QStringList options;  // each through printf
    int exit_code = 0;
    const char* err = nullptr;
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
    const Result result = RunCli(QStringList{primary, secondary} + c.options,
                                 {"/bin/sh", "-c",
                                  "for a; do set -- \"$@\" \"$(printf -- \"$a\")\"; shift; done;"
                                  "exec \"$0\" compare -q \"$@\""});
    EXPECT_EQ(result.exit_code, c.exit_code) << c.options.join(' ').toStdString();
    const QByteArray& err = result.err;
    if (c.err) {
      EXPECT_EQ(err, c.err) << c.options.join(' ').toStdString();
    } else {
      EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    }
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

  dataaccess::test_support::SqliteTestFolder folder;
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

// Every word a user types or reads back is in --help and in vantrel-cli(1): the --objects and
// --ignore words, the JSON kinds and object kinds. The README names every word a user types.
TEST(CompareCommandTest, TheHelpAndTheManualNameEveryWordOfTheVocabulary) {
  const QString help = QString::fromUtf8(RunCli({"compare", "--help"}).out);
  QFile manual(QStringLiteral(VANTREL_SOURCE_DIR "/docs/vantrel-cli.1.in"));
  ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
  // The manual breaks lines anywhere, and writes a hyphen as "\-" in places.
  const QString manual_text = QString::fromUtf8(manual.readAll())
                                  .replace(QStringLiteral("\\-"), QStringLiteral("-"))
                                  .simplified();
  QFile readme(QStringLiteral(VANTREL_SOURCE_DIR "/README.md"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString readme_text = QString::fromUtf8(readme.readAll());
  QStringList words;
  for (const ComparedKindWords& kind : ComparedKinds()) words.append(QLatin1String(kind.option));
  for (const IgnoreName& name : IgnoreNames()) words.append(QLatin1String(name.name));
  for (const QString& word : words) {
    EXPECT_TRUE(readme_text.contains(u'`' + word + u'`')) << "README lacks " << word.toStdString();
  }
  for (const ObjectKindWords& kind : ObjectKinds()) words.append(QLatin1String(kind.json));
  for (int kind = 0; kind <= static_cast<int>(Difference::Kind::kDatabaseObjectProperties);
       ++kind) {
    words.append(JsonKindName(static_cast<Difference::Kind>(kind)));
  }
  for (const QString& word : words) {
    const QRegularExpression whole("(?<![\\w-])" + QRegularExpression::escape(word) + "(?![\\w-])");
    EXPECT_TRUE(help.contains(whole)) << "--help lacks " << word.toStdString();
    EXPECT_TRUE(manual_text.contains(whole)) << "vantrel-cli(1) lacks " << word.toStdString();
  }
}

// A server URL among the arguments starts loading its client library at once; a usage error
// then ends the program while that load may still run. It used to die at exit (SIGSEGV in the
// client's TLS set-up, torn down by its own exit handler) about once in fifty runs.
TEST(CompareCommandTest, AUsageErrorWhileAClientLibraryLoadsIsExitTwo) {
  const QString server = QStringLiteral("mysql://nobody@127.0.0.1:1/nothing");
  for (int run = 0; run < 150; ++run) {
    const Result result =
        RunCli({"compare", "--format", "json", "--format", "json", server, server});
    ASSERT_EQ(result.exit_code, 2) << "run " << run << ": " << result.err.toStdString();
  }
}

// A fleet of SQLite files: the lines in the order given, the groups, the reports on disk (each
// what `compare` prints, none over an input), and the exit status of each mix.
TEST(CheckCommandTest, FilesOfAFleetAreReportedGroupedAndWrittenOut) {
  dataaccess::test_support::SqliteTestFolder folder;
  const char* const base = "CREATE TABLE a (x int, y text); CREATE TABLE b (z int);";
  const QString reference = folder.CreateDatabase("ref.db", base);
  const struct {
    const char* file;
    const char* drift;
    const char* line;
  } rows[] = {
      {"same.db", "", "same.db: identical"},
      {"b.db", "ALTER TABLE a ADD COLUMN w int;", "b.db: 3 differences"},
      {"c.db", "ALTER TABLE a ADD COLUMN w int;", "c.db: 3 differences"},
      {"d e.db", "DROP TABLE b;", "d e.db: 1 difference"},
  };
  QStringList targets;
  QStringList expected;
  for (const auto& row : rows) {
    targets.append(folder.CreateDatabase(row.file, (QByteArray(base) + row.drift).constData()));
    expected.append(row.line);
  }
  // The list names the last target and a missing file; the reports would be written over it.
  const QString list = folder.PathOf("b.db.txt");
  QFile file(list);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(("# the last two\n\n" + targets.takeLast() + "\n  " + folder.PathOf("gone.db") + "\n")
                 .toUtf8());
  file.close();
  expected.append("gone.db: cannot be compared: File not found: '" + folder.PathOf("gone.db") +
                  "' (error 53)");
  const Result result = RunCli(QStringList{"check", "--reports", folder.PathOf(""), reference} +
                               targets + QStringList{"--targets", list});
  EXPECT_EQ(result.exit_code, 2) << result.err.toStdString();
  const QStringList parts = QString::fromUtf8(result.out).split("\n\n");
  EXPECT_EQ(parts[0].split(u'\n'), expected) << result.out.toStdString();
  EXPECT_EQ(parts[1], "2 targets differ the same way: b.db, c.db") << result.out.toStdString();
  EXPECT_TRUE(parts[2].startsWith("Table: '" + reference + ".ref.a', and '<target>.a' differ"))
      << parts[2].toStdString();
  EXPECT_TRUE(result.out.contains("\n\n1 target differs this way: d e.db\n\n"));
  EXPECT_TRUE(
      result.out.endsWith("\n\n5 targets: 1 identical, 3 differ, 1 could not be compared\n"))
      << result.out.toStdString();
  QFile kept(list);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_TRUE(kept.readAll().startsWith("# the last two")) << "an input is never written over";
  for (const auto& [report, target] :
       {std::pair("b.db-2.txt", "b.db"), std::pair("c.db.txt", "c.db"),
        std::pair("d_e.db.txt", "d e.db")}) {
    QFile written(folder.PathOf(report));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << report;
    EXPECT_EQ(written.readAll(),
              RunCli({"compare", "--name2", target, reference, folder.PathOf(target)}).out);
  }

  // JSON, standard input as the list, and the exit status of each mix.
  const Result json =
      RunCli({folder.PathOf("b.db"), reference, folder.PathOf("same.db")},
             {"/bin/sh", "-c",
              "printf '%s\\n' \"$1\" | \"$0\" check --format json \"$2\" --targets - \"$3\""});
  EXPECT_EQ(json.exit_code, 1) << json.err.toStdString();
  const QJsonObject document = QJsonDocument::fromJson(json.out).object();
  const QJsonArray checked = document["targets"].toArray();
  ASSERT_EQ(checked.size(), 2) << json.out.toStdString();
  EXPECT_EQ(checked[0].toObject()["status"].toString(), "identical");
  EXPECT_EQ(checked[1].toObject()["name"].toString(), "b.db");
  EXPECT_EQ(checked[1].toObject()["differences"].toArray().size(), 3);
  EXPECT_EQ(document["summary"].toObject()["differs"].toInt(), 1);
  const Result same = RunCli({"check", reference, folder.PathOf("same.db")});
  EXPECT_EQ(same.exit_code, 0);
  EXPECT_EQ(same.out,
            "same.db: identical\n\n1 target: 1 identical, 0 differ, 0 could not be compared\n");
  EXPECT_EQ(RunCli({"check", reference}).exit_code, 2) << "no targets";

  // Report options before the databases take one value each; with objects, a target that
  // lacks the reference's index differs.
  const QString indexed = folder.CreateDatabase(
      "indexed.db", (QByteArray(base) + "CREATE INDEX a_x ON a (x);").constData());
  const Result objects =
      RunCli({"check", "--objects", "fields,indexes", "--include", "a", indexed, reference});
  EXPECT_EQ(objects.exit_code, 1) << objects.err.toStdString();
  EXPECT_TRUE(objects.out.startsWith("ref.db: 1 difference\n")) << objects.out.toStdString();
}

// Targets group by what differs, never by how their reports spell their names: a table named
// like its own database ("p.db.p") is a drift of that target alone, however its report reads.
TEST(CheckCommandTest, TargetsGroupByWhatDiffersNotByTheirNames) {
  dataaccess::test_support::SqliteTestFolder folder;
  const QString reference = folder.CreateDatabase("ref.db", "CREATE TABLE a (x int);");
  const struct {
    const char* file;
    const char* drift;
  } rows[] = {
      {"p.db", "CREATE TABLE \"p.db.p\" (x int);"},
      {"q.db", "CREATE TABLE \"q.db.q\" (x int);"},
      {"r.db", "CREATE TABLE t (x int);"},
      {"s.db", "CREATE TABLE t (x int);"},
  };
  QStringList targets;
  for (const auto& row : rows) {
    targets.append(
        folder.CreateDatabase(row.file, QByteArray("CREATE TABLE a (x int);") + row.drift));
  }
  const Result result = RunCli(QStringList{"check", reference} + targets);
  EXPECT_EQ(result.exit_code, 1) << result.err.toStdString();
  const QString out = QString::fromUtf8(result.out);
  for (const QString& group : {
           QStringLiteral("\n\n2 targets differ the same way: r.db, s.db\n\nTable: 't' exists in "
                          "database '<target>', but not in '%1.ref'\n"),
           QStringLiteral("\n\n1 target differs this way: p.db\n\nTable: 'p.db.p' exists in "
                          "database '<target>', but not in '%1.ref'\n"),
           QStringLiteral("\n\n1 target differs this way: q.db\n\nTable: 'q.db.q' exists in "
                          "database '<target>', but not in '%1.ref'\n"),
       }) {
    EXPECT_TRUE(out.contains(group.arg(reference))) << "wanted:" << group.toStdString() << "\nin:\n"
                                                    << result.out.toStdString();
  }
}

// A target's report on disk is what `compare REFERENCE TARGET` prints, to its last paragraph:
// what was not compared is said there too.
TEST(CheckCommandTest, AReportOnDiskSaysWhatWasNotCompared) {
  dataaccess::test_support::SqliteTestFolder folder;
  // A snapshot of the first format, which could not keep checks.
  const QString snapshot = folder.PathOf(QStringLiteral("ref.json"));
  QFile file(snapshot);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"format": "vantrel-snapshot", "version": 1, "database": "ref", "tables": [
    {"name": "t", "columns": [
      {"name": "id", "declared_type": "INTEGER", "data_type": 2, "size": 0, "ordinal_position": 1,
       "required": false, "attributes": 2, "allow_zero_length": false}]}]})");
  file.close();
  const QString reference = "snapshot:" + snapshot;
  const QString target =
      folder.CreateDatabase("t.db", "CREATE TABLE t (id INTEGER, n INTEGER CHECK (n > 0));");
  const Result result = RunCli({"check", "--objects", "fields,checks", "--reports",
                                folder.PathOf("out"), reference, target});
  EXPECT_EQ(result.exit_code, 1) << result.err.toStdString();
  QFile written(folder.PathOf("out/t.db.txt"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray report = written.readAll();
  EXPECT_TRUE(report.contains("Not compared: check constraints, which '" + reference.toUtf8() +
                              ".ref' cannot tell"))
      << report.toStdString();
  EXPECT_EQ(
      report,
      RunCli({"compare", "--objects", "fields,checks", "--name2", "t.db", reference, target}).out);
}

TEST(SnapshotCommandTest, ASnapshotStandsInForItsDatabaseAndAFailedOneKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sales.json");
  const Result to_stdout = RunCli({"snapshot", kSales});
  EXPECT_EQ(to_stdout.exit_code, 0) << to_stdout.err.toStdString();
  EXPECT_EQ(RunCli({"snapshot", kSales, "-o", path}).exit_code, 0);
  EXPECT_EQ(component::test_support::FileContents(path), to_stdout.out);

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
    EXPECT_EQ(component::test_support::FileContents(path), to_stdout.out);
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sales.json"});

  component::test_support::WriteFileContents(path, to_stdout.out.left(to_stdout.out.size() / 2));
  const Result damaged = RunCli({"compare", kSales, path});
  EXPECT_EQ(damaged.exit_code, 2);
  EXPECT_EQ(damaged.out, "");
  EXPECT_TRUE(damaged.err.contains("is a damaged snapshot: the file ends too early"))
      << damaged.err.toStdString();
}

// A snapshot written over the database it was taken of would destroy the database: the output
// is refused, by whatever name it reaches the database or a file SQLite keeps beside it.
TEST(SnapshotCommandTest, NeverWritesOverTheDatabaseItReads) {
  dataaccess::test_support::SqliteTestFolder folder;
  const QString live = folder.PathOf("live.db");
  ASSERT_TRUE(QFile::copy(kSales, live));
  QDir(folder.PathOf("")).mkdir("sub");
  ASSERT_TRUE(QFile::link(live, folder.PathOf("link.db")));
  ASSERT_TRUE(QFile::link(live + "-wal", folder.PathOf("link-to-wal")));
  ASSERT_EQ(::link(QFile::encodeName(live).constData(),
                   QFile::encodeName(folder.PathOf("hard.db")).constData()),
            0);
  const QStringList before = folder.State();
  for (const auto& [database, output] : std::vector<std::pair<QString, QString>>{
           {live, live},
           {live, folder.PathOf("sub/../live.db")},
           {live, folder.PathOf("link.db")},
           {folder.PathOf("link.db"), live},
           {live, folder.PathOf("hard.db")},
           {"sqlite:" + live, live},
           {live, live + "-wal"},
           {live, live + "-journal"},
           {live, folder.PathOf("link-to-wal")},
       }) {
    const Result refused = RunCli({"snapshot", database, "-o", output});
    EXPECT_EQ(refused.exit_code, 2) << database.toStdString() << " -o " << output.toStdString();
    EXPECT_EQ(refused.err.count('\n'), 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("will not write the snapshot")) << refused.err.toStdString();
    EXPECT_EQ(folder.State(), before) << database.toStdString() << " -o " << output.toStdString();
  }
  // Another file of the same folder is written as usual.
  EXPECT_EQ(RunCli({"snapshot", live, "-o", folder.PathOf("live.json")}).exit_code, 0);
  EXPECT_EQ(RunCli({"compare", live, folder.PathOf("live.json")}).exit_code, 0);
}

// A target given as "sqlite:///PATH" is a file like any other: the report of another target is
// not written over it.
TEST(CheckCommandTest, AReportGoesBesideATargetGivenInTheUriForm) {
  dataaccess::test_support::SqliteTestFolder folder;
  const char* const base = "CREATE TABLE a (x int);";
  const QString reference = folder.CreateDatabase("ref.db", base);
  const QString differs = folder.CreateDatabase("t.db", "CREATE TABLE a (x int, y int);");
  const QString target = folder.CreateDatabase("t.db.txt", base);  // t.db's report's name
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  const Result result =
      RunCli({"check", "--reports", folder.PathOf(""), reference, differs, "sqlite://" + target});
  EXPECT_EQ(result.exit_code, 1) << result.err.toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before) << "the target was written over";
  EXPECT_TRUE(QFileInfo::exists(folder.PathOf("t.db-2.txt"))) << result.out.toStdString();
}

// The same store the window's Data Source Manager keeps, driven from the command line.
TEST(SourcesCommandTest, ManagesTheStoreAndCompareFindsStoredNames) {
  dataaccess::test_support::SqliteTestFolder folder;
  // A file whose path is spelled like a stored name: the stored name wins.
  QFile::copy(kSales, folder.PathOf("Live"));
  const QString previous_folder = QDir::currentPath();
  QDir::setCurrent(folder.PathOf(""));
  const struct {
    QStringList arguments;
    int exit_code = 0;
    const char* out = nullptr;  // nullptr: not looked at
    const char* err = "";       // what the one line on standard error holds; nullptr: not looked at
  } steps[] = {
      {{"sources", "list"}, 0, ""},
      {{"sources", "add", "Live", kSalesTest}, 0, ""},
      {{"sources", "add", "PG", "postgresql://ann:s3cret@db/x", "sales"}, 0, ""},
      {{"sources", "list"}, 0, "Live\nPG\n"},
      {{"sources", "show", "PG"},
       0,
       "Display name:      PG\nConnection string: postgresql://ann:***@db/x\n"
       "Database name:     sales\n"},
      {{"sources", "show", "nobody\x1b[2J"}, 2, "", "there is no data source 'nobody\\e[2J'"},
      {{"compare", "Live", kSalesTest}, 0, ""},  // Live is SALESTEST, not the file ./Live
      {{"compare", "./Live", kSalesTest}, 1, nullptr},
      {{"sources", "add", "a,b", kSales}, 2, "", "name 'a,b' cannot be stored: it holds a comma"},
      {{"sources", "add", "", kSales}, 2, "", "name '' cannot be stored: it is empty"},
      {{"sources", "add", " ", kSales}, 2, "", "it starts or ends with white space"},
      {{"sources", "add", " Live ", kSales}, 2, "", "it starts or ends with white space"},
      {{"sources", "add", "two\nlines\x1b[2J", kSales}, 2, "", "'two\\nlines\\e[2J' cannot"},
      {{"sources", "list"}, 0, "Live\nPG\n"},
      {{"sources", "add", "pg", kSales}, 0, ""},  // the same source as PG: replaced in place
      {{"sources", "list"}, 0, "Live\npg\n"},
      {{"compare", "pg", kSales}, 0, ""},
      {{"sources", "delete", "PG"}, 0, ""},
      {{"sources", "list"}, 0, "Live\n"},
      {{"--version"}, 0, "1.0.16\n"},
  };
  ASSERT_TRUE(QFile::remove(StoreFile()) || !QFile::exists(StoreFile()));
  for (const auto& step : steps) {
    const Result result = RunCli(step.arguments);
    const std::string shown = VisibleText(step.arguments.join(' ')).toStdString();
    EXPECT_EQ(result.exit_code, step.exit_code) << shown;
    if (step.out) {
      EXPECT_EQ(result.out, step.out) << shown;
    }
    if (step.err && *step.err == 0) {
      EXPECT_EQ(result.err, "") << shown;
    } else if (step.err) {
      EXPECT_TRUE(result.err.contains(step.err)) << shown << ": " << result.err.toStdString();
      EXPECT_EQ(result.err.count('\n'), 1) << shown << ": " << result.err.toStdString();
      EXPECT_FALSE(result.err.contains('\x1b')) << shown;
    }
  }
  // Deleting took the password with the rest of the source's values.
  EXPECT_FALSE(component::test_support::FileContents(StoreFile()).contains("s3cret"));
  // An argument's bytes that are not UTF-8 reach the program as U+FFFD; such a name would be
  // listed apart from the key it was stored under.
  const Result bytes =
      RunCli({"sources", "add"},
             {"sh", "-c", "exec \"$0\" \"$1\" \"$2\" \"$(printf 'x\\377')\" db.sqlite"});
  EXPECT_EQ(bytes.exit_code, 2) << bytes.err.toStdString();
  EXPECT_TRUE(bytes.err.contains("not UTF-8")) << bytes.err.toStdString();
  EXPECT_EQ(RunCli({"sources", "list"}).out, "Live\n");
  QDir::setCurrent(previous_folder);
  QFile::remove(StoreFile());
}

// Two users of the store adding at once: every name of both is kept.
TEST(SourcesCommandTest, ConcurrentAddsKeepEveryName) {
  constexpr int kEach = 200;
  QFile::remove(StoreFile());
  QList<QProcess*> adders;
  QStringList expected;
  for (const char* prefix : {"first", "second"}) {
    auto* adder = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigFolder().path());
    adder->setProcessEnvironment(environment);
    adder->start("sh", {"-c",
                        QStringLiteral("i=0; while [ $i -lt %1 ]; do i=$((i+1)); "
                                       "\"$0\" sources add \"$1$i\" sqlite:/x.db || exit 1; done")
                            .arg(kEach),
                        QStringLiteral(VANTREL_CLI), QString::fromLatin1(prefix)});
    for (int i = 1; i <= kEach; ++i) expected.append(QStringLiteral("%1%2").arg(prefix).arg(i));
    adders.append(adder);
  }
  for (QProcess* adder : adders) {
    EXPECT_TRUE(adder->waitForFinished(300000));
    EXPECT_EQ(adder->exitCode(), 0) << adder->readAllStandardError().toStdString();
    delete adder;
  }
  QStringList listed = QString::fromUtf8(RunCli({"sources", "list"}).out).split(u'\n');
  listed.removeAll(QString());
  EXPECT_EQ(listed.size(), 2 * kEach);
  listed.sort();
  expected.sort();
  EXPECT_EQ(listed, expected);
  QFile::remove(StoreFile());
}

// Every command that consults the store, over a store file it cannot read: one line naming the
// file, exit 2, and the file left as it was.
TEST(SourcesCommandTest, AnUnreadableStoreFailsEveryCommandWithOneLine) {
  const QString folder = QFileInfo(StoreFile()).absolutePath();
  const QString name = QStringLiteral("N\x1b[2J");
  const QList<QStringList> commands = {
      {"sources", "list"},         {"sources", "add", "N", kSales},
      {"sources", "delete", name}, {"sources", "show", name},
      {"snapshot", kSales},        {"compare", kSales, kSalesTest},
  };
  enum State { kDamaged, kEmpty, kUnreadable, kFolder };
  for (const State state : {kDamaged, kEmpty, kUnreadable, kFolder}) {
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList wrapper;
    if (state == kFolder) {
      ASSERT_TRUE(QDir().mkpath(StoreFile()));
    } else {
      component::test_support::WriteFileContents(StoreFile(),
                                                 state == kDamaged ? "{\"keys\": [" : "");
    }
    if (state == kUnreadable) {
      QFile::setPermissions(StoreFile(), {});
      // Root reads any file: the command runs as an ordinary user who owns the folder.
      if (::geteuid() == 0) {
        QFile::setPermissions(ConfigFolder().path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ExeOther);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        wrapper = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
      }
    }
    const QByteArray before = component::test_support::FileContents(StoreFile());
    for (const QStringList& command : commands) {
      const std::string shown = QStringLiteral("state %1: %2")
                                    .arg(state)
                                    .arg(VisibleText(command.join(' ')))
                                    .toStdString();
      const Result result = RunCli(command, wrapper);
      EXPECT_EQ(result.exit_code, 2) << shown;
      EXPECT_EQ(result.out, "") << shown;
      EXPECT_EQ(result.err.count('\n'), 1) << shown << ": " << result.err.toStdString();
      EXPECT_TRUE(result.err.contains(StoreFile().toUtf8()))
          << shown << ": " << result.err.toStdString();
      EXPECT_FALSE(result.err.contains('\x1b')) << shown;
      if (command.front() != "sources") {
        EXPECT_TRUE(result.err.contains("stored data sources could not be read"))
            << shown << ": " << result.err.toStdString();
      }
      EXPECT_EQ(component::test_support::FileContents(StoreFile()), before) << shown;
      EXPECT_EQ(QFileInfo(StoreFile()).isDir(), state == kFolder) << shown;
    }
  }
  QDir(folder).removeRecursively();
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
