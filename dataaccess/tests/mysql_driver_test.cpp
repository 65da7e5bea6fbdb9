#include <mysql.h>

#include <QFile>
#include <QTemporaryDir>

#include "dataaccess/errors.h"
#include "dataaccess/mysql/mysql_session.h"
#include "dataaccess/tests/server_test_support.h"
#include "dataaccess/type_kinds.h"
#include "platform/component/error.h"

namespace dataaccess::testing {
namespace {

const QString kDatabase = QStringLiteral("vt_my_catalog");
const QString kOtherDatabase = QStringLiteral("vt_my_other");

class MysqlDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VANTREL_REQUIRE_SERVER("MARIADB");
    static bool created = false;
    if (created) return;
    RecreateMysqlDatabase(kDatabase);
    RecreateMysqlDatabase(kOtherDatabase);
    RunMysql({
        "CREATE TABLE vt_my_other.elsewhere (x INT)",
        "USE vt_my_catalog",
        "CREATE TABLE alpha (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40) NOT NULL, "
        "price DECIMAL(10,2), note TEXT)",
        "CREATE TABLE beta (a INT)",
        "CREATE VIEW v_alpha AS SELECT id, name FROM alpha",
        "CREATE TABLE families (c_tiny TINYINT, c_small SMALLINT, c_medium MEDIUMINT, c_int INT, "
        "c_big BIGINT, c_uint INT UNSIGNED, c_dec DECIMAL(8,3), c_float FLOAT, c_double DOUBLE, "
        "c_char CHAR(5), c_varchar VARCHAR(30), c_text TEXT, c_tinytext TINYTEXT, "
        "c_mediumtext MEDIUMTEXT, c_longtext LONGTEXT, c_binary BINARY(4), "
        "c_varbinary VARBINARY(9), c_blob BLOB, c_date DATE, c_time TIME, c_datetime DATETIME(3), "
        "c_timestamp TIMESTAMP NULL, c_year YEAR, c_bit BIT(4), c_enum ENUM('a','b'), "
        "c_enum2 ENUM('a','c'), c_set SET('x','y'), c_bool BOOLEAN, c_json JSON)",
        "CREATE TABLE numbering (id BIGINT AUTO_INCREMENT PRIMARY KEY, base INT, "
        "g INT AS (base * 2) VIRTUAL, s INT AS (base * 3) PERSISTENT)",
        "CREATE TABLE dropped (a INT, b INT, c INT, d INT)",
        "ALTER TABLE dropped DROP COLUMN b",
        "CREATE TABLE `Mixed Case \"Quoted\" Tëst` (`Spalte Größe` INT, `lower` INT, `UPPER` INT)",
        "CREATE TABLE `it's` (`do\"c` JSON)",
    });
    created = true;
  }

  static void ExpectKind(const DataColumn& column, int32_t kind, int32_t size) {
    EXPECT_EQ(column.DataType(), kind) << column.Name().toStdString();
    EXPECT_EQ(column.Size(), size) << column.Name().toStdString();
  }
};

TEST_F(MysqlDriverTest, ReadsTheTablesAndViewsOfTheConnectedDatabaseOnly) {
  const auto connection = Open(QString(), MysqlUri(kDatabase));
  EXPECT_EQ(TableNames(*connection),
            QStringList({"Mixed Case \"Quoted\" Tëst", "alpha", "beta", "dropped", "families",
                         "it's", "numbering", "v_alpha"}));
  EXPECT_EQ(ColumnNames(*connection, "v_alpha"), QStringList({"id", "name"}));
  EXPECT_TRUE(connection->Tables().Item("alpha").Columns().Item("name").Required());
  // A view's NOT NULL is the engine's inference; no other engine reports one.
  EXPECT_FALSE(connection->Tables().Item("v_alpha").Columns().Item("name").Required());
}

TEST_F(MysqlDriverTest, MapsEveryTypeFamilyOntoTheSharedTable) {
  const auto connection = Open(QString(), MysqlUri(kDatabase));
  const ColumnCollection& c = connection->Tables().Item("families").Columns();
  ExpectKind(c.Item("c_tiny"), kInteger, 1);
  ExpectKind(c.Item("c_small"), kInteger, 2);
  ExpectKind(c.Item("c_medium"), kInteger, 3);
  ExpectKind(c.Item("c_int"), kInteger, 4);
  ExpectKind(c.Item("c_big"), kInteger, 8);
  ExpectKind(c.Item("c_uint"), kInteger, 4);
  EXPECT_EQ(c.Item("c_uint").Attributes(), kFixedLength | kUnsigned);
  ExpectKind(c.Item("c_dec"), kDecimal, 8 * 65536 + 3);
  ExpectKind(c.Item("c_float"), kFloat, 4);
  ExpectKind(c.Item("c_double"), kFloat, 8);
  ExpectKind(c.Item("c_char"), kChar, 5);
  ExpectKind(c.Item("c_varchar"), kVarChar, 30);
  ExpectKind(c.Item("c_text"), kText, 65535);
  ExpectKind(c.Item("c_tinytext"), kText, 255);
  ExpectKind(c.Item("c_mediumtext"), kText, 16777215);
  ExpectKind(c.Item("c_longtext"), kText, 0);
  ExpectKind(c.Item("c_binary"), kBinary, 4);
  ExpectKind(c.Item("c_varbinary"), kVarBinary, 9);
  ExpectKind(c.Item("c_blob"), kBlob, 65535);
  ExpectKind(c.Item("c_date"), kDate, 4);
  ExpectKind(c.Item("c_time"), kTime, 0);
  ExpectKind(c.Item("c_datetime"), kTimestamp, 3);
  ExpectKind(c.Item("c_timestamp"), kTimestamp, 0);
  ExpectKind(c.Item("c_year"), kYear, 1);
  ExpectKind(c.Item("c_bit"), kBit, 4);
  EXPECT_EQ(c.Item("c_enum").DataType(), kEnum);
  EXPECT_NE(c.Item("c_enum").Size(), c.Item("c_enum2").Size());
  EXPECT_EQ(c.Item("c_set").DataType(), kSet);
  ExpectKind(c.Item("c_bool"), kBoolean, 1);
  ExpectKind(c.Item("c_json"), kJson, 0);
  EXPECT_TRUE(c.Item("c_varchar").AllowZeroLength());
  EXPECT_FALSE(c.Item("c_char").AllowZeroLength());
}

TEST_F(MysqlDriverTest, MarksAutoIncrementAndGeneratedColumns) {
  const auto connection = Open(QString(), MysqlUri(kDatabase));
  const ColumnCollection& c = connection->Tables().Item("numbering").Columns();
  ExpectKind(c.Item("id"), kInteger, 0);
  EXPECT_EQ(c.Item("id").Attributes(), kFixedLength | kAutoIncrement);
  EXPECT_TRUE(c.Item("id").Required());
  EXPECT_EQ(c.Item("g").Attributes(), kFixedLength | kGenerated);
  EXPECT_EQ(c.Item("s").Attributes(), kFixedLength | kGenerated);
}

TEST_F(MysqlDriverTest, NumbersColumnsAfterADrop) {
  const auto connection = Open(QString(), MysqlUri(kDatabase));
  EXPECT_EQ(ColumnNames(*connection, "dropped"), QStringList({"a", "c", "d"}));
  EXPECT_EQ(connection->Tables().Item("dropped").Columns().Item("d").OrdinalPosition(), 3);
}

TEST_F(MysqlDriverTest, KeepsQuotesSpacesCaseAndNonAsciiLettersOfNames) {
  const auto connection = Open(QString(), MysqlUri(kDatabase));
  const DataTable& table = connection->Tables().Item("Mixed Case \"Quoted\" Tëst");
  EXPECT_EQ(table.Columns().Item("Spalte Größe").OrdinalPosition(), 1);
  EXPECT_EQ(table.Columns().Item("UPPER").Name(), "UPPER");
  EXPECT_EQ(connection->Tables().Item("it's").Columns().Item("do\"c").DataType(), kJson);
}

TEST_F(MysqlDriverTest, SessionIsReadOnlyAtTheServer) {
  const MysqlConnection session = OpenMysqlSession({QString(), MysqlUri(kDatabase)});
  for (const char* sql : {"INSERT INTO beta (a) VALUES (1)", "UPDATE alpha SET name = 'x'",
                          "DELETE FROM alpha", "CREATE TABLE intruder (a INT)"}) {
    EXPECT_NE(mysql_query(session.get(), sql), 0) << sql;
    EXPECT_EQ(mysql_errno(session.get()), 1792u) << sql << ": " << mysql_error(session.get());
  }
}

TEST_F(MysqlDriverTest, WrongPasswordSaysSoWithoutPrintingIt) {
  const component::Error error =
      OpenFailure(QString(), QStringLiteral("mysql://vantrel:Wr0ng-Secret@127.0.0.1:%1/%2")
                                 .arg(ServerFact("MARIADB_PORT"), kDatabase));
  EXPECT_EQ(error.number(), kLoginFailed) << error.what();
  EXPECT_TRUE(error.description().contains("password")) << error.what();
  EXPECT_FALSE(error.description().contains("Wr0ng-Secret")) << error.what();
}

TEST_F(MysqlDriverTest, UnknownDatabaseSaysSo) {
  const component::Error error = OpenFailure(QString(), MysqlUri("no_such_database"));
  EXPECT_EQ(error.number(), kUnknownDatabase) << error.what();
  EXPECT_TRUE(error.description().contains("no_such_database")) << error.what();
  EXPECT_FALSE(error.description().contains(ServerFact("MARIADB_PASSWORD"))) << error.what();
}

TEST_F(MysqlDriverTest, ClosedAndSilentPortsFail) {
  {
    const component::Error error =
        OpenFailure(QString(), QStringLiteral("mysql://u:pw@127.0.0.1:%1/x").arg(ClosedPort()));
    EXPECT_EQ(error.number(), kConnectFailed) << error.what();
  }
  SilentPort silent;
  {
    const component::Error error =
        OpenFailure(QString(), QStringLiteral("mariadb://u:pw@127.0.0.1:%1/x").arg(silent.port()));
    EXPECT_EQ(error.number(), kConnectTimeout) << error.what();
    EXPECT_FALSE(error.description().contains(":pw@")) << error.what();
  }
}

TEST_F(MysqlDriverTest, ConnectStringAndDatabaseNameReopenTheDatabase) {
  const auto direct = Open(QString(), MysqlUri(kDatabase));
  EXPECT_EQ(direct->DatabaseName(), kDatabase);
  const auto again = Open(direct->DatabaseName(), direct->ConnectString());
  EXPECT_EQ(TableNames(*again), TableNames(*direct));

  const auto named = Open(kDatabase, MysqlUri(kOtherDatabase));
  EXPECT_EQ(named->DatabaseName(), kDatabase);
  EXPECT_EQ(TableNames(*named), TableNames(*direct));
  EXPECT_EQ(Open(QString(), named->ConnectString())->DatabaseName(), kDatabase);
  EXPECT_EQ(Open(named->DatabaseName(), named->ConnectString())->DatabaseName(), kDatabase);
}

TEST_F(MysqlDriverTest, PasswordFromTheUsersOptionFile) {
  QTemporaryDir home;
  QFile file(home.filePath(".my.cnf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral("[client]\nuser=vantrel\npassword=%1\n")
                 .arg(ServerFact("MARIADB_PASSWORD"))
                 .toUtf8());
  file.close();
  const QByteArray saved_home = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  const QString uri =
      QStringLiteral("mysql://127.0.0.1:%1/%2").arg(ServerFact("MARIADB_PORT"), kDatabase);
  std::unique_ptr<DataConnection> connection;
  EXPECT_NO_THROW(connection = Open(QString(), uri));
  qputenv("HOME", saved_home);
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->ConnectString(), uri);
}

TEST_F(MysqlDriverTest, ReachesTheServerThroughItsUnixSocket) {
  const QString uri =
      QStringLiteral("mysql://vantrel:%1@localhost/%2?socket=%3")
          .arg(ServerFact("MARIADB_PASSWORD"), kDatabase, ServerFact("MARIADB_SOCKET"));
  const auto connection = Open(QString(), uri);
  EXPECT_EQ(connection->DatabaseName(), kDatabase);
  EXPECT_TRUE(TableNames(*connection).contains("alpha"));
}

TEST_F(MysqlDriverTest, PasswordFromAnOptionFileStaysOutOfTheConnectString) {
  QTemporaryDir dir;
  const QString path = dir.filePath("my.cnf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      QStringLiteral("[client]\npassword=%1\n").arg(ServerFact("MARIADB_PASSWORD")).toUtf8());
  file.close();
  const QString uri = QStringLiteral("mysql://vantrel@127.0.0.1:%1/%2?option-file=%3")
                          .arg(ServerFact("MARIADB_PORT"), kOtherDatabase, path);
  const auto connection = Open(kDatabase, uri);
  EXPECT_EQ(connection->DatabaseName(), kDatabase);
  EXPECT_FALSE(connection->ConnectString().contains(ServerFact("MARIADB_PASSWORD")));
  EXPECT_EQ(Open(QString(), connection->ConnectString())->DatabaseName(), kDatabase);
}

}  // namespace
}  // namespace dataaccess::testing
