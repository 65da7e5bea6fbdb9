// End-to-end: vantrel-cli compares equivalent databases of different engines without a word of
// report, and reports a real difference between them.
#include <sqlite3.h>

#include <QProcess>
#include <QTemporaryDir>

#include "dataaccess/tests/server_test_support.h"

namespace dataaccess::testing {
namespace {

const QString kDatabase = QStringLiteral("vt_cross");
const QString kChangedDatabase = QStringLiteral("vt_cross_changed");

const QStringList kSqliteSchema = {
    "CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(50) NOT NULL, "
    "balance NUMERIC(10,2), notes TEXT, born DATE, rating REAL, photo BLOB, updated TIMESTAMP)",
    "CREATE TABLE orders (order_id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL, "
    "amount DECIMAL(12,2), code CHAR(4), qty SMALLINT, total BIGINT)",
    "CREATE VIEW big_orders AS SELECT order_id, amount FROM orders WHERE amount > 100",
};

QStringList PostgresSchema(const QString& name_type) {
  return {
      "CREATE TABLE customers (id serial PRIMARY KEY, name " + name_type +
          " NOT NULL, balance numeric(10,2), notes text, born date, rating double precision, "
          "photo bytea, "
          "updated timestamp)",
      "CREATE TABLE orders (order_id serial PRIMARY KEY, customer_id integer NOT NULL, "
      "amount numeric(12,2), code char(4), qty smallint, total bigint)",
      "CREATE VIEW big_orders AS SELECT order_id, amount FROM orders WHERE amount > 100",
  };
}

const QStringList kMysqlSchema = {
    "CREATE TABLE vt_cross.customers (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(50) NOT "
    "NULL, balance DECIMAL(10,2), notes LONGTEXT, born DATE, rating DOUBLE, photo LONGBLOB, "
    "updated DATETIME(6))",
    "CREATE TABLE vt_cross.orders (order_id INT AUTO_INCREMENT PRIMARY KEY, customer_id INT NOT "
    "NULL, amount DECIMAL(12,2), code CHAR(4), qty SMALLINT, total BIGINT)",
    "CREATE VIEW vt_cross.big_orders AS SELECT order_id, amount FROM vt_cross.orders "
    "WHERE amount > 100",
};

struct CliResult {
  int status = -1;
  QString output;
  QString errors;
};

CliResult Compare(const QString& primary, const QString& secondary) {
  QProcess process;
  process.start(QStringLiteral(VANTREL_CLI), {"compare", primary, secondary});
  process.waitForFinished(120000);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

class CrossEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    sqlite_path_ = dir_.filePath("cross.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(sqlite_path_.toUtf8().constData(), &db), SQLITE_OK);
    for (const QString& sql : kSqliteSchema) {
      ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
          << sqlite3_errmsg(db);
    }
    sqlite3_close(db);
  }

  QTemporaryDir dir_;
  QString sqlite_path_;
};

TEST_F(CrossEngineTest, SqliteAndPostgresCompareWithoutNoise) {
  VANTREL_REQUIRE_SERVER("PG");
  RecreatePostgresDatabase(kDatabase);
  RunPostgres(kDatabase, PostgresSchema("varchar(50)"));
  RecreatePostgresDatabase(kChangedDatabase);
  RunPostgres(kChangedDatabase, PostgresSchema("varchar(60)"));

  const CliResult same = Compare(sqlite_path_, PostgresUri(kDatabase));
  EXPECT_EQ(same.status, 0) << same.errors.toStdString();
  EXPECT_EQ(same.output, QString());
  const CliResult reverse = Compare(PostgresUri(kDatabase), "sqlite:" + sqlite_path_);
  EXPECT_EQ(reverse.status, 0) << reverse.output.toStdString() << reverse.errors.toStdString();

  const CliResult changed = Compare(sqlite_path_, PostgresUri(kChangedDatabase));
  EXPECT_EQ(changed.status, 1) << changed.errors.toStdString();
  EXPECT_TRUE(changed.output.contains("name")) << changed.output.toStdString();
  EXPECT_FALSE(changed.output.contains(ServerFact("PG_PASSWORD")));
}

TEST_F(CrossEngineTest, SqliteAndMariadbCompareWithoutNoise) {
  VANTREL_REQUIRE_SERVER("MARIADB");
  RecreateMysqlDatabase(kDatabase);
  RunMysql(kMysqlSchema);

  const CliResult same = Compare(sqlite_path_, MysqlUri(kDatabase));
  EXPECT_EQ(same.status, 0) << same.output.toStdString() << same.errors.toStdString();
  EXPECT_EQ(same.output, QString());
}

TEST_F(CrossEngineTest, PostgresAndMariadbCompareWithoutNoise) {
  VANTREL_REQUIRE_SERVER("PG");
  VANTREL_REQUIRE_SERVER("MARIADB");
  RecreatePostgresDatabase(kDatabase);
  RunPostgres(kDatabase, PostgresSchema("varchar(50)"));
  RecreateMysqlDatabase(kDatabase);
  RunMysql(kMysqlSchema);

  const CliResult same = Compare(PostgresUri(kDatabase), MysqlUri(kDatabase));
  EXPECT_EQ(same.status, 0) << same.output.toStdString() << same.errors.toStdString();
}

TEST_F(CrossEngineTest, ErrorsNameTheDatabaseWithoutItsPassword) {
  VANTREL_REQUIRE_SERVER("PG");
  const CliResult failed = Compare(
      sqlite_path_, QStringLiteral("postgresql://postgres:Wr0ng-Secret@127.0.0.1:%1/postgres")
                        .arg(ServerFact("PG_PORT")));
  EXPECT_EQ(failed.status, 2);
  EXPECT_TRUE(failed.errors.contains("password")) << failed.errors.toStdString();
  EXPECT_FALSE(failed.errors.contains("Wr0ng-Secret")) << failed.errors.toStdString();
}

}  // namespace
}  // namespace dataaccess::testing
