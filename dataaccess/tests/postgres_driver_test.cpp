#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "dataaccess/errors.h"
#include "dataaccess/postgres/postgres_session.h"
#include "dataaccess/tests/server_test_support.h"
#include "dataaccess/type_kinds.h"
#include "platform/component/error.h"

namespace dataaccess::testing {
namespace {

const QString kDatabase = QStringLiteral("vt_pg_catalog");

class PostgresDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VANTREL_REQUIRE_SERVER("PG");
    static bool created = false;
    if (created) return;
    RecreatePostgresDatabase(kDatabase);
    RunPostgres(kDatabase, PostgresSampleSchema() +
                               QStringList{"CREATE TYPE mood AS ENUM ('sad', 'ok')",
                                           "CREATE TABLE pg_only (c_mood mood, c_mac macaddr)"});
    created = true;
  }

  static void ExpectKind(const DataColumn& column, int32_t kind, int32_t size) {
    EXPECT_EQ(column.DataType(), kind) << column.Name().toStdString();
    EXPECT_EQ(column.Size(), size) << column.Name().toStdString();
  }
};

TEST_F(PostgresDriverTest, ReadsTablesAndViewsOfEverySchemaButTheEngines) {
  const auto connection = Open(QString(), PostgresUri(kDatabase));
  EXPECT_EQ(TableNames(*connection),
            QStringList({"Schéma X.Ünïcode tablé", "other.gamma", "Mixed Case \"Quoted\" Tëst",
                         "alpha", "beta", "dropped", "empty_table", "families", "numbering",
                         "pg_only", "v_alpha"}));
  EXPECT_EQ(ColumnNames(*connection, "v_alpha"), QStringList({"id", "name"}));
  EXPECT_EQ(connection->Tables().Item("empty_table").Columns().Count(), 0);
  const DataColumn& name = connection->Tables().Item("ALPHA").Columns().Item("Name");
  EXPECT_TRUE(name.Required());
  EXPECT_EQ(name.OrdinalPosition(), 2);
  EXPECT_FALSE(connection->Tables().Item("v_alpha").Columns().Item("name").Required());
  EXPECT_THROW(connection->Tables().Item("gamma"), component::Error);
  EXPECT_THROW(connection->Tables().Item("pg_class"), component::Error);
}

TEST_F(PostgresDriverTest, MapsEveryTypeFamilyOntoTheSharedTable) {
  const auto connection = Open(QString(), PostgresUri(kDatabase));
  const ColumnCollection& c = connection->Tables().Item("families").Columns();
  ExpectKind(c.Item("c_bool"), kBoolean, 1);
  ExpectKind(c.Item("c_small"), kInteger, 2);
  ExpectKind(c.Item("c_int"), kInteger, 4);
  ExpectKind(c.Item("c_big"), kInteger, 8);
  ExpectKind(c.Item("c_num"), kDecimal, 8 * 65536 + 3);
  ExpectKind(c.Item("c_numplain"), kDecimal, 0);
  ExpectKind(c.Item("c_real"), kFloat, 4);
  ExpectKind(c.Item("c_double"), kFloat, 8);
  ExpectKind(c.Item("c_char"), kChar, 5);
  ExpectKind(c.Item("c_varchar"), kVarChar, 30);
  ExpectKind(c.Item("c_varchar_free"), kVarChar, 0);
  ExpectKind(c.Item("c_text"), kText, 0);
  ExpectKind(c.Item("c_bytea"), kBlob, 0);
  ExpectKind(c.Item("c_date"), kDate, 4);
  ExpectKind(c.Item("c_time"), kTime, 6);
  ExpectKind(c.Item("c_timetz"), kTimeTz, 6);
  ExpectKind(c.Item("c_ts"), kTimestamp, 3);
  ExpectKind(c.Item("c_tstz"), kTimestampTz, 6);
  ExpectKind(c.Item("c_interval"), kInterval, 16);
  ExpectKind(c.Item("c_uuid"), kUuid, 16);
  ExpectKind(c.Item("c_json"), kJson, 0);
  ExpectKind(c.Item("c_money"), kMoney, 8);
  ExpectKind(c.Item("c_bit"), kBit, 4);
  ExpectKind(c.Item("c_varbit"), kVarBit, 8);
  ExpectKind(c.Item("c_xml"), kXml, 0);
  EXPECT_GE(c.Item("c_inet").DataType(), kOtherBase);
  EXPECT_EQ(c.Item("c_inet").Attributes(), kVariableLength);
  EXPECT_NE(c.Item("c_arr").DataType(), kInteger);
  EXPECT_TRUE(c.Item("c_text").AllowZeroLength());
  EXPECT_FALSE(c.Item("c_char").AllowZeroLength());
  EXPECT_EQ(c.Item("c_varchar").Attributes(), kVariableLength);
  EXPECT_EQ(c.Item("c_int").Attributes(), kFixedLength);
  const ColumnCollection& own = connection->Tables().Item("pg_only").Columns();
  ExpectKind(own.Item("c_mood"), kEnum, EnumType({"sad", "ok"}).size);
  EXPECT_EQ(own.Item("c_mac").Attributes(), kFixedLength);
}

TEST_F(PostgresDriverTest, MarksSerialIdentityAndGeneratedColumns) {
  const auto connection = Open(QString(), PostgresUri(kDatabase));
  const ColumnCollection& c = connection->Tables().Item("numbering").Columns();
  for (const char* numbered : {"s", "bs", "ia", "ib"}) {
    EXPECT_TRUE(c.Item(numbered).Attributes() & kAutoIncrement) << numbered;
    EXPECT_TRUE(c.Item(numbered).Required()) << numbered;
  }
  ExpectKind(c.Item("s"), kInteger, 0);
  ExpectKind(c.Item("bs"), kInteger, 0);
  // A default taken from a sequence the column does not own is only a default.
  EXPECT_FALSE(c.Item("shared").Attributes() & kAutoIncrement);
  EXPECT_EQ(c.Item("g").Attributes(), kFixedLength | kGenerated);
  EXPECT_TRUE(connection->Tables().Item("alpha").Columns().Item("id").Attributes() &
              kAutoIncrement);
}

TEST_F(PostgresDriverTest, NumbersColumnsWithoutTheGapsOfDroppedOnes) {
  const auto connection = Open(QString(), PostgresUri(kDatabase));
  EXPECT_EQ(ColumnNames(*connection, "dropped"), QStringList({"a", "c", "d"}));
  const ColumnCollection& c = connection->Tables().Item("dropped").Columns();
  EXPECT_EQ(c.Item("c").OrdinalPosition(), 2);
  EXPECT_EQ(c.Item("d").OrdinalPosition(), 3);
}

TEST_F(PostgresDriverTest, KeepsQuotesSpacesCaseAndNonAsciiLettersOfNames) {
  const auto connection = Open(QString(), PostgresUri(kDatabase));
  const DataTable& table = connection->Tables().Item("Mixed Case \"Quoted\" Tëst");
  EXPECT_EQ(table.Columns().Item("Spalte Größe").OrdinalPosition(), 1);
  EXPECT_EQ(table.Columns().Item("UPPER").Name(), "UPPER");
  EXPECT_EQ(connection->Tables().Item("Schéma X.Ünïcode tablé").Columns().Count(), 1);
}

TEST_F(PostgresDriverTest, FirstSchemaOfTheSearchPathIsTheDefault) {
  const auto connection =
      Open(QString(), PostgresUri(kDatabase) + "?options=-c%20search_path%3Dother,public");
  const QStringList names = TableNames(*connection);
  EXPECT_TRUE(names.contains("gamma"));
  EXPECT_TRUE(names.contains("public.alpha"));
  EXPECT_FALSE(names.contains("alpha"));
}

TEST_F(PostgresDriverTest, SessionIsReadOnlyAtTheServer) {
  const PgConnection session = OpenPostgresSession({QString(), PostgresUri(kDatabase)});
  for (const char* sql : {"INSERT INTO beta (a) VALUES (1)", "CREATE TABLE intruder (a int)"}) {
    PGresult* result = PQexec(session.get(), sql);
    EXPECT_EQ(PQresultStatus(result), PGRES_FATAL_ERROR) << sql;
    EXPECT_STREQ(PQresultErrorField(result, PG_DIAG_SQLSTATE), "25006") << sql;
    PQclear(result);
  }
}

TEST_F(PostgresDriverTest, WrongPasswordSaysSoWithoutPrintingIt) {
  const QString uri = QStringLiteral("postgresql://postgres:Wr0ng-Secret@127.0.0.1:%1/%2")
                          .arg(ServerFact("PG_PORT"), kDatabase);
  const QString keywords = QStringLiteral(
                               "host=127.0.0.1 port=%1 user=postgres "
                               "password=Wr0ng-Secret dbname=%2")
                               .arg(ServerFact("PG_PORT"), kDatabase);
  for (const QString& connect_string : {uri, keywords}) {
    {
      const component::Error error = OpenFailure(QString(), connect_string);
      EXPECT_EQ(error.number(), kLoginFailed) << error.what();
      EXPECT_TRUE(error.description().contains("password")) << error.what();
      EXPECT_FALSE(error.description().contains("Wr0ng-Secret")) << error.what();
    }
  }
}

TEST_F(PostgresDriverTest, UnknownDatabaseSaysSo) {
  const component::Error error = OpenFailure(QString(), PostgresUri("no_such_database"));
  EXPECT_EQ(error.number(), kUnknownDatabase) << error.what();
  EXPECT_TRUE(error.description().contains("no_such_database")) << error.what();
  EXPECT_FALSE(error.description().contains(ServerFact("PG_PASSWORD"))) << error.what();
}

TEST_F(PostgresDriverTest, ClosedAndSilentPortsFail) {
  {
    const component::Error error = OpenFailure(
        QString(), QStringLiteral("postgresql://postgres:pw@127.0.0.1:%1/x").arg(ClosedPort()));
    EXPECT_EQ(error.number(), kConnectFailed) << error.what();
  }
  SilentPort silent;
  {
    const component::Error error = OpenFailure(
        QString(), QStringLiteral("host=127.0.0.1 port=%1 user=postgres password=pw dbname=x")
                       .arg(silent.port()));
    EXPECT_EQ(error.number(), kConnectTimeout) << error.what();
    EXPECT_FALSE(error.description().contains("password=pw")) << error.what();
  }
}

TEST_F(PostgresDriverTest, ConnectStringAndDatabaseNameReopenTheDatabase) {
  const auto direct = Open(QString(), PostgresUri(kDatabase));
  EXPECT_EQ(direct->DatabaseName(), kDatabase);
  const auto again = Open(direct->DatabaseName(), direct->ConnectString());
  EXPECT_EQ(again->DatabaseName(), kDatabase);
  EXPECT_EQ(TableNames(*again), TableNames(*direct));

  // A name given beside the connect string names the database on the server.
  const auto named = Open(kDatabase, PostgresUri("postgres"));
  EXPECT_EQ(named->DatabaseName(), kDatabase);
  EXPECT_EQ(TableNames(*named), TableNames(*direct));
  EXPECT_EQ(Open(QString(), named->ConnectString())->DatabaseName(), kDatabase);
  EXPECT_EQ(Open(named->DatabaseName(), named->ConnectString())->DatabaseName(), kDatabase);
}

TEST_F(PostgresDriverTest, ReachesTheServerThroughItsUnixSocket) {
  const auto connection =
      Open(QString(), QStringLiteral("host=%1 port=%2 user=postgres dbname=%3")
                          .arg(ServerFact("PG_SOCKET_DIR"), ServerFact("PG_PORT"), kDatabase));
  EXPECT_EQ(connection->DatabaseName(), kDatabase);
  EXPECT_EQ(Open(QString(), connection->ConnectString())->DatabaseName(), kDatabase);
}

TEST_F(PostgresDriverTest, PasswordFromThePasswordFileStaysOutOfTheConnectString) {
  QTemporaryDir dir;
  const QString path = dir.filePath("pgpass");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral("127.0.0.1:%1:*:postgres:%2\n")
                 .arg(ServerFact("PG_PORT"), ServerFact("PG_PASSWORD"))
                 .toUtf8());
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  qputenv("PGPASSFILE", QFile::encodeName(path));
  const QString uri =
      QStringLiteral("postgresql://postgres@127.0.0.1:%1/postgres").arg(ServerFact("PG_PORT"));
  const auto connection = Open(kDatabase, uri);
  qunsetenv("PGPASSFILE");
  EXPECT_EQ(connection->DatabaseName(), kDatabase);
  EXPECT_FALSE(connection->ConnectString().contains(ServerFact("PG_PASSWORD")));
  EXPECT_TRUE(connection->ConnectString().contains(kDatabase));
}

}  // namespace
}  // namespace dataaccess::testing
