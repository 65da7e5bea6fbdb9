#include "dataaccess/connect_string_mask.h"

#include <gtest/gtest.h>

#include "testing/testutil.h"

namespace dataaccess {
namespace {

TEST(ConnectStringMaskTest, HidesEveryFormOfPassword) {
  const std::pair<const char*, const char*> rows[] = {
      {"postgresql://ann:pa:ss@host:5432/db", "postgresql://ann:***@host:5432/db"},
      {"mysql://root:x@127.0.0.1/db?ssl=1", "mysql://root:***@127.0.0.1/db?ssl=1"},
      {"postgresql://host/db?user=a&password=pw&x=1",
       "postgresql://host/db?user=a&password=***&x=1"},
      {"host=h dbname=d password=secret user=u", "host=h dbname=d password=*** user=u"},
      {"host=h password='se cret' user=u", "host=h password=*** user=u"},
      {"ODBC;DSN=x;UID=u;PWD=secret;", "ODBC;DSN=x;UID=u;PWD=***;"},
      {"DRIVER={x};Pwd={a;b}c", "DRIVER={x};Pwd=***"},
      {"/home/ann/db.sqlite", "/home/ann/db.sqlite"},
      {"postgresql://ann@host/db", "postgresql://ann@host/db"},
      // Passwords that are escaped, spaced, unescaped or named otherwise.
      {"postgresql://u:se%zzcret@host/db", "postgresql://u:***@host/db"},
      {"postgresql://u:p@ss/w:rd@host/db", "postgresql://u:***@host/db"},
      {"host=h password=hunter2\\ secret user=u", "host=h password=*** user=u"},
      {"host=h password=my secret", "host=h password=***"},
      {"host=h sslpassword=key-secret sslmode=require", "host=h sslpassword=*** sslmode=require"},
      {"host=h password = 'it''s' user=u", "host=h password = *** user=u"},
      {"DSN=x;PWD=my secret;UID=u", "DSN=x;PWD=***;UID=u"},
      {"postgresql://h/db?sslpassword=k&user=u", "postgresql://h/db?sslpassword=***&user=u"},
      {"File not found: 'host=h password=my secret'", "File not found: 'host=h password=***'"},
      {"from mysql://a:b@h/x and postgres://c:d@i/y",
       "from mysql://a:***@h/x and postgres://c:***@i/y"},
      {"passfile=/home/ann/.pgpass dbname=d", "passfile=/home/ann/.pgpass dbname=d"},
      {"host=h password=secret\\", "host=h password=***"},
      {"password='se\\\ncret' user=u", "password=*** user=u"},
      {"a://u:p@h/x&password=s?t;@h2", "a://u:***@h2"},
  };
  for (const auto& [input, expected] : rows) {
    const QString masked = MaskPasswords(QString::fromUtf8(input));
    EXPECT_EQ(masked, QString::fromUtf8(expected)) << input;
    EXPECT_EQ(MaskPasswords(masked), masked) << input;
  }
}

}  // namespace
}  // namespace dataaccess
