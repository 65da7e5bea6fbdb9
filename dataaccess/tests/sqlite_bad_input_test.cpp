#include <sys/stat.h>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "dataaccess/data_engine.h"
#include "dataaccess/errors.h"
#include "platform/component/error.h"
#include "testing/catalog_reading.h"
#include "testing/sqlite_test_file.h"
#include "testing/testutil.h"

namespace dataaccess {
namespace {

using component::test_support::FileContents;
using component::test_support::WriteFileContents;

using test_support::OpenFailure;
using test_support::SqliteTestFolder;

// A database whose schema spans several pages, so that damage past page 1 can be made.
QString ManyTables(SqliteTestFolder& folder, const QString& name) {
  QByteArray sql = "PRAGMA page_size = 512;";
  for (int i = 0; i < 60; ++i) {
    sql += QStringLiteral("CREATE TABLE table_number_%1 (a_long_column_name_%1 VARCHAR(100));")
               .arg(i)
               .toUtf8();
  }
  return folder.CreateDatabase(name, sql.constData());
}

TEST(SqliteBadInputTest, MissingFileIsFileNotFoundAndIsNeverCreated) {
  SqliteTestFolder folder;
  const QString path = folder.PathOf("nothing here.db");
  const component::Error error = OpenFailure(QString(), path);
  EXPECT_EQ(error.number(), component::kFileNotFound);
  EXPECT_TRUE(error.description().contains(path)) << error.what();
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(QDir(folder.PathOf("")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(SqliteBadInputTest, FilesThatAreNotDatabasesSayWhatTheyAre) {
  SqliteTestFolder folder;
  struct Case {
    const char* file;
    QByteArray content;
    int32_t number;
    const char* says;
  };
  const Case cases[] = {
      {"notes.txt",
       "Customers, Orders\nnot a database at all, but long enough to have a header "
       "of a hundred bytes or more............................",
       kNotADatabase, "is not an SQLite database"},
      {"empty.db", "", kNotADatabase, "is empty"},
      {"short.db", "SQLite format 3", kNotADatabase, "is not an SQLite database"},
      {"header.db", QByteArray("SQLite format 3\0", 16) + QByteArray(30, 'x'), kDatabaseDamaged,
       "ends inside its header"},
  };
  for (const Case& c : cases) {
    const QString path = folder.PathOf(c.file);
    WriteFileContents(path, c.content);
    const component::Error error = OpenFailure(QString(), path);
    EXPECT_EQ(error.number(), c.number) << c.file << ": " << error.what();
    EXPECT_TRUE(error.description().contains(c.says)) << error.what();
    EXPECT_TRUE(error.description().contains(path)) << error.what();
    EXPECT_EQ(FileContents(path), c.content) << c.file << " must not be changed";
  }
}

// A pipe would block the open for ever, a device would be read as if it were a file.
TEST(SqliteBadInputTest, WhatIsNotARegularFileSaysWhatItIsAtOnce) {
  SqliteTestFolder folder;
  const QString fifo = folder.PathOf("pipe.db");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString link = folder.PathOf("link-to-pipe.db");
  ASSERT_TRUE(QFile::link(fifo, link));
  const struct {
    QString path;
    const char* says;
  } cases[] = {
      {folder.PathOf(""), "is a folder"},
      {fifo, "is a named pipe (FIFO)"},
      {link, "is a named pipe (FIFO)"},
      {QStringLiteral("/dev/zero"), "is a character device"},
      {QStringLiteral("/dev/urandom"), "is a character device"},
  };
  for (const auto& c : cases) {
    const component::Error error = OpenFailure(QString(), c.path);
    EXPECT_EQ(error.number(), kNotADatabase) << c.path.toStdString();
    EXPECT_TRUE(error.description().contains(c.says)) << error.what();
  }
}

TEST(SqliteBadInputTest, TruncatedDatabaseIsDamaged) {
  SqliteTestFolder folder;
  const QString path = ManyTables(folder, "cut.db");
  const QByteArray whole = FileContents(path);
  ASSERT_GT(whole.size(), 4 * 512);
  WriteFileContents(path, whole.left(whole.size() / 2));
  const component::Error error = OpenFailure(QString(), path);
  EXPECT_EQ(error.number(), kDatabaseDamaged) << error.what();
  EXPECT_TRUE(error.description().contains("truncated")) << error.what();
}

TEST(SqliteBadInputTest, OverwrittenSchemaPageIsDamaged) {
  SqliteTestFolder folder;
  const QString path = ManyTables(folder, "scribbled.db");
  QByteArray bytes = FileContents(path);
  bytes.replace(100, 412, QByteArray(412, '\xA5'));  // the schema's root page, past the header
  WriteFileContents(path, bytes);
  const component::Error error = OpenFailure(QString(), path);
  EXPECT_EQ(error.number(), kDatabaseDamaged) << error.what();
  EXPECT_TRUE(error.description().contains(path)) << error.what();
  EXPECT_EQ(FileContents(path), bytes);
}

// Damage at each place of the file that the catalog read passes through: the read either fails
// with a numbered error naming the file or reads every table, never fewer, and leaves the folder
// as it was. The pages of the tables' rows are never read, so damage there reads everything.
TEST(SqliteBadInputTest, DamageAtEachOffsetFailsWithANumberOrReadsEveryTable) {
  constexpr int32_t kReads = 0;
  const struct {
    const char* place;
    int offset;
    QByteArray bytes;
    int32_t number;
  } cases[] = {
      {"header magic", 0, "SQLite format 4", kNotADatabase},
      {"page size", 16, QByteArray("\x00\x03", 2), kNotADatabase},
      {"read version", 19, "\x07", kNotADatabase},
      {"reserved bytes per page", 20, "\xF0", kNotADatabase},
      {"page count", 28, "\xFF\xFF\xFF\xFF", kDatabaseDamaged},
      {"schema format", 44, QByteArray("\x00\x00\x00\x09", 4), kCatalogUnreadable},
      {"text encoding (only its low bits count)", 56, QByteArray("\x00\x00\x00\x09", 4), kReads},
      {"schema page type", 100, "\x07", kDatabaseDamaged},
      {"schema page cell count", 103, "\xFF\xFF", kDatabaseDamaged},
      {"schema page first cell", 108, "\xFF\xF0", kDatabaseDamaged},
      {"a leaf page of the schema", 5 * 512 + 8, QByteArray(500, '\xA5'), kDatabaseDamaged},
      {"a table's own page", -512 + 8, QByteArray(400, '\xA5'), kReads},
  };
  for (const auto& c : cases) {
    SqliteTestFolder folder;
    const QString path = ManyTables(folder, "damaged.db");
    QByteArray bytes = FileContents(path);
    const int offset = c.offset < 0 ? static_cast<int>(bytes.size()) + c.offset : c.offset;
    bytes.replace(offset, static_cast<int>(c.bytes.size()), c.bytes);
    WriteFileContents(path, bytes);
    const QStringList before = folder.State();
    int32_t number = kReads;
    QString description;
    try {
      const auto connection = test_support::Open(QString(), path);
      EXPECT_EQ(test_support::TableNames(*connection).size(), 60) << c.place;
      EXPECT_EQ(test_support::ColumnProperties(*connection).size(), 60) << c.place;
    } catch (const component::Error& error) {
      number = error.number();
      description = error.description();
    }
    EXPECT_EQ(number, c.number) << c.place << ": " << description.toStdString();
    if (number != kReads) {
      EXPECT_TRUE(description.contains(path)) << c.place;
    }
    EXPECT_EQ(folder.State(), before) << c.place;
  }
}

TEST(SqliteBadInputTest, DatabaseLockedByAWriterSaysSo) {
  SqliteTestFolder folder;
  const QString path = folder.CreateDatabase("busy.db", "CREATE TABLE t (x INTEGER);");
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(writer, "BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr),
      SQLITE_OK);
  const component::Error error = OpenFailure(QString(), path);
  EXPECT_EQ(error.number(), kDatabaseLocked) << error.what();
  EXPECT_TRUE(error.description().contains("locked")) << error.what();
  sqlite3_exec(writer, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
}

TEST(SqliteBadInputTest, UnfinishedTransactionOfACrashedWriterSaysWhatToDo) {
  SqliteTestFolder folder;
  const QString path = folder.CreateDatabase("crashed.db", R"sql(
    CREATE TABLE t (x TEXT);
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
    INSERT INTO t SELECT hex(randomblob(300)) FROM n;
  )sql");
  // A writer that dies in the middle of a transaction whose pages already spilled to the file.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "PRAGMA cache_size = 5; BEGIN; UPDATE t SET x = x || x;", nullptr, nullptr,
                 nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(writer, &status, 0);
  ASSERT_TRUE(QFile::exists(path + "-journal"));
  const QByteArray before = FileContents(path);
  const component::Error error = OpenFailure(QString(), path);
  EXPECT_EQ(error.number(), kCatalogUnreadable) << error.what();
  EXPECT_TRUE(error.description().contains("unfinished transaction")) << error.what();
  EXPECT_EQ(FileContents(path), before) << "only a writer may roll the transaction back";
}

TEST(SqliteBadInputTest, AwkwardPathsAndIdentifiersWork) {
  SqliteTestFolder folder;
  for (const QString& file :
       {QStringLiteral("it's \"quoted\".db"), QStringLiteral("with, commas; and spaces.db"),
        QStringLiteral("back\\slash.db"), QStringLiteral("Ünïcødé 数据.db")}) {
    const QString path = folder.CreateDatabase(file, R"sql(
      CREATE TABLE "it's ""odd"", really" ("a b" INTEGER, "c\d" TEXT, "Ω" REAL);
    )sql");
    auto connection = DataEngine::Instance().Environments().Item(0).OpenConnection(path);
    EXPECT_EQ(connection->DatabaseName(), QFileInfo(path).completeBaseName());
    DataTable& table = connection->Tables().Item(R"(it's "odd", really)");
    EXPECT_EQ(table.Columns().Count(), 3);
    EXPECT_EQ(table.Columns().Item("c\\d").OrdinalPosition(), 2);
    EXPECT_EQ(table.Columns().Item("Ω").OrdinalPosition(), 3);
  }
}

TEST(SqliteBadInputTest, NothingToOpenAndForeignSchemesAreRefused) {
  EXPECT_EQ(OpenFailure(QString(), "   ").number(), kNoDatabaseGiven);
  const component::Error error = OpenFailure(QString(), "nosuchengine://admin:s3cret@db.example/x");
  EXPECT_EQ(error.number(), kUnknownConnectString);
  EXPECT_FALSE(error.description().contains("s3cret")) << error.what();
}

}  // namespace
}  // namespace dataaccess
