// Which driver takes which connect string, and connect strings no driver can use. No server is
// needed: every case is decided before a connection is attempted.
#include <gtest/gtest.h>

#include "dataaccess/data_engine.h"
#include "dataaccess/drivers/driver.h"
#include "dataaccess/drivers/engine_library.h"
#include "dataaccess/errors.h"
#include "dataaccess/schema_set.h"
#include "platform/component/error.h"
#include "testing/testutil.h"

namespace dataaccess {
namespace {

using component::test_support::ErrorThrownBy;

const Driver* DriverFor(const QString& connect_string) {
  const ConnectRequest request{QString(), connect_string, kPromptNever};
  for (const Driver* driver : AllDrivers()) {
    if (driver->Accepts(request)) return driver;
  }
  return nullptr;
}

bool TakenBy(const char* engine, const QString& connect_string) {
  const Driver* driver = DriverFor(connect_string);
  return driver && driver->Name() == QLatin1String(engine);
}

TEST(ConnectStringRoutingTest, EachFormReachesItsDriver) {
  EXPECT_TRUE(TakenBy("PostgreSQL", "postgresql://ann@db.example.org/sales"));
  EXPECT_TRUE(TakenBy("PostgreSQL", "POSTGRES://db/sales"));
  EXPECT_TRUE(TakenBy("PostgreSQL", "host=127.0.0.1 port=5432 dbname='my db' user=ann"));
  EXPECT_TRUE(TakenBy("PostgreSQL", " dbname=sales"));
  EXPECT_TRUE(TakenBy("MySQL", "mysql://ann@db/sales"));
  EXPECT_TRUE(TakenBy("MySQL", "mariadb://db:3307/sales"));
  EXPECT_TRUE(TakenBy("ODBC", "ODBC;DSN=sales;UID=ann;PWD=x"));
  EXPECT_TRUE(TakenBy("ODBC", "DSN=sales;UID=ann"));
  EXPECT_TRUE(TakenBy("ODBC", "Driver={FreeTDS};Server=db;Database=sales"));
  EXPECT_TRUE(TakenBy("ODBC", "FILEDSN=/etc/sales.dsn"));
}

// A schema (PostgreSQL) or database (MySQL) named in a connect string, taken apart from the
// server the string reaches, and put back by WithSchema.
TEST(ConnectStringRoutingTest, TheSchemaOfAConnectStringIsKeptApartFromItsServer) {
  const struct {
    const char* given;
    const char* server;  // null: no schema named
    const char* schema;
  } rows[] = {
      {"postgresql://ann@db/sales?schema=tenant_17", "postgresql://ann@db/sales", "tenant_17"},
      {"postgres://db/sales?sslmode=disable&schema=t%2A%20x&connect_timeout=3",
       "postgres://db/sales?sslmode=disable&connect_timeout=3", "t* x"},
      {"postgresql://ann:pa?schema=ss@db/sales?schema=x", "postgresql://ann:pa?schema=ss@db/sales",
       "x"},
      {"host=db dbname=sales schema = 'my \\'schema' password='a b'",
       "host=db dbname=sales password='a b'", "my 'schema"},
      {"schema=tenant_1 host=db", "host=db", "tenant_1"},
      {"mysql://ann:pw@db:3307/tenant_%2A?socket=/s", "mysql://ann:pw@db:3307?socket=/s",
       "tenant_*"},
      // Read as the session reads it: a noncharacter (U+FFFF) is no replacement character.
      {"mysql://ann@db/t%EF%BF%BF%C3%A9", "mysql://ann@db", "t\xEF\xBF\xBF\xC3\xA9"},
      // Put back as itself: a '%' is no escape, '?' and '#' start no query or fragment.
      {"mysql://db/t%2541%3Fa%23b%20c/d", "mysql://db", "t%41?a#b c/d"},
      {"postgresql://db/sales", nullptr, nullptr},
      {"host=db dbname=sales", nullptr, nullptr},
      {"mysql://db", nullptr, nullptr},
      {"sales.db", nullptr, nullptr},
  };
  for (const auto& row : rows) {
    const std::optional<SchemaReference> found = SchemaOfConnectString(row.given);
    ASSERT_EQ(found.has_value(), row.server != nullptr) << row.given;
    if (!found) continue;
    EXPECT_EQ(found->server, row.server) << row.given;
    EXPECT_EQ(found->schema, row.schema) << row.given;
    const std::optional<SchemaReference> again =
        SchemaOfConnectString(WithSchema(found->server, found->schema));
    ASSERT_TRUE(again.has_value()) << row.given;
    EXPECT_EQ(again->server, found->server) << row.given;
    EXPECT_EQ(again->schema, found->schema) << row.given;
  }
  EXPECT_TRUE(TakenBy("PostgreSQL", "schema=tenant_1 host=db"));
}

TEST(ConnectStringRoutingTest, PathsStayWithSqlite) {
  EXPECT_TRUE(TakenBy("SQLite", "sales.db"));
  EXPECT_TRUE(TakenBy("SQLite", "/tmp/a=b.db"));
  EXPECT_TRUE(TakenBy("SQLite", "sqlite:/tmp/host=x.db"));
  EXPECT_TRUE(TakenBy("SQLite", "C:/data/dsn.db"));
}

TEST(ConnectStringRoutingTest, UnusableStringsFailWithoutShowingThePassword) {
  const DataEnvironment& environment = DataEngine::Instance().Environments().Item(0);
  const struct {
    const char* connect_string = nullptr;
    int32_t number = 0;
    const char* says = "";  // what the message tells besides the fault, when it must
  } cases[] = {
      {"ftp://ann:S3cret-X@host/file", kUnknownConnectString},
      {"mysql://ann:S3cret-X@host/db?no-such-option=1", kUnknownConnectString,
       "the options are socket, option-file, option-group and connect-timeout"},
      {"mysql://ann:S3cret-X@host/db?connect-timeout=soon", kUnknownConnectString,
       "a whole number of seconds"},
      {"mysql://ann:S3cret-X@host:99999/db", kUnknownConnectString,
       "port number out of range: write it as mysql://"},
      // Not cut short at the NUL, and refused with the way out.
      {"mysql://ann:S3cret-X%00tail@host/db", kUnknownConnectString, "remove it from the URI"},
      {"postgresql://ann:S3cret-X@host:5432/db?no_such_keyword=1", kUnknownConnectString},
      {"postgresql://ann:S3cret%zzX@host/db", kUnknownConnectString},  // libpq quotes the token
      {"host=h password=my S3cret-X", kUnknownConnectString},          // not taken for a file name
      {"host=h password='S3cret-X", kUnknownConnectString},
  };
  for (const auto& c : cases) {
    const component::Error error = ErrorThrownBy(
        [&] { environment.OpenConnection(QString(), kPromptNever, true, c.connect_string); });
    EXPECT_EQ(error.number(), c.number) << c.connect_string << ": " << error.what();
    EXPECT_FALSE(error.description().contains("S3cret")) << error.what();
    EXPECT_TRUE(error.description().contains(QString::fromUtf8(c.says))) << error.what();
  }
}

// An engine library that cannot be loaded is a missing driver, and the message says what to do.
TEST(ConnectStringRoutingTest, AnEngineLibraryThatCannotLoadSaysWhatToInstall) {
  const EngineLibrary absent = {"PostgreSQL", "libvantrel_absent.so", "entry", "libpq5"};
  // A load ahead of need that fails neither throws nor hides the failure from the real load.
  LoadEngineLibraryAhead(absent);
  const component::Error error =
      ErrorThrownBy([&] { ResolveInEngineLibrary(absent, absent.entry); });
  EXPECT_EQ(error.number(), kDriverMissing);
  EXPECT_TRUE(error.description().contains("libvantrel_absent.so")) << error.what();
  EXPECT_TRUE(error.description().contains("apt-get install libpq5")) << error.what();
}

}  // namespace
}  // namespace dataaccess
