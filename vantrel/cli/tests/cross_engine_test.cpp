// End-to-end: vantrel-cli compares the same application's databases on two engines. Each row
// of a pair's table is one column as an ORM declares it on either engine, in a table of its own,
// and the report's verdict on it: equal, or the properties that differ because the engines would
// store a value differently. Every database also compares empty with itself, with a copy built
// again from the same statements and with a snapshot of itself.
#include <libpq-fe.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <memory>
#include <tuple>
#include <vector>

#include "testing/output_corpus.h"
#include "testing/server_test_support.h"
#include "testing/sqlite_test_file.h"

namespace dataaccess::test_support {
namespace {

// A column definition on engine a and on engine b; `differs` is what the report lists between
// the brackets for it, empty when the two compare equal.
struct Row {
  const char* a;
  const char* b;
  const char* differs;
};

struct CliResult {
  int status = -1;
  QString output;
  QString errors;
};

CliResult Compare(const QString& primary, const QString& secondary) {
  QProcess process;
  process.start(QStringLiteral(VANTREL_CLI),
                {"compare", "--name1", "A", "--name2", "B", primary, secondary});
  process.waitForFinished(120000);
  vantrel::test_support::RecordEveryForm({"compare", "--name1", "A", "--name2", "B"}, {},
                                         {primary, secondary});
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// Writes a snapshot of `database` to `path` through vantrel-cli; returns `path`.
QString Snapshot(const QString& database, const QString& path) {
  QProcess process;
  process.start(QStringLiteral(VANTREL_CLI), {"snapshot", database, "-o", path});
  process.waitForFinished(120000);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return path;
}

QString TableOf(size_t row) { return QStringLiteral("t%1").arg(row + 1, 2, 10, QChar(u'0')); }

class CrossEngineTest : public ::testing::Test {
 protected:
  // Creates database `name` on `engine` with a table per row (column c declared as the row's
  // side gives it), a shared table and a view; returns its connect string.
  QString Build(Engine engine, const QString& name, const std::vector<Row>& rows,
                const char* Row::*side) {
    QStringList statements = {"CREATE TABLE t00 (c VARCHAR(20) NOT NULL, n INTEGER)",
                              "CREATE VIEW v AS SELECT c, n FROM t00"};
    for (size_t i = 0; i < rows.size(); ++i) {
      statements.append(QStringLiteral("CREATE TABLE %1 (c %2)").arg(TableOf(i), rows[i].*side));
    }
    if (engine == Engine::kPostgres) {
      statements.prepend("CREATE TYPE mood AS ENUM ('new', 'paid', 'shipped')");
      // What hand-written schemas use: a sequence of their own, and domains.
      statements.prepend("CREATE SEQUENCE hand_made");
      statements.prepend("CREATE DOMAIN year AS integer CHECK (VALUE BETWEEN 1901 AND 2155)");
      statements.prepend("CREATE DOMAIN short_name AS varchar(20) NOT NULL");
    }
    return BuildFrom(engine, name, statements);
  }

  // Builds both sides and their copies, and checks the report row by row.
  void ExpectReport(Engine a, Engine b, const std::vector<Row>& rows) {
    const QString first = Build(a, "vt_cross_a", rows, &Row::a);
    const QString second = Build(b, "vt_cross_b", rows, &Row::b);
    for (const auto& [database, copy] :
         {std::pair(first, Build(a, "vt_cross_a2", rows, &Row::a)),
          std::pair(second, Build(b, "vt_cross_b2", rows, &Row::b))}) {
      const QString snapshot = Snapshot(database, sqlite_.PathOf(QStringLiteral("snapshot.json")));
      for (const QString& other : {database, copy, snapshot}) {
        const CliResult same = Compare(database, other);
        EXPECT_EQ(same.status, 0) << same.errors.toStdString();
        EXPECT_EQ(same.output, QString())
            << database.toStdString() << " against " << other.toStdString();
      }
    }

    const CliResult result = Compare(first, second);
    EXPECT_EQ(result.errors, QString());
    // A snapshot stands in for its database: against the other side it reports the same.
    const CliResult from_snapshot =
        Compare(Snapshot(first, sqlite_.PathOf(QStringLiteral("first.json"))), second);
    EXPECT_EQ(from_snapshot.output, result.output);
    EXPECT_EQ(from_snapshot.status, result.status);
    static const QRegularExpression paragraph(
        QStringLiteral(R"re(^Field: 'c' in table 'A\.[^']*\.(t\d+)', .* \[(.*)\]$)re"),
        QRegularExpression::MultilineOption);
    QHash<QString, QString> found;
    for (const QRegularExpressionMatch& m : paragraph.globalMatch(result.output)) {
      found.insert(m.captured(1), m.captured(2));
    }
    int differing = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(found.value(TableOf(i)), QString::fromUtf8(rows[i].differs))
          << TableOf(i).toStdString() << " (c " << rows[i].a << ") against (c " << rows[i].b << ")";
      if (*rows[i].differs != '\0') ++differing;
    }
    // Each difference is reported once from either side, and nothing else is.
    EXPECT_EQ(result.output.count(QStringLiteral("\n\n")), 2 * differing)
        << result.output.toStdString();
    EXPECT_EQ(result.status, differing > 0 ? 1 : 0);
  }

  QString BuildFrom(Engine engine, const QString& name, QStringList statements) {
    return BuildDatabase(engine, name, std::move(statements), sqlite_);
  }

  SqliteTestFolder sqlite_;
};

TEST_F(CrossEngineTest, SqliteAgainstPostgres) {
  VANTREL_REQUIRE_SERVER("PG");
  ExpectReport(
      Engine::kSqlite, Engine::kPostgres,
      {
          {"INTEGER PRIMARY KEY", "bigserial PRIMARY KEY", ""},
          {"integer NOT NULL PRIMARY KEY AUTOINCREMENT", "serial PRIMARY KEY", ""},
          {"INTEGER PRIMARY KEY", "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY", ""},
          {"INTEGER PRIMARY KEY", "bigint PRIMARY KEY", "Attributes, Size"},
          {"BIGINT PRIMARY KEY", "bigserial PRIMARY KEY", "Attributes, Required"},
          {"INTEGER PRIMARY KEY", "integer DEFAULT nextval('hand_made') PRIMARY KEY", ""},
          {"INTEGER PRIMARY KEY",
           "bigint DEFAULT nextval('hand_made'::regclass)::bigint PRIMARY KEY", ""},
          {"INTEGER", "integer DEFAULT nextval('hand_made')", "Attributes"},
          {"BLOB SUB_TYPE TEXT", "text", ""},
          {"BLOB SUB_TYPE TEXT", "bytea", "Data Type"},
          {"INTEGER", "year", ""},
          {"VARCHAR(20) NOT NULL", "short_name", ""},
          {"VARCHAR(20)", "short_name", "Required"},
          {"real", "double precision", ""},
          {"FLOAT", "float8", ""},
          {"REAL", "real", "Size"},
          {"integer unsigned", "integer", ""},
          {"text CHECK ((JSON_VALID(\"c\") OR \"c\" IS NULL))", "json", ""},
          {"text", "json", "Allow Zero Length, Data Type"},
          {"datetime", "timestamp", ""},
          {"TIMESTAMP(3)", "timestamp(3)", "Size"},
          {"time", "time without time zone", ""},
          {"VARCHAR(50)", "character varying(60)", "Size"},
          {"NUMERIC(10, 2)", "numeric(10,2)", ""},
          {"bool NOT NULL", "boolean NOT NULL", ""},
          {"TEXT", "text", ""},
          {"BLOB", "bytea", ""},
          {"DATE", "date", ""},
          {"CHAR(4)", "character(4)", ""},
          {"SMALLINT", "int2", ""},
          {"integer", "bigint", ""},
          {"SMALLINT", "integer", ""},
          {"BIGINT", "integer", "Size"},
          {"jsonb", "jsonb", ""},
          {"macaddr", "macaddr", ""},
          {"jsonb", "json", "Attributes, Data Type"},
          {"tinyint(1) NOT NULL DEFAULT '0'", "boolean NOT NULL DEFAULT false", ""},
          {"tinyint(2)", "boolean", "Data Type"},
      });
}

TEST_F(CrossEngineTest, SqliteAgainstMariadb) {
  VANTREL_REQUIRE_SERVER("MARIADB");
  ExpectReport(Engine::kSqlite, Engine::kMariadb,
               {
                   {"INTEGER PRIMARY KEY", "BIGINT AUTO_INCREMENT PRIMARY KEY", ""},
                   {"INTEGER PRIMARY KEY", "INTEGER AUTO_INCREMENT NOT NULL PRIMARY KEY", ""},
                   {"REAL", "DOUBLE PRECISION", ""},
                   {"REAL", "FLOAT", "Size"},
                   {"integer unsigned", "integer UNSIGNED", "Attributes"},
                   {"bool", "BOOL", ""},
                   {"BOOLEAN", "TINYINT", "Data Type"},
                   {"tinyint(1) DEFAULT '1'", "TINYINT(1) DEFAULT 1", ""},
                   {"TINYINT(1)", "BOOL", ""},
                   {"tinyint(1)", "TINYINT", ""},
                   {"tinyint", "BOOL", "Data Type"},
                   {"text CHECK ((JSON_VALID(\"c\") OR \"c\" IS NULL))", "JSON", ""},
                   {"JSON", "JSON", ""},
                   {"TEXT", "LONGTEXT", ""},
                   {"TEXT", "TEXT", "Size"},
                   {"BLOB", "LONGBLOB", ""},
                   {"BLOB", "BLOB", "Size"},
                   {"datetime", "DATETIME(6)", ""},
                   {"DATETIME", "DATETIME", "Size"},
                   {"TEXT", "SET('a','b')", "Size, Data Type"},
                   {"VARCHAR(50) NOT NULL", "VARCHAR(50) NOT NULL", ""},
                   {"NUMERIC(10, 2)", "DECIMAL(10,2)", ""},
                   {"INTEGER", "BIGINT", ""},
                   {"BIGINT", "INT", "Size"},
                   {"INTEGER NOT NULL", "BIGINT AUTO_INCREMENT PRIMARY KEY", "Attributes"},
               });
}

TEST_F(CrossEngineTest, PostgresAgainstMariadb) {
  VANTREL_REQUIRE_SERVER("PG");
  VANTREL_REQUIRE_SERVER("MARIADB");
  ExpectReport(Engine::kPostgres, Engine::kMariadb,
               {
                   {"serial PRIMARY KEY", "INT AUTO_INCREMENT PRIMARY KEY", ""},
                   {"bigserial PRIMARY KEY", "BIGINT AUTO_INCREMENT PRIMARY KEY", ""},
                   {"serial PRIMARY KEY", "BIGINT AUTO_INCREMENT PRIMARY KEY", "Size"},
                   {"integer PRIMARY KEY", "INT AUTO_INCREMENT PRIMARY KEY", "Attributes"},
                   {"timestamp with time zone", "TIMESTAMP(6) NULL", ""},
                   {"timestamp", "TIMESTAMP(6) NULL", "Data Type"},
                   {"year", "INT", ""},
                   {"year", "YEAR", "Size, Data Type"},
                   {"text[]", "SET('a','b')", "Size, Data Type"},
                   {"boolean", "BOOLEAN", ""},
                   {"boolean", "TINYINT(1) UNSIGNED", "Attributes, Data Type"},
                   {"json", "JSON", ""},
                   {"json", "LONGTEXT", "Allow Zero Length, Data Type"},
                   {"json", "TEXT COLLATE utf8mb4_bin CHECK (json_valid(c))", "Size"},
                   {"mood", "ENUM('new','paid','shipped')", ""},
                   {"mood", "ENUM('new', 'shipped', 'paid')", "Size"},
                   {"point", "POINT", ""},
                   {"timestamp", "DATETIME(6)", ""},
                   {"timestamp(0)", "DATETIME", ""},
                   {"timestamp", "DATETIME", "Size"},
                   {"time", "TIME", "Size"},
                   {"text", "LONGTEXT", ""},
                   {"text", "TEXT", "Size"},
                   {"bytea", "LONGBLOB", ""},
                   {"bytea", "BLOB", "Size"},
                   {"real", "FLOAT", ""},
                   {"int4", "INT(11)", ""},
                   {"numeric(10,2)", "DECIMAL(12,2)", "Size"},
               });
}

// Within one engine the width of a numbered key counts, and so does whether an insert may give it.
TEST_F(CrossEngineTest, PostgresAgainstPostgres) {
  VANTREL_REQUIRE_SERVER("PG");
  ExpectReport(Engine::kPostgres, Engine::kPostgres,
               {
                   {"serial", "bigserial", "Size"},
                   {"serial", "integer NOT NULL", "Attributes"},
                   {"serial", "integer NOT NULL DEFAULT nextval('hand_made')", ""},
                   {"integer GENERATED BY DEFAULT AS IDENTITY", "serial", ""},
                   {"integer GENERATED ALWAYS AS IDENTITY",
                    "integer GENERATED BY DEFAULT AS IDENTITY", "Attributes"},
                   {"integer GENERATED ALWAYS AS IDENTITY", "integer NOT NULL", "Attributes"},
                   {"year", "integer", ""},
                   {"year", "smallint", "Size"},
               });
}

TEST_F(CrossEngineTest, MariadbAgainstMariadb) {
  VANTREL_REQUIRE_SERVER("MARIADB");
  ExpectReport(Engine::kMariadb, Engine::kMariadb,
               {
                   {"INT AUTO_INCREMENT PRIMARY KEY", "BIGINT AUTO_INCREMENT PRIMARY KEY", "Size"},
                   {"INT AUTO_INCREMENT PRIMARY KEY", "INT PRIMARY KEY", "Attributes"},
                   {"TIMESTAMP NULL", "DATETIME NULL", "Data Type"},
               });
}

// Within SQLite a declared width is the schema author's change, and is reported as such.
TEST_F(CrossEngineTest, SqliteAgainstSqlite) {
  ExpectReport(Engine::kSqlite, Engine::kSqlite,
               {
                   {"INTEGER", "BIGINT", "Size"},
                   {"jsonb", "jsonb", ""},
                   {"tinyint(1)", "BOOLEAN", "Data Type"},
               });
}

// A view's column types are what each engine infers from its query: across engines a view's
// columns compare by name and position only, within one engine fully.
TEST_F(CrossEngineTest, ViewColumnsCompareByNameAndPositionAcrossEngines) {
  VANTREL_REQUIRE_SERVER("PG");
  VANTREL_REQUIRE_SERVER("MARIADB");
  const auto schema = [](Engine engine, int name_length) {
    const QString concat = engine == Engine::kMariadb ? "CONCAT(first_name, ' ', last_name)"
                                                      : "first_name || ' ' || last_name";
    const QString swapped = engine == Engine::kMariadb ? "first_name, n" : "n, first_name";
    return QStringList{
        QStringLiteral("CREATE TABLE people (first_name VARCHAR(%1), last_name VARCHAR(40), "
                       "n INTEGER)")
            .arg(name_length),
        "CREATE VIEW full_names AS SELECT " + concat + " AS full_name, n FROM people",
        "CREATE VIEW first_names AS SELECT first_name FROM people",
        "CREATE VIEW swapped AS SELECT " + swapped + " FROM people"};
  };
  const QString sqlite = BuildFrom(Engine::kSqlite, "views", schema(Engine::kSqlite, 40));
  const QString postgres = BuildFrom(Engine::kPostgres, "vt_views", schema(Engine::kPostgres, 40));
  const QString mariadb = BuildFrom(Engine::kMariadb, "vt_views", schema(Engine::kMariadb, 40));
  // Only MariaDB's view lists its columns in another order.
  for (const auto& [a, b, reordered] :
       {std::tuple(sqlite, postgres, false), std::tuple(sqlite, mariadb, true),
        std::tuple(postgres, mariadb, true)}) {
    const CliResult result = Compare(a, b);
    static const QRegularExpression paragraph(
        QStringLiteral(R"re(^Field: '([^']*)' in table '[^']*\.([^.']*)', .* \[(.*)\]$)re"),
        QRegularExpression::MultilineOption);
    QStringList fields;
    for (const QRegularExpressionMatch& m : paragraph.globalMatch(result.output)) {
      fields << m.captured(2) + "." + m.captured(1) + " [" + m.captured(3) + "]";
    }
    fields.sort();
    const QStringList expected = {"swapped.first_name [Ordinal Position]",
                                  "swapped.first_name [Ordinal Position]",
                                  "swapped.n [Ordinal Position]", "swapped.n [Ordinal Position]"};
    EXPECT_EQ(fields, reordered ? expected : QStringList())
        << a.toStdString() << " against " << b.toStdString() << ":\n"
        << result.output.toStdString();
    EXPECT_EQ(result.output.count("\n\n"), fields.size()) << result.output.toStdString();
    EXPECT_EQ(result.status, reordered ? 1 : 0) << result.errors.toStdString();
  }
  // Within one engine a view's columns keep their types: a longer base column shows through.
  const QString longer = BuildFrom(Engine::kPostgres, "vt_views_b", schema(Engine::kPostgres, 50));
  const CliResult within = Compare(postgres, longer);
  // first_name of the table and of both views that show it, from either side.
  EXPECT_EQ(within.output.count("[Size]"), 6) << within.output.toStdString();
  EXPECT_TRUE(within.output.contains("vt_views.first_names")) << within.output.toStdString();
}

TEST_F(CrossEngineTest, ErrorsNameTheDatabaseWithoutItsPassword) {
  VANTREL_REQUIRE_SERVER("PG");
  const CliResult failed =
      Compare(Build(Engine::kSqlite, "plain", {}, &Row::a),
              QStringLiteral("postgresql://postgres:Wr0ng-Secret@127.0.0.1:%1/postgres")
                  .arg(ServerFact("PG_PORT")));
  EXPECT_EQ(failed.status, 2);
  EXPECT_TRUE(failed.errors.contains("password")) << failed.errors.toStdString();
  EXPECT_FALSE(failed.errors.contains("Wr0ng-Secret")) << failed.errors.toStdString();
}

// A catalog read that the server ends partway fails the comparison, from either side and in
// either format, and the snapshot, which is not written: the message names the database and what
// the server said, never a password, and nothing is printed that could pass for a report.
// PostgreSQL's column read opens every table whose default calls nextval, so it waits for the lock
// held here on the last table made, after the rows of the others were sent; the lock is held until
// the run has ended, so the read is ended there every time, by lock_timeout or by terminating the
// backend seen waiting. MariaDB's read is ended by max_statement_time, set for this test's own
// user, a small part of what listing this database's columns takes.
TEST_F(CrossEngineTest, ACatalogReadTheServerEndsFailsTheComparison) {
  VANTREL_REQUIRE_SERVER("PG");
  VANTREL_REQUIRE_SERVER("MARIADB");
  constexpr int kTables = 500;
  QString columns;
  for (int i = 1; i <= 60; ++i) columns += QStringLiteral(", c%1 VARCHAR(20)").arg(i);
  QStringList statements;
  for (int i = 1; i <= kTables; ++i) {
    statements.append(QStringLiteral("CREATE TABLE t%1 (id SERIAL%2)").arg(i).arg(columns));
  }
  const QString healthy = BuildFrom(Engine::kSqlite, "healthy", {"CREATE TABLE t1 (id INTEGER)"});
  const QString postgres = BuildFrom(Engine::kPostgres, "vt_midway", statements);
  BuildFrom(Engine::kMariadb, "vt_midway", statements);
  RunMysql({"DROP USER IF EXISTS 'vt_timed'@'%'",
            "CREATE USER 'vt_timed'@'%' IDENTIFIED BY 'Timed-Secret' WITH MAX_STATEMENT_TIME 0.01",
            "GRANT SELECT ON vt_midway.* TO 'vt_timed'@'%'"});
  const QString mariadb = QStringLiteral("mysql://vt_timed:Timed-Secret@%1:%2/vt_midway")
                              .arg(ServerFact("MARIADB_HOST"), ServerFact("MARIADB_PORT"));
  const struct {
    const char* fault;
    const QString& database;
    const char* setting;  // run on the server before the comparison
    bool terminate;       // end the backend once it waits for the lock
    const char* told;     // the server's words the message passes on
  } rows[] = {
      {"lock_timeout", postgres, "ALTER DATABASE vt_midway SET lock_timeout = '10ms'", false,
       "lock timeout"},
      {"terminated backend", postgres, "ALTER DATABASE vt_midway RESET lock_timeout", true,
       "terminating connection"},
      {"max_statement_time", mariadb, nullptr, false, "max_statement_time"},
  };
  const QString lock_holder = QStringLiteral("host=%1 port=%2 user=postgres dbname=vt_midway")
                                  .arg(ServerFact("PG_SOCKET_DIR"), ServerFact("PG_PORT"));
  for (const auto& row : rows) {
    if (row.setting) RunPostgres("vt_midway", {row.setting});
    // The faulty side as the primary of a report and the secondary of a JSON document, and a
    // snapshot of it, which must not be written.
    const QString snapshot = sqlite_.PathOf(QStringLiteral("midway.json"));
    const struct {
      const char* run = nullptr;
      QStringList arguments;
      const char* said = nullptr;
    } runs[] = {
        {"text", {"compare", row.database, healthy}, "cannot open the primary database"},
        {"JSON",
         {"compare", "--format", "json", healthy, row.database},
         "cannot open the secondary database"},
        {"snapshot", {"snapshot", row.database, "-o", snapshot}, "cannot open the database"},
    };
    for (const auto& run : runs) {
      std::unique_ptr<PGconn, decltype(&PQfinish)> holder(nullptr, PQfinish);
      if (row.database == postgres) {
        holder.reset(PQconnectdb(lock_holder.toUtf8().constData()));
        const QByteArray lock =
            QStringLiteral("BEGIN; LOCK TABLE t%1 IN ACCESS EXCLUSIVE MODE").arg(kTables).toUtf8();
        PGresult* locked = PQexec(holder.get(), lock.constData());
        ASSERT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK) << PQerrorMessage(holder.get());
        PQclear(locked);
      }
      QProcess process;
      process.start(QStringLiteral(VANTREL_CLI), run.arguments);
      bool terminated = !row.terminate;
      for (int polls = 0; !terminated && process.state() != QProcess::NotRunning && polls < 3000;
           ++polls) {
        const QString waiting = PostgresValue(
            "postgres",
            "SELECT coalesce(max(pid), 0) FROM pg_stat_activity WHERE datname = 'vt_midway' "
            "AND application_name = 'vantrel' AND wait_event_type = 'Lock'");
        if (waiting != u"0") {
          terminated =
              PostgresValue("postgres", "SELECT pg_terminate_backend(" + waiting + ")") == u"t";
        } else {
          process.waitForFinished(20);
        }
      }
      const std::string where = std::string(row.fault) + ", " + run.run;
      EXPECT_TRUE(terminated) << where << ": the read was never seen waiting for the lock";
      ASSERT_TRUE(process.waitForFinished(120000)) << where;
      const QString errors = QString::fromUtf8(process.readAllStandardError());
      EXPECT_EQ(process.exitCode(), 2) << where;
      EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), QString()) << where;
      EXPECT_FALSE(QFile::exists(snapshot)) << where;
      for (const char* part : {run.said, "Cannot read the tables of", "/vt_midway", row.told}) {
        EXPECT_TRUE(errors.contains(part)) << where << ": " << errors.toStdString();
      }
      for (const QString& password : {ServerFact("PG_PASSWORD"), QStringLiteral("Timed-Secret")}) {
        EXPECT_FALSE(errors.contains(password)) << where << ": " << errors.toStdString();
      }
    }
  }
  RunPostgres("vt_midway", {"ALTER DATABASE vt_midway RESET lock_timeout"});
  RunMysql({"DROP USER 'vt_timed'@'%'"});
}

}  // namespace
}  // namespace dataaccess::test_support
