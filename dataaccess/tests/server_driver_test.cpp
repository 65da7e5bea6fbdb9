// The cases every server engine must pass, one data row per engine; what only one engine has
// follows, each case named with its engine.
#include <libpq-fe.h>
#include <mysql.h>
#include <sql.h>
#include <sqlext.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

#include "dataaccess/catalog/type_kinds.h"
#include "dataaccess/connect_string_builder.h"
#include "dataaccess/errors.h"
#include "dataaccess/mysql/mysql_catalog.h"
#include "dataaccess/mysql/mysql_session.h"
#include "dataaccess/odbc/odbc_catalog.h"
#include "dataaccess/odbc/odbc_session.h"
#include "dataaccess/postgres/postgres_copy.h"
#include "dataaccess/postgres/postgres_session.h"
#include "dataaccess/snapshot.h"
#include "testing/server_test_support.h"
#include "testing/testutil.h"

namespace dataaccess::test_support {
namespace {

const QString kPgDatabase = QStringLiteral("vt_pg_catalog");
const QString kMyDatabase = QStringLiteral("vt_my_catalog");
const QString kMyOtherDatabase = QStringLiteral("vt_my_other");
const QString kOdbcDatabase = QStringLiteral("vt_odbc_catalog");

struct Kind {
  const char* column;
  int32_t data_type;
  int32_t size;
};

// The families table of PostgresSampleSchema, which the ODBC row reads through psqlODBC too.
const std::vector<Kind> kPostgresFamilies = {
    {"c_bool", kBoolean, 1},
    {"c_small", kInteger, 2},
    {"c_int", kInteger, 4},
    {"c_big", kInteger, 8},
    {"c_num", kDecimal, 8 * 65536 + 3},
    {"c_numplain", kDecimal, 0},
    {"c_real", kFloat, 4},
    {"c_double", kFloat, 8},
    {"c_char", kChar, 5},
    {"c_varchar", kVarChar, 30},
    {"c_varchar_free", kVarChar, 0},
    {"c_text", kText, 0},
    {"c_bytea", kBlob, 0},
    {"c_date", kDate, 4},
    {"c_time", kTime, 6},
    {"c_timetz", kTimeTz, 6},
    {"c_ts", kTimestamp, 3},
    {"c_tstz", kTimestampTz, 6},
    {"c_interval", kInterval, 16},
    {"c_uuid", kUuid, 16},
    {"c_json", kJson, 0},
    {"c_money", kMoney, 8},
    {"c_bit", kBit, 4},
    {"c_xml", kXml, 0},
};

const QStringList kPostgresTables = {"Schéma X.Ünïcode tablé",
                                     "other.gamma",
                                     "Mixed Case \"Quoted\" Tëst",
                                     "alpha",
                                     "beta",
                                     "dropped",
                                     "empty_table",
                                     "families",
                                     "numbering",
                                     "v_alpha"};

// One engine as the shared cases see it.
struct Engine {
  const char* name = nullptr;    // the test name's suffix
  const char* server = nullptr;  // as VANTREL_REQUIRE_SERVER knows it
  std::function<void()> create;
  std::function<QString(const QString& database)> connect_string;
  QString database;
  QString other_database;  // another database on the same server
  QStringList tables;
  std::vector<Kind> families;
  // Connect strings to the test database with the password given.
  std::function<QStringList(const QString& password)> with_password;
  // A connect string to 127.0.0.1:port with the password "pw", and how that password reads in it.
  std::function<QString(int port)> at_port;
  QString password_text;
  // Runs `sql` in a session of the engine's own and returns what the refusal says.
  std::function<QString(const QString& connect_string, const char* sql)> refusal;
  QString read_only_refusal;
  QString password_fact;
  QString varchar_spelling;  // how the catalog spells c_varchar's declared type
  // A database of keys, indexes, foreign keys and checks made by real DDL, and what the catalog
  // must say of each of its tables (ObjectLines), in the catalog's order; none where the engine's
  // row has no such case.
  QString objects_database;
  std::function<void()> create_objects;
  std::vector<std::pair<QString, QStringList>> objects;
  int object_kinds = 0;
};

const char* ActionName(ReferentialAction action) {
  switch (action) {
    case ReferentialAction::kNoAction:
      return "no action";
    case ReferentialAction::kRestrict:
      return "restrict";
    case ReferentialAction::kCascade:
      return "cascade";
    case ReferentialAction::kSetNull:
      return "set null";
    case ReferentialAction::kSetDefault:
      return "set default";
  }
  return "?";
}

// Every field of a table's objects, one line per object in the catalog's order; none when the
// table has no objects.
QStringList ObjectLines(const DataTable& table) {
  QStringList lines;
  const TableObjects* objects = table.Objects();
  if (!objects) return lines;
  if (objects->primary_key) {
    lines << "key " + objects->primary_key->name + ": " + objects->primary_key->columns.join(", ");
  }
  for (const IndexDefinition& index : objects->indexes) {
    QStringList parts;
    for (const IndexPart& part : index.parts) {
      parts << (part.expression.isEmpty() ? part.column : "{" + part.expression + "}") +
                   (part.column.isEmpty() == part.expression.isEmpty() ? " BOTH/NEITHER" : "") +
                   (part.descending ? " desc" : "");
    }
    lines << QStringLiteral("index %1%2%3: %4%5")
                 .arg(index.name, index.unique ? " unique" : "",
                      index.origin == IndexDefinition::Origin::kUniqueConstraint ? " constraint"
                                                                                 : "",
                      parts.join(", "),
                      index.predicate.isEmpty() ? QString() : " where " + index.predicate);
  }
  for (const ForeignKeyDefinition& key : objects->foreign_keys) {
    lines << QStringLiteral("fk %1: %2 -> %3(%4) delete %5, update %6%7%8%9")
                 .arg(key.name, key.columns.join(", "), key.referenced_table,
                      key.referenced_columns.join(", "), ActionName(key.on_delete),
                      ActionName(key.on_update), key.deferrable ? ", deferrable" : "",
                      key.initially_deferred ? ", deferred" : "", key.match_full ? ", full" : "");
  }
  for (const CheckDefinition& check : objects->checks) {
    lines << "check " + check.name + ": " + check.expression;
  }
  return lines;
}

// Every field of the column details, triggers and view definitions of every table, a line
// each, then the database's default collation and its sequences, in the catalog's order.
QStringList RestLines(const DataConnection& connection) {
  QStringList lines;
  const auto tables = connection.Tables().Enumerate();
  while (const DataTable* table = tables->Next()) {
    const TableObjects* objects = table->Objects();
    if (!objects) continue;
    const QString name = table->Name();
    for (const ColumnDetails& c : objects->columns) {
      const ColumnCollation collation = c.collation ? *c.collation : ColumnCollation();
      const ColumnGeneration generation = c.generation ? *c.generation : ColumnGeneration();
      lines << QStringLiteral("%1.%2:%3%4%5%6%7%8%9")
                   .arg(name, c.column,
                        (c.default_value.isNull() ? QString() : " default " + c.default_value) +
                            (c.on_update.isEmpty() ? QString() : " on update " + c.on_update),
                        collation.name.isEmpty() ? QString() : " collate " + collation.name,
                        collation.character_set.isEmpty() ? QString()
                                                          : " charset " + collation.character_set,
                        collation.locale.isEmpty() ? QString() : " locale " + collation.locale,
                        collation.deterministic ? QString() : " nondeterministic",
                        generation.expression.isEmpty() ? QString()
                                                        : " generated " + generation.expression,
                        generation.stored ? " stored" : "");
    }
    for (const TriggerDefinition& t : objects->triggers) {
      lines << QStringLiteral("%1: trigger %2 %3 %4%5 %6%7 | %8")
                   .arg(name, t.name, t.timing, t.events.join(" OR "),
                        t.update_columns.isEmpty() ? QString()
                                                   : " OF " + t.update_columns.join(", "),
                        t.for_each_row ? "row" : "statement",
                        t.when.isEmpty() ? QString() : " when " + t.when, t.body);
    }
    if (!objects->view_definition.isEmpty()) lines << name + ": view " + objects->view_definition;
    for (const RuleDefinition& r : objects->rules) {
      lines << QStringLiteral("%1: rule %2 %3%4 | %5")
                   .arg(name, r.name, r.event, r.instead ? " instead" : "", r.definition);
    }
    if (objects->unlogged) lines << name + ": unlogged";
  }
  const DatabaseObjects* database = connection.Objects();
  lines << QStringLiteral("collation %1 %2 %3%4")
               .arg(database->default_collation, database->default_character_set,
                    database->default_collation_locale,
                    database->default_collation_deterministic ? "" : " nondeterministic");
  for (const SequenceDefinition& q : database->sequences) {
    lines << QStringLiteral("sequence %1 %2 %3 %4 %5%6%7")
                 .arg(q.name)
                 .arg(q.start)
                 .arg(q.increment)
                 .arg(q.minimum)
                 .arg(q.maximum)
                 .arg(q.cycle ? " cycle" : "",
                      q.owned_by.isEmpty() ? "" : " owned by " + q.owned_by);
  }
  for (const CollationDefinition& c : database->collations) {
    lines << QStringLiteral("collation %1 %2 %3%4")
                 .arg(c.name, c.provider, c.locale, c.deterministic ? "" : " nondeterministic");
  }
  return lines;
}

// Names the row in test listings.
void PrintTo(const Engine& engine, std::ostream* out) { *out << engine.name; }

void CreatePostgres() {
  RecreatePostgresDatabase(kPgDatabase);
  RunPostgres(kPgDatabase, PostgresSampleSchema() +
                               QStringList{"CREATE TYPE mood AS ENUM ('sad', 'ok')",
                                           "CREATE TABLE pg_only (c_mood mood, c_mac macaddr, "
                                           "\"tab\tback\\slash\nline\" int)"});
}

void CreateMysql() {
  RecreateMysqlDatabase(kMyDatabase);
  RecreateMysqlDatabase(kMyOtherDatabase);
  RunMysql({
      "CREATE TABLE vt_my_other.elsewhere (x INT)", "USE vt_my_catalog",
      // Statements longer than a line go on in the next literal.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "CREATE TABLE alpha (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40) NOT NULL, "
      "price DECIMAL(10,2), note TEXT)",
      "CREATE TABLE beta (a INT)", "CREATE VIEW v_alpha AS SELECT id, name FROM alpha",
      "CREATE TABLE families (c_tiny TINYINT, c_small SMALLINT, c_medium MEDIUMINT, c_int INT, "
      "c_big BIGINT, c_uint INT UNSIGNED, c_dec DECIMAL(8,3), c_float FLOAT, c_double DOUBLE, "
      "c_char CHAR(5), c_varchar VARCHAR(30), c_text TEXT, c_tinytext TINYTEXT, "
      "c_mediumtext MEDIUMTEXT, c_longtext LONGTEXT, c_binary BINARY(4), "
      "c_varbinary VARBINARY(9), c_blob BLOB, c_date DATE, c_time TIME, c_datetime DATETIME(3), "
      "c_timestamp TIMESTAMP NULL, c_year YEAR, c_bit BIT(4), c_enum ENUM('a','b'), "
      "c_enum2 ENUM('a','c'), c_set SET('x','y'), c_bool BOOLEAN, c_json JSON)",
      "CREATE TABLE numbering (id BIGINT AUTO_INCREMENT PRIMARY KEY, base INT, "
      "g INT AS (base * 2) VIRTUAL, s INT AS (base * 3) PERSISTENT)",
      "CREATE TABLE dropped (a INT, b INT, c INT, d INT)", "ALTER TABLE dropped DROP COLUMN b",
      "CREATE TABLE `Mixed Case \"Quoted\" Tëst` (`Spalte Größe` INT, `lower` INT, `UPPER` INT)",
      "CREATE TABLE `it's` (`do\"c` JSON)",
      "CREATE SEQUENCE order_numbers",  // MariaDB lists it among the tables; it is not one
  });
}

void CreateOdbc() {
  RecreatePostgresDatabase(kOdbcDatabase);
  RunPostgres(kOdbcDatabase, PostgresSampleSchema());
}

QString OdbcDsn(const QString& database, const QString& password) {
  return QStringLiteral("ODBC;DSN=%1;UID=postgres;PWD=%2;Database=%3")
      .arg(ServerFact("ODBC_DSN"), password, database);
}

Engine Postgres() {
  Engine e;
  e.name = "PostgreSQL";
  e.server = "PG";
  e.create = CreatePostgres;
  e.connect_string = PostgresUri;
  e.database = kPgDatabase;
  e.other_database = QStringLiteral("postgres");
  e.tables = kPostgresTables;
  e.tables.insert(e.tables.indexOf("numbering") + 1, "pg_only");
  e.families = kPostgresFamilies;
  e.families.push_back({"c_varbit", kVarBit, 8});
  e.with_password = [](const QString& password) {
    const QString port = ServerFact("PG_PORT");
    return QStringList{
        QStringLiteral("postgresql://postgres:%1@127.0.0.1:%2/%3").arg(password, port, kPgDatabase),
        QStringLiteral("host=127.0.0.1 port=%2 user=postgres password=%1 dbname=%3")
            .arg(password, port, kPgDatabase)};
  };
  e.at_port = [](int port) {
    return QStringLiteral("host=127.0.0.1 port=%1 user=postgres password=pw dbname=x").arg(port);
  };
  e.password_text = QStringLiteral("password=pw");
  e.refusal = [](const QString& connect_string, const char* sql) {
    const PgConnection session = OpenPostgresSession({QString(), connect_string});
    PGresult* result = PQexec(session.get(), sql);
    QString state = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    PQclear(result);
    return state;
  };
  e.read_only_refusal = QStringLiteral("25006");
  e.password_fact = QStringLiteral("PG_PASSWORD");
  e.varchar_spelling = QStringLiteral("character varying(30)");
  e.objects_database = QStringLiteral("vt_pg_objects");
  e.create_objects = [] {
    RecreatePostgresDatabase("vt_pg_objects");
    RunPostgres(
        "vt_pg_objects",
        {"CREATE SCHEMA other", "CREATE TABLE other.region (code text PRIMARY KEY)",
         // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
         "CREATE TABLE \"Parent\" (a int, \"B col\" text, CONSTRAINT parent_pk PRIMARY KEY "
         "(\"B col\", a), CONSTRAINT \"Uniq Name\" UNIQUE (a))",
         "CREATE TABLE child (id int PRIMARY KEY, pa int NOT NULL, pb text, "
         "boss int REFERENCES child ON DELETE CASCADE, region text REFERENCES other.region (code) "
         "ON UPDATE SET NULL DEFERRABLE INITIALLY DEFERRED, qty int CHECK (qty > 0), name text, "
         "CONSTRAINT to_parent FOREIGN KEY (pb, pa) REFERENCES \"Parent\" (\"B col\", a) "
         "MATCH FULL ON DELETE SET DEFAULT ON UPDATE RESTRICT, "
         "CONSTRAINT \"both set\" CHECK (pa IS NULL OR pb IS NOT NULL))",
         "CREATE UNIQUE INDEX child_lower ON child (lower(name), qty DESC NULLS LAST, (qty + 1)) "
         "WHERE qty > 10",
         "CREATE INDEX child_multi ON child (pb DESC, pa) INCLUDE (name)",
         "CREATE TABLE bare (x int NOT NULL)", "CREATE VIEW v_child AS SELECT id FROM child"});
  };
  e.objects = {
      {"other.region", {"key region_pkey: code"}},
      {"Parent", {"key parent_pk: B col, a", "index Uniq Name unique constraint: a"}},
      {"bare", {}},
      {"child",
       {"key child_pkey: id",
        "index child_lower unique: {lower(name)}, qty desc, {(qty + 1)} where qty > 10",
        "index child_multi: pb desc, pa",
        "fk child_boss_fkey: boss -> child(id) delete cascade, update no action",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
        "fk child_region_fkey: region -> other.region(code) delete no action, update set null, "
        "deferrable, deferred",
        "fk to_parent: pb, pa -> Parent(B col, a) delete set default, update restrict, full",
        "check both set: pa IS NULL OR pb IS NOT NULL", "check child_qty_check: qty > 0"}},
      {"v_child", {}},
  };
  e.object_kinds = kAllObjectKinds | kPostgresObjectKinds;
  return e;
}

Engine Mariadb() {
  Engine e;
  e.name = "MariaDB";
  e.server = "MARIADB";
  e.create = CreateMysql;
  e.connect_string = MysqlUri;
  e.database = kMyDatabase;
  e.other_database = kMyOtherDatabase;
  e.tables = QStringList{"Mixed Case \"Quoted\" Tëst",
                         "alpha",
                         "beta",
                         "dropped",
                         "families",
                         "it's",
                         "numbering",
                         "v_alpha"};
  e.families = {
      {"c_tiny", kInteger, 1},
      {"c_small", kInteger, 2},
      {"c_medium", kInteger, 3},
      {"c_int", kInteger, 4},
      {"c_big", kInteger, 8},
      {"c_uint", kInteger, 4},
      {"c_dec", kDecimal, 8 * 65536 + 3},
      {"c_float", kFloat, 4},
      {"c_double", kFloat, 8},
      {"c_char", kChar, 5},
      {"c_varchar", kVarChar, 30},
      {"c_text", kText, 65535},
      {"c_tinytext", kText, 255},
      {"c_mediumtext", kText, 16777215},
      {"c_longtext", kText, 0},
      {"c_binary", kBinary, 4},
      {"c_varbinary", kVarBinary, 9},
      {"c_blob", kBlob, 65535},
      {"c_date", kDate, 4},
      {"c_time", kTime, 0},
      {"c_datetime", kTimestamp, 3},
      {"c_timestamp", kTimestampTz, 0},  // an instant, as timestamptz is
      {"c_year", kYear, 1},
      {"c_bit", kBit, 4},
      {"c_bool", kBoolean, 1},
      {"c_json", kJson, 0},
  };
  e.with_password = [](const QString& password) {
    return QStringList{QStringLiteral("mysql://vantrel:%1@127.0.0.1:%2/%3")
                           .arg(password, ServerFact("MARIADB_PORT"), kMyDatabase)};
  };
  e.at_port = [](int port) { return QStringLiteral("mariadb://u:pw@127.0.0.1:%1/x").arg(port); };
  e.password_text = QStringLiteral(":pw@");
  e.refusal = [](const QString& connect_string, const char* sql) {
    const MysqlConnection session = OpenMysqlSession({QString(), connect_string});
    return mysql_query(session.get(), sql) == 0 ? QString()
                                                : QString::number(mysql_errno(session.get()));
  };
  e.read_only_refusal = QStringLiteral("1792");
  e.password_fact = QStringLiteral("MARIADB_PASSWORD");
  e.varchar_spelling = QStringLiteral("varchar(30)");
  e.objects_database = QStringLiteral("vt_my_objects");
  e.create_objects = [] {
    RecreateMysqlDatabase("vt_my_objects");
    RecreateMysqlDatabase("vt_my_objects_other");
    RunMysql({"CREATE TABLE vt_my_objects_other.region (code VARCHAR(10) PRIMARY KEY)",
              "USE vt_my_objects",
              // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
              "CREATE TABLE Parent (a INT, `B col` VARCHAR(20), PRIMARY KEY (`B col`, a), "
              "CONSTRAINT `Uniq Name` UNIQUE (a))",
              "CREATE TABLE child (id INT PRIMARY KEY, pa INT NOT NULL, pb VARCHAR(20), boss INT, "
              "region VARCHAR(10), qty INT CHECK (qty > 0), name VARCHAR(30), doc JSON, "
              "CONSTRAINT child_boss FOREIGN KEY (boss) REFERENCES child (id) ON DELETE SET NULL, "
              "CONSTRAINT child_region FOREIGN KEY (region) "
              "REFERENCES vt_my_objects_other.region (code) ON UPDATE SET NULL, "
              "CONSTRAINT to_parent FOREIGN KEY (pb, pa) REFERENCES Parent (`B col`, a) "
              "ON DELETE CASCADE ON UPDATE NO ACTION, "
              "CONSTRAINT `both set` CHECK (pa IS NULL OR pb IS NOT NULL))",
              "CREATE UNIQUE INDEX child_multi ON child (pb DESC, pa)",
              "CREATE INDEX `name prefix` ON child (name(5))", "CREATE TABLE bare (x INT NOT NULL)",
              "CREATE VIEW v_child AS SELECT id FROM child"});
  };
  // A foreign key's index is listed like any other; the index that already begins with a key's
  // columns (child_multi) serves to_parent. A rule left out is RESTRICT; a column's CHECK is
  // named after the column, JSON's json_valid() among them.
  e.objects = {
      {"Parent", {"key PRIMARY: B col, a", "index Uniq Name unique: a"}},
      {"bare", {}},
      {"child",
       {"key PRIMARY: id", "index child_boss: boss", "index child_multi unique: pb desc, pa",
        "index child_region: region", "index name prefix: name",
        "fk child_boss: boss -> child(id) delete set null, update restrict",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
        "fk child_region: region -> vt_my_objects_other.region(code) delete restrict, update set "
        "null",
        "fk to_parent: pb, pa -> Parent(B col, a) delete cascade, update no action",
        "check both set: `pa` is null or `pb` is not null", "check doc: json_valid(`doc`)",
        "check qty: `qty` > 0"}},
      {"v_child", {}},
  };
  e.object_kinds = (kAllObjectKinds & ~kForeignKeyDeferrability) | kIndexMethods;
  return e;
}

Engine Odbc() {
  Engine e;
  e.name = "ODBC";
  e.server = "ODBC";
  e.create = CreateOdbc;
  e.connect_string = [](const QString& database) {
    return OdbcDsn(database, ServerFact("PG_PASSWORD"));
  };
  e.database = kOdbcDatabase;
  e.other_database = QStringLiteral("postgres");
  e.tables = kPostgresTables;
  e.families = kPostgresFamilies;
  e.with_password = [](const QString& password) {
    return QStringList{OdbcDsn(kOdbcDatabase, password)};
  };
  e.at_port = [](int port) {
    return QStringLiteral(
               "DRIVER={PostgreSQL Unicode};Servername=127.0.0.1;Port=%1;UID=u;PWD=pw;Database=x")
        .arg(port);
  };
  e.password_text = QStringLiteral("PWD=pw");
  e.refusal = [](const QString& connect_string, const char* sql) {
    const auto session = OpenOdbcSession({QString(), connect_string});
    QString message;
    return session->Execute(QString::fromUtf8(sql), &message) ? QString() : message;
  };
  e.read_only_refusal = QStringLiteral("read-only");
  e.password_fact = QStringLiteral("PG_PASSWORD");
  e.varchar_spelling = QStringLiteral("varchar");
  return e;
}

// Creates the engine's test databases the first time a case needs them.
void CreateOnce(const Engine& engine) {
  static std::set<std::string> created;
  if (created.insert(engine.name).second) engine.create();
}

class ServerDriverTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    VANTREL_REQUIRE_SERVER(GetParam().server);
    UseTestOdbcConfiguration();
    CreateOnce(GetParam());
  }
  QString Uri() const { return GetParam().connect_string(GetParam().database); }
};

TEST_P(ServerDriverTest, ReadsTheTablesAndViewsOfTheDatabase) {
  const auto connection = Open(QString(), Uri());
  EXPECT_EQ(TableNames(*connection), GetParam().tables);
  EXPECT_EQ(ColumnNames(*connection, "v_alpha"), QStringList({"id", "name"}));
  const DataColumn& name = connection->Tables().Item("ALPHA").Columns().Item("Name");
  EXPECT_TRUE(name.Required());
  EXPECT_EQ(name.OrdinalPosition(), 2);
  // A view's NOT NULL is at most the engine's inference: never reported.
  EXPECT_FALSE(connection->Tables().Item("v_alpha").Columns().Item("name").Required());
}

TEST_P(ServerDriverTest, MapsEveryTypeFamilyOntoTheSharedTable) {
  const auto connection = Open(QString(), Uri());
  const ColumnCollection& columns = connection->Tables().Item("families").Columns();
  for (const Kind& kind : GetParam().families) {
    const DataColumn& column = columns.Item(kind.column);
    EXPECT_EQ(column.DataType(), kind.data_type) << kind.column;
    EXPECT_EQ(column.Size(), kind.size) << kind.column;
  }
  EXPECT_TRUE(columns.Item("c_varchar").AllowZeroLength());
  EXPECT_FALSE(columns.Item("c_char").AllowZeroLength());
  EXPECT_EQ(columns.Item("c_varchar").Attributes(), kVariableLength);
  EXPECT_EQ(columns.Item("c_int").Attributes(), kFixedLength);
}

TEST_P(ServerDriverTest, NumbersColumnsWithoutTheGapsOfDroppedOnes) {
  const auto connection = Open(QString(), Uri());
  EXPECT_EQ(ColumnNames(*connection, "dropped"), QStringList({"a", "c", "d"}));
  const ColumnCollection& c = connection->Tables().Item("dropped").Columns();
  EXPECT_EQ(c.Item("c").OrdinalPosition(), 2);
  EXPECT_EQ(c.Item("d").OrdinalPosition(), 3);
}

TEST_P(ServerDriverTest, KeepsQuotesSpacesCaseAndNonAsciiLettersOfNames) {
  const auto connection = Open(QString(), Uri());
  const DataTable& table = connection->Tables().Item("Mixed Case \"Quoted\" Tëst");
  EXPECT_EQ(table.Columns().Item("Spalte Größe").OrdinalPosition(), 1);
  EXPECT_EQ(table.Columns().Item("UPPER").Name(), "UPPER");
}

TEST_P(ServerDriverTest, SessionIsReadOnlyAtTheServer) {
  for (const char* sql : {"INSERT INTO beta (a) VALUES (1)", "CREATE TABLE intruder (a int)"}) {
    const QString refusal = GetParam().refusal(Uri(), sql);
    EXPECT_TRUE(refusal.contains(GetParam().read_only_refusal))
        << sql << ": " << refusal.toStdString();
  }
}

TEST_P(ServerDriverTest, WrongPasswordSaysSoWithoutPrintingAnyPieceOfIt) {
  // Written unescaped, a password holding what ends a part of a URI is misread by the client
  // library, which then quotes a piece of it as a host, port or user.
  for (const QString password :
       {"Wr0ngSecret", "Xq7Head@Tail9Zk", "Xq7Head/Tail9Zk", "Xq7Head?Tail9Zk", "Xq7Head#Tail9Zk",
        "Xq7Head'Tail9Zk", "Xq7Head Tail9Zk", "Xq7Head:Tail9Zk@127.0.0.1"}) {
    for (const QString& connect_string : GetParam().with_password(password)) {
      const component::Error error = OpenFailure(QString(), connect_string);
      for (const char* piece : {"Wr0ngSecret", "Xq7Head", "Tail9Zk"}) {
        EXPECT_FALSE(error.description().contains(piece, Qt::CaseInsensitive))
            << connect_string.toStdString() << "\n -> " << error.what();
      }
      if (password != "Wr0ngSecret") continue;
      EXPECT_EQ(error.number(), kLoginFailed) << error.what();
      EXPECT_TRUE(error.description().contains("password")) << error.what();
    }
  }
}

TEST_P(ServerDriverTest, UnknownDatabaseSaysSo) {
  const component::Error error =
      OpenFailure(QString(), GetParam().connect_string("no_such_database"));
  EXPECT_EQ(error.number(), kUnknownDatabase) << error.what();
  EXPECT_TRUE(error.description().contains("no_such_database")) << error.what();
  EXPECT_FALSE(error.description().contains(ServerFact(GetParam().password_fact))) << error.what();
}

TEST_P(ServerDriverTest, ClosedAndSilentPortsFail) {
  {
    const component::Error error = OpenFailure(QString(), GetParam().at_port(ClosedPort()));
    EXPECT_EQ(error.number(), kConnectFailed) << error.what();
  }
  SilentPort silent;
  const component::Error error = OpenFailure(QString(), GetParam().at_port(silent.port()));
  EXPECT_EQ(error.number(), kConnectTimeout) << error.what();
  EXPECT_FALSE(error.description().contains(GetParam().password_text)) << error.what();
}

TEST_P(ServerDriverTest, ConnectStringAndDatabaseNameReopenTheDatabase) {
  const QString database = GetParam().database;
  const auto direct = Open(QString(), Uri());
  EXPECT_EQ(direct->DatabaseName(), database);
  const auto again = Open(direct->DatabaseName(), direct->ConnectString());
  EXPECT_EQ(again->DatabaseName(), database);
  EXPECT_EQ(TableNames(*again), TableNames(*direct));

  // A name given beside the connect string names the database on the server.
  const auto named = Open(database, GetParam().connect_string(GetParam().other_database));
  EXPECT_EQ(named->DatabaseName(), database);
  EXPECT_EQ(TableNames(*named), TableNames(*direct));
  EXPECT_EQ(Open(QString(), named->ConnectString())->DatabaseName(), database);
  EXPECT_EQ(Open(named->DatabaseName(), named->ConnectString())->DatabaseName(), database);
}

TEST_P(ServerDriverTest, ASnapshotHoldsTheWholeCatalogInTheEnginesSpelling) {
  const auto source = Open(QString(), Uri());
  QTemporaryDir folder;
  const QString path = folder.filePath("snapshot.json");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    WriteSnapshot(*source, file);
  }
  const auto copy = Open(QString(), path);
  EXPECT_EQ(ColumnProperties(*copy), ColumnProperties(*source));
  EXPECT_EQ(ObjectProperties(*copy), ObjectProperties(*source));
  EXPECT_EQ(copy->ObjectKinds(), source->ObjectKinds());
  EXPECT_EQ(copy->DatabaseName(), source->DatabaseName());
  // Which tables are views, and the engine, decide how views compare: both are kept.
  const auto views = [](const DataConnection& connection) {
    QStringList names;
    const auto tables = connection.Tables().Enumerate();
    while (const DataTable* table = tables->Next()) {
      if (table->IsView()) names << table->Name();
    }
    return names;
  };
  EXPECT_EQ(views(*source), QStringList({"v_alpha"}));
  EXPECT_EQ(views(*copy), views(*source));
  EXPECT_EQ(source->Engine(), std::string(GetParam().name) == "MariaDB" ? "mysql" : "postgresql");
  EXPECT_EQ(copy->Engine(), source->Engine());
  const QByteArray text = component::test_support::FileContents(path);
  EXPECT_FALSE(text.contains(R"("declared_type": "")")) << text.constData();
  EXPECT_TRUE(text.contains(R"({"name": "c_varchar", "declared_type": ")" +
                            GetParam().varchar_spelling.toUtf8() + '"'))
      << text.constData();
}

TEST_P(ServerDriverTest, ReadsEachTablesKeysIndexesForeignKeysAndChecks) {
  if (!GetParam().create_objects) GTEST_SKIP() << "no table objects case for this engine";
  GetParam().create_objects();
  const auto connection = Open(QString(), GetParam().connect_string(GetParam().objects_database));
  EXPECT_EQ(connection->ObjectKinds(), GetParam().object_kinds);
  QStringList tables;
  for (const auto& [table, lines] : GetParam().objects) tables << table;
  EXPECT_EQ(TableNames(*connection), tables);
  for (const auto& [table, lines] : GetParam().objects) {
    EXPECT_EQ(ObjectLines(connection->Tables().Item(table)), lines) << table.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerDriverTest,
                         ::testing::Values(Postgres(), Mariadb(), Odbc()),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return std::string(info.param.name);
                         });

// What one engine alone has, on the databases of the engine's row.
template <Engine (*Row)()>
class OneEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = Row();
    VANTREL_REQUIRE_SERVER(engine_.server);
    UseTestOdbcConfiguration();
    CreateOnce(engine_);
  }
  QString Uri() const { return engine_.connect_string(engine_.database); }
  Engine engine_;
};
using PostgresDriverTest = OneEngineTest<Postgres>;
using MysqlDriverTest = OneEngineTest<Mariadb>;
using OdbcDriverTest = OneEngineTest<Odbc>;

TEST_F(PostgresDriverTest, PostgresReadsEverySchemaButTheEngines) {
  const auto connection = Open(QString(), Uri());
  EXPECT_EQ(connection->Tables().Item("empty_table").Columns().Count(), 0);
  EXPECT_THROW(connection->Tables().Item("gamma"), component::Error);
  EXPECT_THROW(connection->Tables().Item("pg_class"), component::Error);
  EXPECT_EQ(connection->Tables().Item("Schéma X.Ünïcode tablé").Columns().Count(), 1);
}

TEST_F(PostgresDriverTest, PostgresTypesOfOtherNamesEnumsAndArrays) {
  const auto connection = Open(QString(), Uri());
  const ColumnCollection& c = connection->Tables().Item("families").Columns();
  EXPECT_GE(c.Item("c_inet").DataType(), kOtherBase);
  EXPECT_EQ(c.Item("c_inet").Attributes(), kVariableLength);
  EXPECT_NE(c.Item("c_arr").DataType(), kInteger);
  const ColumnCollection& own = connection->Tables().Item("pg_only").Columns();
  EXPECT_EQ(own.Item("c_mood").DataType(), kEnum);
  EXPECT_EQ(own.Item("c_mood").Size(), EnumType({"sad", "ok"}).size);
  EXPECT_EQ(own.Item("c_mac").Attributes(), kFixedLength);
  // The catalog arrives in COPY's text format, which escapes these three.
  EXPECT_EQ(own.Item("tab\tback\\slash\nline").DataType(), kInteger);
}

TEST_F(PostgresDriverTest, PostgresMarksSerialIdentityAndGeneratedColumns) {
  const auto connection = Open(QString(), Uri());
  const ColumnCollection& c = connection->Tables().Item("numbering").Columns();
  // Numbered columns keep their width; only an identity GENERATED ALWAYS refuses given values.
  // A nextval() default numbers the column whether or not the column owns the sequence, and
  // whichever schema the sequence is in.
  for (const auto& [numbered, size, always] :
       std::vector<std::tuple<const char*, int, bool>>{{"s", 4, false},
                                                       {"bs", 8, false},
                                                       {"ia", 4, true},
                                                       {"ib", 8, false},
                                                       {"shared", 4, false},
                                                       {"far", 4, false}}) {
    EXPECT_TRUE(c.Item(numbered).Attributes() & kAutoIncrement) << numbered;
    EXPECT_EQ((c.Item(numbered).Attributes() & kAlwaysNumbered) != 0, always) << numbered;
    EXPECT_TRUE(c.Item(numbered).Required()) << numbered;
    EXPECT_EQ(c.Item(numbered).Size(), size) << numbered;
  }
  EXPECT_EQ(c.Item("g").Attributes(), kFixedLength | kGenerated);
  // A default that draws from a sequence without being a nextval() call numbers nothing.
  EXPECT_FALSE(c.Item("label").Attributes() & kAutoIncrement);
  EXPECT_TRUE(connection->Tables().Item("alpha").Columns().Item("id").Attributes() &
              kAutoIncrement);
}

// The failures a catalog read in COPY's format can meet on the way; after each, the connection
// must still answer.
TEST_F(PostgresDriverTest, PostgresCopyThatFailsThrowsAndLeavesTheConnectionUsable) {
  const QByteArray info = QStringLiteral("host=%1 port=%2 user=postgres dbname=%3")
                              .arg(ServerFact("PG_SOCKET_DIR"), ServerFact("PG_PORT"), kPgDatabase)
                              .toUtf8();
  PGconn* conn = PQconnectdb(info.constData());
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  const struct {
    const char* sql;
    const char* description;
  } rows[] = {
      // rows arrive before the server fails
      {"COPY (SELECT g, 1 / (3 - g) FROM generate_series(1, 5) g) TO STDOUT", "division by zero"},
      {"COPY (SELECT 1, 2, 3) TO STDOUT", "did not have the 2 fields"},
      {"COPY (SELECT * FROM no_such_table) TO STDOUT", "no_such_table"},
      {"SELECT 1, 2", "did not send the catalog"},  // not a COPY: no rows are read
  };
  for (const auto& row : rows) {
    int rows_read = 0;
    try {
      ForEachCopyRow(conn, row.sql, kPgDatabase, 2, [&](const CopyTextRow&) { ++rows_read; });
      ADD_FAILURE() << row.sql << ": no failure";
    } catch (const component::Error& error) {
      EXPECT_EQ(error.number(), kCatalogUnreadable) << row.sql;
      EXPECT_TRUE(QString(error.what()).contains(row.description))
          << row.sql << ": " << error.what();
    }
    EXPECT_LE(rows_read, 2) << row.sql;
    PGresult* next = PQexec(conn, "SELECT 1");
    EXPECT_EQ(PQresultStatus(next), PGRES_TUPLES_OK) << row.sql << ": " << PQerrorMessage(conn);
    PQclear(next);
  }
  PQfinish(conn);
}

// A failing query of the objects fails the whole read, as a failing column query does: here the
// text of an index's expression, through a function the session's search_path puts before
// pg_catalog's.
TEST_F(PostgresDriverTest, PostgresObjectsQueryThatFailsFailsTheCatalogRead) {
  engine_.create_objects();
  RunPostgres(engine_.objects_database,
              {"CREATE SCHEMA broken",
               "CREATE FUNCTION broken.pg_get_indexdef(oid, integer, boolean) RETURNS text "
               "LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'no index text here'; END$$"});
  try {
    Open(QString(), engine_.connect_string(engine_.objects_database) +
                        "?options=-c%20search_path%3Dbroken,pg_catalog,public");
    ADD_FAILURE() << "the read succeeded";
  } catch (const component::Error& error) {
    EXPECT_EQ(error.number(), kCatalogUnreadable);
    EXPECT_TRUE(QString(error.what()).contains("no index text here")) << error.what();
  }
}

// Defaults (literal, expression, with a quote, a serial's), collations other than the
// database's, a generated column, a view, triggers of a table and a view, and sequences owned
// and not, as real DDL makes them; what has nothing to tell is not listed.
TEST_F(PostgresDriverTest, PostgresReadsDefaultsCollationsViewsTriggersAndSequences) {
  const QString database = QStringLiteral("vt_pg_rest");
  RecreatePostgresDatabase(database);
  RunPostgres(
      database,
      {"CREATE SCHEMA other",
       "CREATE COLLATION loose (provider = icu, locale = 'und-u-ks-level2', deterministic = false)",
       // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
       "CREATE TABLE item (id serial PRIMARY KEY, qty int DEFAULT 42, made timestamptz DEFAULT "
       "now(), note text, quoted text DEFAULT 'it''s', code text COLLATE \"C\", name text COLLATE "
       "loose, twice int GENERATED ALWAYS AS (qty * 2) STORED, "
       "ident int GENERATED BY DEFAULT AS IDENTITY)",
       "CREATE VIEW v_item AS SELECT id, qty FROM item WHERE qty > 1",
       "CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$",
       "CREATE TRIGGER item_touch BEFORE INSERT OR UPDATE OF qty, note ON item FOR EACH ROW "
       "WHEN (NEW.qty > 0 AND NEW.note <> 'a)') EXECUTE FUNCTION touch('b')",
       "CREATE TRIGGER item_emptied AFTER TRUNCATE ON item EXECUTE FUNCTION touch()",
       "CREATE TRIGGER v_item_delete INSTEAD OF DELETE ON v_item FOR EACH ROW "
       "EXECUTE FUNCTION touch()",
       "CREATE SEQUENCE other.free START 5 INCREMENT 3 MINVALUE 2 MAXVALUE 1000 CYCLE",
       "CREATE SEQUENCE owned OWNED BY item.qty", "CREATE UNLOGGED TABLE scratch (a int)",
       "CREATE RULE keep_items AS ON DELETE TO item DO INSTEAD NOTHING",
       "CREATE RULE v_item_add AS ON INSERT TO v_item DO ALSO NOTIFY item_added"});
  const auto connection = Open(QString(), PostgresUri(database));
  EXPECT_EQ(connection->ObjectKinds(), kAllObjectKinds | kPostgresObjectKinds);
  const QString body = QStringLiteral("\nBEGIN RETURN NEW; END");
  EXPECT_EQ(
      RestLines(*connection),
      QStringList({
          "item.id: default nextval('item_id_seq'::regclass)",
          "item.qty: default 42",
          "item.made: default now()",
          "item.quoted: default 'it''s'::text",
          "item.code: collate C locale C",
          "item.name: collate loose locale und-u-ks-level2 nondeterministic",
          "item.twice: generated (qty * 2) stored",
          "item: trigger item_emptied AFTER TRUNCATE statement | EXECUTE FUNCTION touch()" + body,
          "item: trigger item_touch BEFORE INSERT OR UPDATE OF qty, note row when new.qty > "
          "0 AND new.note <> 'a)'::text | EXECUTE FUNCTION touch('b')" +
              body,
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line over two
          "item: rule keep_items DELETE instead | CREATE RULE keep_items AS\n    ON DELETE TO item "
          "DO INSTEAD NOTHING;",
          "scratch: unlogged",
          "v_item: trigger v_item_delete INSTEAD OF DELETE row | EXECUTE FUNCTION touch()" + body,
          "v_item: view  SELECT item.id,\n    item.qty\n   FROM item\n  WHERE item.qty > 1;",
          "v_item: rule v_item_add INSERT | CREATE RULE v_item_add AS\n    ON INSERT TO v_item "
          "DO\n "
          "NOTIFY item_added;",
          "collation C.UTF-8  C.UTF-8",
          "sequence item_id_seq 1 1 1 2147483647 owned by item.id",
          "sequence item_ident_seq 1 1 1 2147483647 owned by item.ident",
          "sequence other.free 5 3 2 1000 cycle",
          "sequence owned 1 1 1 9223372036854775807 owned by item.qty",
          "collation loose icu und-u-ks-level2 nondeterministic",
      }));
}

// An index's method, its parts' operator classes and collations where they are not the
// defaults, and an exclusion constraint with its operators, as real DDL makes them.
TEST_F(PostgresDriverTest, PostgresReadsIndexMethodsOperatorClassesAndExclusionConstraints) {
  const QString database = QStringLiteral("vt_pg_methods");
  RecreatePostgresDatabase(database);
  RunPostgres(database,
              {"CREATE EXTENSION IF NOT EXISTS btree_gist",
               // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
               "CREATE TABLE room (id int PRIMARY KEY, name varchar(40) UNIQUE, code text "
               "COLLATE \"C\", during tsrange, EXCLUDE USING gist (id WITH =, during WITH &&))",
               "CREATE INDEX room_name_like ON room (name varchar_pattern_ops)",
               "CREATE INDEX room_code ON room (code)",
               "CREATE INDEX room_code_posix ON room (code COLLATE \"POSIX\" DESC)",
               "CREATE INDEX room_name_hash ON room USING hash (name)"});
  const auto connection = Open(QString(), PostgresUri(database));
  EXPECT_EQ(ObjectProperties(*connection),
            QStringList({
                "room: primary key room_pkey (id)",
                "room: index room_code (code) using btree",
                "room: index room_code_posix (code desc collate POSIX) using btree",
                "room: index room_id_during_excl (id with =, during with &&) exclusion using gist",
                "room: index room_name_hash (name) using hash",
                "room: index room_name_key unique (name) constraint using btree",
                "room: index room_name_like (name class varchar_pattern_ops) using btree",
            }));
}

TEST_F(PostgresDriverTest, PostgresFirstSchemaOfTheSearchPathIsTheDefault) {
  const auto connection = Open(QString(), Uri() + "?options=-c%20search_path%3Dother,public");
  const QStringList names = TableNames(*connection);
  EXPECT_TRUE(names.contains("gamma"));
  EXPECT_TRUE(names.contains("public.alpha"));
  EXPECT_FALSE(names.contains("alpha"));
}

TEST_F(PostgresDriverTest, PostgresReachesTheServerThroughItsUnixSocket) {
  const auto connection =
      Open(QString(), QStringLiteral("host=%1 port=%2 user=postgres dbname=%3")
                          .arg(ServerFact("PG_SOCKET_DIR"), ServerFact("PG_PORT"), kPgDatabase));
  EXPECT_EQ(connection->DatabaseName(), kPgDatabase);
  EXPECT_EQ(Open(QString(), connection->ConnectString())->DatabaseName(), kPgDatabase);
}

TEST_F(PostgresDriverTest, PostgresPasswordFromThePasswordFileStaysOutOfTheConnectString) {
  QTemporaryDir dir;
  const QString path = dir.filePath("pgpass");
  component::test_support::WriteFileContents(
      path, QStringLiteral("127.0.0.1:%1:*:postgres:%2\n")
                .arg(ServerFact("PG_PORT"), ServerFact("PG_PASSWORD"))
                .toUtf8());
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  component::test_support::ScopedEnvironment environment;
  environment.Set("PGPASSFILE", QFile::encodeName(path).toStdString());
  const QString uri =
      QStringLiteral("postgresql://postgres@127.0.0.1:%1/postgres").arg(ServerFact("PG_PORT"));
  const auto connection = Open(kPgDatabase, uri);
  EXPECT_EQ(connection->DatabaseName(), kPgDatabase);
  EXPECT_FALSE(connection->ConnectString().contains(ServerFact("PG_PASSWORD")));
  EXPECT_TRUE(connection->ConnectString().contains(kPgDatabase));
}

// A real role the server knows, with the right password, but without the right to the database:
// the open fails at once with the server's reason and the database's name, and never asks for
// another password (which could not help). PostgreSQL's refusal comes as text only and is
// numbered as a failed connection; MySQL's has a number of its own, read as a refused login.
TEST_F(PostgresDriverTest, PostgresRoleWithoutConnectPrivilegeIsRefused) {
  RecreatePostgresDatabase(QStringLiteral("vt_pg_private"));
  RunPostgres(QString(), {"DROP ROLE IF EXISTS vt_no_connect",
                          "CREATE ROLE vt_no_connect LOGIN PASSWORD 'NoConnect7'",
                          "REVOKE CONNECT ON DATABASE vt_pg_private FROM PUBLIC"});
  const component::Error error = OpenFailure(
      QString(), QStringLiteral("postgresql://vt_no_connect:NoConnect7@127.0.0.1:%1/vt_pg_private")
                     .arg(ServerFact("PG_PORT")));
  EXPECT_EQ(error.number(), kConnectFailed) << error.what();
  EXPECT_TRUE(error.description().contains("vt_pg_private")) << error.what();
  EXPECT_TRUE(error.description().contains("CONNECT privilege")) << error.what();
  EXPECT_FALSE(error.description().contains("NoConnect7")) << error.what();
}

TEST_F(MysqlDriverTest, MysqlUserWithoutPrivilegeOnTheDatabaseIsRefused) {
  RunMysql({"DROP USER IF EXISTS 'vt_no_grant'@'%'",
            "CREATE USER 'vt_no_grant'@'%' IDENTIFIED BY 'NoGrant7'"});
  const component::Error error =
      OpenFailure(QString(), QStringLiteral("mysql://vt_no_grant:NoGrant7@127.0.0.1:%1/%2")
                                 .arg(ServerFact("MARIADB_PORT"), kMyDatabase));
  EXPECT_EQ(error.number(), kLoginFailed) << error.what();
  EXPECT_TRUE(error.description().contains(kMyDatabase)) << error.what();
  EXPECT_TRUE(error.description().contains("Access denied for user 'vt_no_grant'")) << error.what();
  EXPECT_FALSE(error.description().contains("NoGrant7")) << error.what();
}

// The server compares a password byte for byte. One holding the URI's own delimiters, letters
// beyond ASCII and Unicode noncharacters (which QUrl's decoding turns into U+FFFD) reaches it
// exactly as written.
TEST_F(MysqlDriverTest, MysqlPasswordOfAnyCharactersReachesTheServerAsWritten) {
  const QString password =
      QStringLiteral("a:b@c/d?e#f%g&h ") + QChar(0xFFFF) + QString::fromUcs4(U"\U000FFFFF\u00e9");
  RunMysql({"DROP USER IF EXISTS 'vt_odd_password'@'%'",
            QStringLiteral("CREATE USER 'vt_odd_password'@'%' IDENTIFIED BY '%1'").arg(password),
            QStringLiteral("GRANT SELECT ON %1.* TO 'vt_odd_password'@'%'").arg(kMyDatabase)});
  const QString uri = UrlConnectString({QStringLiteral("mysql"),
                                        QStringLiteral("vt_odd_password"),
                                        password,
                                        QStringLiteral("127.0.0.1"),
                                        ServerFact("MARIADB_PORT").toInt(),
                                        kMyDatabase,
                                        {}});
  const auto connection = Open(QString(), uri);
  EXPECT_TRUE(TableNames(*connection).contains("families")) << uri.toStdString();
}

TEST_F(MysqlDriverTest, MysqlReadsOnlyTheConnectedDatabaseAndItsOwnTypes) {
  const auto connection = Open(QString(), Uri());
  EXPECT_FALSE(TableNames(*connection).contains("elsewhere"));
  EXPECT_EQ(connection->Tables().Item("it's").Columns().Item("do\"c").DataType(), kJson);
  const ColumnCollection& c = connection->Tables().Item("families").Columns();
  EXPECT_EQ(c.Item("c_uint").Attributes(), kFixedLength | kUnsigned);
  EXPECT_EQ(c.Item("c_enum").DataType(), kEnum);
  EXPECT_NE(c.Item("c_enum").Size(), c.Item("c_enum2").Size());
  EXPECT_EQ(c.Item("c_set").DataType(), kSet);
}

// The test server keeps its temporary tables in a folder of its own: in the machine's shared
// temporary folder, another server's cleanup removed them under a running query.
TEST_F(MysqlDriverTest, MysqlTestServerKeepsItsTemporaryFilesToItself) {
  MYSQL* mysql = mysql_init(nullptr);
  ASSERT_NE(mysql_real_connect(mysql, "127.0.0.1", "root", nullptr, nullptr,
                               ServerFact("MARIADB_PORT").toUInt(), nullptr, 0),
            nullptr)
      << mysql_error(mysql);
  ASSERT_EQ(mysql_query(mysql, "SELECT @@tmpdir"), 0) << mysql_error(mysql);
  MYSQL_RES* result = mysql_store_result(mysql);
  ASSERT_NE(result, nullptr);
  const MYSQL_ROW row = mysql_fetch_row(result);
  const QString folder = row && row[0] ? QString::fromUtf8(row[0]) : QString();
  mysql_free_result(result);
  mysql_close(mysql);
  EXPECT_TRUE(folder.startsWith(ServerFact("SERVERS_DIR") + '/')) << folder.toStdString();
}

TEST_F(MysqlDriverTest, MysqlMarksAutoIncrementAndGeneratedColumns) {
  const auto connection = Open(QString(), Uri());
  const ColumnCollection& c = connection->Tables().Item("numbering").Columns();
  EXPECT_EQ(c.Item("id").Size(), 8) << "a numbered key keeps its width";
  EXPECT_EQ(c.Item("id").Attributes(), kFixedLength | kAutoIncrement);
  EXPECT_TRUE(c.Item("id").Required());
  EXPECT_EQ(c.Item("g").Attributes(), kFixedLength | kGenerated);
  EXPECT_EQ(c.Item("s").Attributes(), kFixedLength | kGenerated);
}

// Views and sequences have no index, so a database of mostly indexed tables is read without
// SHOW FULL TABLES, asking only the others' types; every kind must still come out right.
TEST_F(MysqlDriverTest, MysqlTellsViewsAndSequencesFromIndexedAndUnindexedTables) {
  const QString database = QStringLiteral("vt_my_keyed");
  RecreateMysqlDatabase(database);
  QStringList statements{"USE " + database,
                         "CREATE TABLE unkeyed (a INT NOT NULL)",
                         "CREATE TABLE history (a INT) WITH SYSTEM VERSIONING",
                         "CREATE SEQUENCE numbers",
                         "CREATE TABLE gone (a INT)",
                         "CREATE VIEW v_broken AS SELECT a FROM gone",
                         "DROP TABLE gone"};
  QStringList expected{"history", "unkeyed", "v_broken", "v_keyed"};
  for (int i = 10; i < 22; ++i) {
    expected.append(QStringLiteral("keyed_%1").arg(i));
    statements.append("CREATE TABLE " + expected.last() + " (id INT PRIMARY KEY, v INT NOT NULL)");
  }
  RunMysql(statements << "CREATE VIEW v_keyed AS SELECT id, v FROM keyed_10");
  expected.sort();
  const MysqlConnection session = OpenMysqlSession({QString(), MysqlUri(database)});
  CatalogConnection read(QString(), database);
  // The read a comparison of fields makes: no objects, and it says so.
  EXPECT_EQ(ReadMysqlCatalog(session.get(), database, read.MutableTables(), 0), 0);
  EXPECT_EQ(TableNames(read), expected);
  EXPECT_EQ(ColumnNames(read, "v_broken"), QStringList());
  EXPECT_FALSE(read.Tables().Item("v_keyed").Columns().Item("v").Required());
  EXPECT_TRUE(read.Tables().Item("unkeyed").Columns().Item("a").Required());
  ASSERT_EQ(mysql_query(session.get(), "SHOW SESSION STATUS LIKE 'Com_show_tables'"), 0);
  const std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> status(mysql_store_result(session.get()),
                                                                mysql_free_result);
  ASSERT_TRUE(status);
  EXPECT_STREQ(mysql_fetch_row(status.get())[1], "0");
}

// The foreign keys and checks, and in a comparison of fields the checks that make a MariaDB text
// JSON, are read a list of table names at a time, as MariaDB opens only the tables a short list
// names. With more such tables than one list holds, each key and check still comes with its own
// table, once.
TEST_F(MysqlDriverTest, MysqlReadsTheKeysAndChecksOfMoreTablesThanOneListOfNamesHolds) {
  const QString database = QStringLiteral("vt_my_constrained");
  RecreateMysqlDatabase(database);
  QStringList statements{"USE " + database, "CREATE TABLE parent (id INT PRIMARY KEY)"};
  constexpr int kTables = 1001;
  const auto name = [](int i) { return QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0')); };
  for (int i = 0; i < kTables; ++i) {
    statements.append(QStringLiteral("CREATE TABLE %1 (p INT, j JSON, CONSTRAINT %1_fk FOREIGN KEY "
                                     "(p) REFERENCES parent (id), CONSTRAINT %1_ck CHECK (p > %2))")
                          .arg(name(i))
                          .arg(i));
  }
  RunMysql(statements);
  const MysqlConnection session = OpenMysqlSession({QString(), MysqlUri(database)});
  CatalogConnection fields(QString(), database);
  ReadMysqlCatalog(session.get(), database, fields.MutableTables(), 0);
  CatalogConnection objects(QString(), database);
  ReadMysqlCatalog(session.get(), database, objects.MutableTables(), kAllObjectKinds);
  for (int i = 0; i < kTables; ++i) {
    const std::string table = name(i).toStdString();
    EXPECT_EQ(fields.Tables().Item(name(i)).Columns().Item("j").DataType(), kJson) << table;
    const TableObjects* read = objects.Tables().Item(name(i)).Objects();
    ASSERT_NE(read, nullptr) << table;
    ASSERT_EQ(read->foreign_keys.size(), 1u) << table;
    EXPECT_EQ(read->foreign_keys[0].name, name(i) + "_fk");
    EXPECT_EQ(read->foreign_keys[0].columns, QStringList{"p"}) << table;
    // The named check, then the column check that keeps j JSON.
    ASSERT_EQ(read->checks.size(), 2u) << table;
    EXPECT_EQ(read->checks[0].name, name(i) + "_ck");
    EXPECT_EQ(read->checks[0].expression, QStringLiteral("`p` > %1").arg(i));
    EXPECT_EQ(read->checks[1].expression, QStringLiteral("json_valid(`j`)")) << table;
  }
}

// Keys and indexes, and foreign keys and checks, are the kinds for which MariaDB opens every
// table: each pair is read only when one of its kinds is asked for, and the read tells only the
// kinds it read. Indexes bring the foreign keys, which tell the index the server made for a key
// from one a schema declares. A text stays JSON by its check whatever is asked.
TEST_F(MysqlDriverTest, MysqlReadsKeysAndConstraintsOnlyWhenOneOfTheirKindsIsAsked) {
  const QString database = QStringLiteral("vt_my_asked");
  RecreateMysqlDatabase(database);
  RunMysql({"USE " + database, "CREATE TABLE parent (id INT PRIMARY KEY)",
            // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
            "CREATE TABLE child (id INT PRIMARY KEY, p INT, j JSON, note VARCHAR(5) DEFAULT 'n', "
            "CONSTRAINT child_fk FOREIGN KEY (p) REFERENCES parent (id), "
            "CONSTRAINT child_ck CHECK (id > 0))"});
  const MysqlConnection session = OpenMysqlSession({QString(), MysqlUri(database)});
  constexpr int kKeys = kPrimaryKeys | kIndexes;
  constexpr int kConstraints = kForeignKeys | kChecks;
  const struct {
    const char* asked_name;
    int asked;
    int told;  // besides the kinds every read with objects tells
  } rows[] = {
      {"defaults", kDefaults, 0},
      {"views and triggers", kViews | kTriggers, 0},
      {"primary keys", kPrimaryKeys, kKeys | kIndexMethods},
      {"indexes", kIndexes, kKeys | kIndexMethods | kConstraints},
      {"foreign keys", kForeignKeys, kConstraints},
      {"checks", kChecks, kConstraints},
      {"all", kAllObjectKinds, kKeys | kIndexMethods | kConstraints},
  };
  constexpr int kAlwaysTold =
      kDefaults | kCollations | kGeneratedColumns | kViews | kTriggers | kSequences;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.asked_name);
    CatalogConnection read(QString(), database);
    EXPECT_EQ(ReadMysqlCatalog(session.get(), database, read.MutableTables(), row.asked),
              kAlwaysTold | row.told);
    const DataTable& child = read.Tables().Item("child");
    EXPECT_EQ(child.Columns().Item("j").DataType(), kJson);
    const TableObjects* objects = child.Objects();
    ASSERT_NE(objects, nullptr);
    const ColumnDetails* note = objects->DetailsOf(u"note");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->default_value, "'n'");
    EXPECT_EQ(objects->primary_key.has_value(), (row.told & kPrimaryKeys) != 0);
    // The index the server made for child_fk, on p.
    ASSERT_EQ(objects->indexes.size(), (row.told & kIndexes) ? 1u : 0u);
    if (!objects->indexes.empty()) {
      EXPECT_EQ(objects->indexes[0].parts[0].column, "p");
    }
    ASSERT_EQ(objects->foreign_keys.size(), (row.told & kForeignKeys) ? 1u : 0u);
    if (!objects->foreign_keys.empty()) {
      EXPECT_EQ(objects->foreign_keys[0].name, "child_fk");
    }
    // child_ck, and the check that keeps j JSON.
    EXPECT_EQ(objects->checks.size(), (row.told & kChecks) ? 2u : 0u);
  }
}

// As PostgresReadsDefaultsCollationsViewsTriggersAndSequences; a view's columns show their base
// table's defaults, which the view does not declare, and reading a sequence leaves it as it was.
TEST_F(MysqlDriverTest, MysqlReadsDefaultsCollationsViewsTriggersAndSequences) {
  const QString database = QStringLiteral("vt_my_rest");
  RecreateMysqlDatabase(database);
  RunMysql({"ALTER DATABASE vt_my_rest CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci",
            "USE vt_my_rest",
            // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
            "CREATE TABLE item (id INT AUTO_INCREMENT PRIMARY KEY, qty INT DEFAULT 42, "
            "made TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
            "note VARCHAR(20), "
            "quoted VARCHAR(20) DEFAULT 'it''s', code VARCHAR(20) COLLATE utf8mb4_bin, "
            "latin VARCHAR(20) CHARACTER SET latin1, twice INT AS (qty * 2) VIRTUAL, "
            "thrice INT AS (qty * 3) STORED, plus1 INT DEFAULT (qty + 1))",
            "CREATE VIEW v_item AS SELECT id, qty FROM item WHERE qty > 1",
            // Named in a quoted list; shows its base table's default, but declares none.
            "CREATE VIEW `v_it's\\x` AS SELECT qty, code FROM item",
            "CREATE TRIGGER item_insert BEFORE INSERT ON item FOR EACH ROW SET NEW.qty = 1",
            "CREATE TRIGGER item_update AFTER UPDATE ON item FOR EACH ROW BEGIN SET @x = 1; END",
            "CREATE SEQUENCE free START WITH 5 INCREMENT BY 3 MINVALUE 2 MAXVALUE 1000 CYCLE",
            "CREATE SEQUENCE plain"});
  const auto connection = Open(QString(), MysqlUri(database));
  EXPECT_EQ(connection->ObjectKinds(),
            (kAllObjectKinds & ~kForeignKeyDeferrability) | kIndexMethods);
  EXPECT_EQ(TableNames(*connection), QStringList({"item", "v_it's\\x", "v_item"}));
  EXPECT_EQ(
      RestLines(*connection),
      QStringList({
          "item.qty: default 42",
          "item.made: default current_timestamp() on update current_timestamp()",
          "item.quoted: default 'it''s'",
          "item.code: collate utf8mb4_bin charset utf8mb4",
          "item.latin: collate latin1_swedish_ci charset latin1",
          "item.twice: generated `qty` * 2",
          "item.thrice: generated `qty` * 3 stored",
          "item.plus1: default (`qty` + 1)",
          "item: trigger item_insert BEFORE INSERT row | SET NEW.qty = 1",
          "item: trigger item_update AFTER UPDATE row | BEGIN SET @x = 1; END",
          "v_it's\\x.code: collate utf8mb4_bin charset utf8mb4",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line over two
          "v_it's\\x: view select `vt_my_rest`.`item`.`qty` AS `qty`,`vt_my_rest`.`item`.`code` "
          "AS `code` from `vt_my_rest`.`item`",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line over two
          "v_item: view select `vt_my_rest`.`item`.`id` AS `id`,`vt_my_rest`.`item`.`qty` "
          "AS `qty` from `vt_my_rest`.`item` where `vt_my_rest`.`item`.`qty` > 1",
          "collation utf8mb4_general_ci utf8mb4 ",
          "sequence free 5 3 2 1000 cycle",
          "sequence plain 1 1 1 9223372036854775806",
      }));
  EXPECT_EQ(MysqlValue("SELECT NEXTVAL(vt_my_rest.free)"), "5");
}

// MySQL shows a string default without its quotes and marks an expression with
// DEFAULT_GENERATED; MariaDB quotes strings itself and says NULL for no default.
TEST(MysqlColumnDefaultTest, QuotesOnlyWhatTheServerLeftUnquoted) {
  const struct {
    const char* value;  // null: SQL NULL
    const char* extra;
    bool quoted_by_server;
    int32_t data_type;
    const char* expected;  // null: no default
  } rows[] = {
      {"abc", "", false, kVarChar, "'abc'"},
      {"it's a\\b", "", false, kVarChar, "'it''s a\\\\b'"},
      {"NULL", "", false, kVarChar, "'NULL'"},
      {"42", "", false, kInteger, "42"},
      {"1.50", "", false, kDecimal, "1.50"},
      {"b'101'", "", false, kBit, "b'101'"},
      {"2020-01-01", "", false, kDate, "'2020-01-01'"},
      {"CURRENT_TIMESTAMP", "", false, kTimestampTz, "CURRENT_TIMESTAMP"},
      {"CURRENT_TIMESTAMP", "", false, kVarChar, "'CURRENT_TIMESTAMP'"},
      {"(`a` + 1)", "DEFAULT_GENERATED", false, kInteger, "(`a` + 1)"},
      {"now()", "DEFAULT_GENERATED on update CURRENT_TIMESTAMP", false, kTimestamp, "now()"},
      {nullptr, "", false, kVarChar, nullptr},
      {"NULL", "", true, kVarChar, nullptr},
      {nullptr, "", true, kInteger, nullptr},
      {"'x'", "", true, kVarChar, "'x'"},
      {"current_timestamp()", "", true, kTimestamp, "current_timestamp()"},
  };
  for (const auto& row : rows) {
    const QString spelled =
        MysqlColumnDefault(row.value ? QByteArrayView(row.value) : QByteArrayView(), row.extra,
                           row.quoted_by_server, row.data_type);
    const char* input = row.value ? row.value : "(null)";
    EXPECT_EQ(spelled.isNull(), row.expected == nullptr) << input;
    EXPECT_EQ(spelled, row.expected ? row.expected : "") << input;
  }
}

TEST_F(MysqlDriverTest, MysqlRefusesEveryKindOfWrite) {
  const MysqlConnection session = OpenMysqlSession({QString(), Uri()});
  for (const char* sql : {"UPDATE alpha SET name = 'x'", "DELETE FROM alpha"}) {
    EXPECT_NE(mysql_query(session.get(), sql), 0) << sql;
    EXPECT_EQ(mysql_errno(session.get()), 1792u) << sql << ": " << mysql_error(session.get());
  }
}

TEST_F(MysqlDriverTest, MysqlPasswordFromTheUsersOptionFile) {
  QTemporaryDir home;
  component::test_support::WriteFileContents(home.filePath(".my.cnf"),
                                             QStringLiteral("[client]\nuser=vantrel\npassword=%1\n")
                                                 .arg(ServerFact("MARIADB_PASSWORD"))
                                                 .toUtf8());
  component::test_support::ScopedEnvironment environment;
  environment.Set("HOME", QFile::encodeName(home.path()).toStdString());
  const QString uri =
      QStringLiteral("mysql://127.0.0.1:%1/%2").arg(ServerFact("MARIADB_PORT"), kMyDatabase);
  std::unique_ptr<DataConnection> connection;
  EXPECT_NO_THROW(connection = Open(QString(), uri));
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->ConnectString(), uri);
}

TEST_F(MysqlDriverTest, MysqlReachesTheServerThroughItsUnixSocket) {
  const QString uri =
      QStringLiteral("mysql://vantrel:%1@localhost/%2?socket=%3")
          .arg(ServerFact("MARIADB_PASSWORD"), kMyDatabase, ServerFact("MARIADB_SOCKET"));
  const auto connection = Open(QString(), uri);
  EXPECT_EQ(connection->DatabaseName(), kMyDatabase);
  EXPECT_TRUE(TableNames(*connection).contains("alpha"));
}

TEST_F(MysqlDriverTest, MysqlPasswordFromAnOptionFileStaysOutOfTheConnectString) {
  QTemporaryDir dir;
  const QString path = dir.filePath("my.cnf");
  component::test_support::WriteFileContents(
      path, QStringLiteral("[client]\npassword=%1\n").arg(ServerFact("MARIADB_PASSWORD")).toUtf8());
  const QString uri = QStringLiteral("mysql://vantrel@127.0.0.1:%1/%2?option-file=%3")
                          .arg(ServerFact("MARIADB_PORT"), kMyOtherDatabase, path);
  const auto connection = Open(kMyDatabase, uri);
  EXPECT_EQ(connection->DatabaseName(), kMyDatabase);
  EXPECT_FALSE(connection->ConnectString().contains(ServerFact("MARIADB_PASSWORD")));
  EXPECT_EQ(Open(QString(), connection->ConnectString())->DatabaseName(), kMyDatabase);
}

TEST_F(OdbcDriverTest, OdbcReadsTheSameCatalogAsThePostgresDriver) {
  const auto through_odbc = Open(QString(), Uri());
  const auto direct = Open(QString(), PostgresUri(kOdbcDatabase));
  // What the ODBC catalog functions cannot tell: generated columns, whether an identity column
  // refuses given values, how PostgreSQL stores a type the table does not know, and psqlODBC's
  // spelling of arrays (so neither that an array allows the empty array) and bit varying lengths.
  EXPECT_EQ(
      CatalogDifferences(*direct, *through_odbc),
      QStringList({"families.c_varbit: Size 8 vs 4", "families.c_inet: Attributes 2 vs 0",
                   "families.c_arr: DataType 1442451717 vs 2079207697",
                   "families.c_arr: Attributes 2 vs 0", "families.c_arr: AllowZeroLength 1 vs 0",
                   "numbering.ia: Attributes 81 vs 17", "numbering.g: Attributes 33 vs 1"}));
}

// A driver holds a catalog function's whole result, so that many tables are read in batches of
// tables sharing the start of their names. Names that stop where a batch's prefix does, hold the
// pattern characters '_' and '%', differ only in letter case, live in two schemas, or hold a
// character of two UTF-16 units must each be read once, with their own columns.
TEST_F(OdbcDriverTest, OdbcReadsAManyTableCatalogInBatchesMissingAndRepeatingNothing) {
  const QString database = QStringLiteral("vt_odbc_many");
  RecreatePostgresDatabase(database);
  QStringList names = {"t", "t0", "t_1", "t%1", "T001", "t\U0001F600a", "t\U0001F600b"};
  for (int i = 0; i < 1200; ++i) names << QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
  QString sql = QStringLiteral("BEGIN; CREATE SCHEMA s2;");
  for (qsizetype i = 0; i < names.size(); ++i) {
    // The length of b tells each table's columns from every other table's.
    const QString columns = QStringLiteral("(a integer, b varchar(%1))").arg(i + 1);
    sql += QStringLiteral("CREATE TABLE \"%1\" %2;").arg(names[i], columns);
    if (i % 100 == 0) sql += QStringLiteral("CREATE TABLE s2.\"%1\" %2;").arg(names[i], columns);
  }
  RunPostgres(database, {sql + "COMMIT;"});
  const auto through_odbc = Open(QString(), OdbcDsn(database, ServerFact("PG_PASSWORD")));
  const auto direct = Open(QString(), PostgresUri(database));
  EXPECT_EQ(TableNames(*through_odbc).size(), names.size() + 13);
  EXPECT_EQ(TableNames(*through_odbc), TableNames(*direct));
  EXPECT_EQ(CatalogDifferences(*direct, *through_odbc), QStringList());
  EXPECT_EQ(ColumnProperties(*through_odbc), ColumnProperties(*direct));
}

// Keys and indexes as psqlODBC's catalog functions give them, one table at a time.
TEST_F(OdbcDriverTest, OdbcReadsKeysIndexesAndForeignKeysButNoChecks) {
  const QString database = QStringLiteral("vt_odbc_objects");
  RecreatePostgresDatabase(database);
  RunPostgres(
      database,
      {
          "CREATE SCHEMA other",
          "CREATE TABLE other.remote (id int PRIMARY KEY)",
          "CREATE TABLE parent (id int PRIMARY KEY, code text UNIQUE)",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
          "CREATE TABLE \"Mixed Parent\" (\"Key A\" int, \"Key B\" int, "
          "CONSTRAINT \"Mixed PK\" PRIMARY KEY (\"Key B\", \"Key A\"))",
          "CREATE TABLE child (id int CONSTRAINT child_pk PRIMARY KEY, a int, b int, c text, d int "
          "CHECK (d > 0), "
          "CONSTRAINT fk_parent FOREIGN KEY (a) REFERENCES parent ON DELETE CASCADE ON UPDATE SET "
          "NULL, "
          "CONSTRAINT \"FK Mixed\" FOREIGN KEY (a, b) REFERENCES \"Mixed Parent\" (\"Key B\", "
          "\"Key A\") "
          "ON DELETE SET DEFAULT ON UPDATE RESTRICT DEFERRABLE INITIALLY DEFERRED, "
          "CONSTRAINT fk_remote FOREIGN KEY (d) REFERENCES other.remote (id) DEFERRABLE, "
          "CONSTRAINT fk_self FOREIGN KEY (b) REFERENCES child (id), "
          "CONSTRAINT child_c_d UNIQUE (c, d))",
          "CREATE INDEX child_desc ON child (b DESC, a)",
          "CREATE INDEX child_expr ON child (lower(c))",
          "CREATE UNIQUE INDEX child_partial ON child (d) WHERE d > 0",
          // A unique index on the key's columns that is not the key's own stays listed.
          "CREATE UNIQUE INDEX child_id_again ON child (id)",
          "CREATE TABLE plain (x int CHECK (x > 0), e text DEFAULT '', n text DEFAULT NULL, "
          "u text DEFAULT 'é', t timestamp DEFAULT now())",
          "CREATE VIEW v_child AS SELECT * FROM child",
      });
  const auto connection = Open(QString(), OdbcDsn(database, ServerFact("PG_PASSWORD")));
  EXPECT_EQ(connection->ObjectKinds(),
            kPrimaryKeys | kIndexes | kForeignKeys | kForeignKeyDeferrability | kDefaults);
  // COLUMN_DEF as the driver gives it: an empty string's default is one, no default is none.
  QStringList defaults;
  for (const ColumnDetails& column : connection->Tables().Item("plain").Objects()->columns) {
    defaults << column.column + " [" + column.default_value + "]";
  }
  EXPECT_EQ(defaults, QStringList({"e [''::text]", "u ['é'::text]", "t [now()]"}));
  const struct {
    const char* table = nullptr;
    QStringList objects;
  } cases[] = {
      {"parent",
       {"parent: primary key parent_pkey (id)", "parent: index parent_code_key unique (code)"}},
      {"Mixed Parent", {"Mixed Parent: primary key Mixed PK (Key B, Key A)"}},
      {"other.remote", {"other.remote: primary key remote_pkey (id)"}},
      {"child",
       // In the driver's order: unique ones first. psqlODBC gives no FILTER_CONDITION, so that
       // the partial index reads as a full one.
       {"child: primary key child_pk (id)", "child: index child_desc (b desc, a)",
        "child: index child_expr (expression lower(c))", "child: index child_c_d unique (c, d)",
        "child: index child_id_again unique (id)", "child: index child_partial unique (d)",
        "child: foreign key fk_parent (a) -> parent (id) delete cascade update set null",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
        "child: foreign key FK Mixed (a, b) -> Mixed Parent (Key B, Key A) delete set default "
        "update restrict deferrable initially deferred",
        "child: foreign key fk_remote (d) -> other.remote (id) delete no action update no action "
        "deferrable",
        "child: foreign key fk_self (b) -> child (id) delete no action update no action"}},
      {"plain", {}},
      {"v_child", {}},
  };
  const QStringList all = ObjectProperties(*connection);
  for (const auto& c : cases) {
    const QString prefix = QString::fromUtf8(c.table) + ": ";
    QStringList lines;
    for (const QString& line : all) {
      if (line.startsWith(prefix)) lines << line;
    }
    EXPECT_EQ(lines, c.objects) << c.table;
  }
}

TEST_F(OdbcDriverTest, OdbcAcceptsConnectionStringsWithoutPrefixOrDsn) {
  const QString driver_form =
      QStringLiteral(
          "DRIVER={PostgreSQL Unicode};Servername=127.0.0.1;Port=%1;UID=postgres;"
          "PWD=%2;Database=%3")
          .arg(ServerFact("PG_PORT"), ServerFact("PG_PASSWORD"), kOdbcDatabase);
  const auto connection = Open(QString(), driver_form);
  EXPECT_EQ(connection->DatabaseName(), kOdbcDatabase);
  EXPECT_TRUE(TableNames(*connection).contains("alpha"));
}

TEST_F(OdbcDriverTest, OdbcUnknownDsnSaysSo) {
  const component::Error error = OpenFailure(QString(), "ODBC;DSN=no_such_dsn;PWD=Wr0ng-Secret");
  EXPECT_EQ(error.number(), kDriverMissing) << error.what();
  EXPECT_FALSE(error.description().contains("Wr0ng-Secret")) << error.what();
}

}  // namespace
}  // namespace dataaccess::test_support
