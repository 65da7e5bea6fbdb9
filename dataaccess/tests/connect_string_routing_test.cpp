// Which driver takes which connect string, and connect strings no driver can use. No server is
// needed: every case is decided before a connection is attempted.
#include <gtest/gtest.h>

#include "dataaccess/data_engine.h"
#include "dataaccess/drivers/driver.h"
#include "dataaccess/drivers/engine_library.h"
#include "dataaccess/errors.h"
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

TEST(ConnectStringRoutingTest, PathsStayWithSqlite) {
  EXPECT_TRUE(TakenBy("SQLite", "sales.db"));
  EXPECT_TRUE(TakenBy("SQLite", "/tmp/a=b.db"));
  EXPECT_TRUE(TakenBy("SQLite", "sqlite:/tmp/host=x.db"));
  EXPECT_TRUE(TakenBy("SQLite", "C:/data/dsn.db"));
}

TEST(ConnectStringRoutingTest, UnusableStringsFailWithoutShowingThePassword) {
  const DataEnvironment& environment = DataEngine::Instance().Environments().Item(0);
  const struct {
    const char* connect_string;
    int32_t number;
  } cases[] = {
      {"ftp://ann:S3cret-X@host/file", kUnknownConnectString},
      {"mysql://ann:S3cret-X@host/db?no-such-option=1", kUnknownConnectString},
      {"mysql://ann:S3cret-X@host/db?connect-timeout=soon", kUnknownConnectString},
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
