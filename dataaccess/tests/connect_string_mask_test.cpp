#include "dataaccess/connect_string_mask.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrl>
#include <functional>

#include "dataaccess/connect_string_builder.h"
#include "testing/connect_string_reader.h"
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

// Passwords holding what ends a part of a URI, a keyword string or an ODBC string; each piece
// between those characters is one no masked text may show.
const QStringList kHostilePasswords = {
    "Tq8?Lm3", "Tq8#Lm3", "Tq8'Lm3", "Tq8 Lm3", "Tq8@Lm3", "Tq8/Lm3", "Tq8:Lm3", "Tq8;Lm3",
    "Tq8&Lm3=Wv5", "Tq8%Lm3%41x", "Tq8\\Lm3", "Tq8}Lm3", "Tq8\"Lm3'Wv5", "Tq8@Lm3/Wv5 x",
    // A quote and a blank inside, which ODBC reads up to the next ';' and a message ends early.
    "Ab1':Xy7 Kp9z"};

bool ShowsAPiece(const QString& text, const QString& password) {
  static const QRegularExpression separators(QStringLiteral("[^A-Za-z0-9]+"));
  const QStringList pieces = password.split(separators, Qt::SkipEmptyParts);
  return std::any_of(pieces.begin(), pieces.end(), [&](const QString& piece) {
    return piece.size() >= 3 && text.contains(piece);
  });
}

TEST(ConnectStringMaskTest, HidesHostilePasswordsWholeInEveryFormAndMessage) {
  // The URI forms are written unescaped, as a user types them: the password is whatever libpq
  // or QUrl takes for it, or what the user meant.
  const std::function<QString(const QString&)> forms[] = {
      [](const QString& pw) { return "postgresql://ann:" + pw + "@db.example.org:5432/sales"; },
      [](const QString& pw) { return "postgres://ann:" + pw + "@127.0.0.1/sales?sslmode=require"; },
      [](const QString& pw) { return "mysql://ann:" + pw + "@127.0.0.1:3306/sales"; },
      [](const QString& pw) { return "postgresql://db/sales?user=ann&password=" + pw; },
      [](const QString& pw) { return "host=h password=" + LibpqValue(pw) + " user=ann"; },
      [](const QString& pw) { return "ODBC;DSN=x;PWD=" + OdbcValue(pw) + ";UID=ann"; },
      [](const QString& pw) { return "DSN=x;UID=ann;PWD=" + pw; },
  };
  for (const QString& password : kHostilePasswords) {
    for (const auto& form : forms) {
      const QString connect_string = form(password);
      // In a URI's query an unescaped '&' starts a parameter of its own, for libpq as for QUrl.
      if (connect_string.contains("?user=ann&password=" + password) && password.contains('&')) {
        continue;
      }
      const QString message = "Cannot connect to the MySQL server for '" + connect_string +
                              "': Access denied for user 'ann'@'localhost'";
      for (const QString& text : {connect_string, message}) {
        const QString masked = MaskPasswords(text);
        EXPECT_FALSE(ShowsAPiece(masked, password))
            << qPrintable(text) << "\n -> " << qPrintable(masked);
        EXPECT_EQ(MaskPasswords(masked), masked) << qPrintable(text);
      }
      // What follows the connect string in a message stays readable.
      EXPECT_TRUE(MaskPasswords(message).endsWith("'ann'@'localhost'")) << qPrintable(message);
    }
  }
}

// Raw passwords typed into a connect string that is given whole (an argument, a stored source):
// whatever either reading takes for the password is hidden, and so is every piece of it in a
// client's message about that string.
TEST(ConnectStringMaskTest, HidesRawPasswordsOfWholeConnectStrings) {
  const QStringList passwords = {"Zq@/?#' 7Kv9 wX3", "Ab1':Xy7 Kp9z", "Rt5;Gh6 Jk7", "Mn4@Bv3#Cx2"};
  const std::function<QString(const QString&)> forms[] = {
      [](const QString& pw) { return "postgresql://user:" + pw + "@host/db"; },
      [](const QString& pw) { return "mysql://user:" + pw + "@127.0.0.1:3306/db?ssl=1"; },
      [](const QString& pw) { return "postgresql://host/db?user=u&password=" + pw; },
      [](const QString& pw) { return "ODBC;DSN=x;UID=u;PWD=" + pw; },
      [](const QString& pw) { return "ODBC;DSN=x;PWD=" + pw + ";UID=u"; },
      [](const QString& pw) { return "DRIVER={PostgreSQL Unicode};UID=u;PWD=" + pw; },
  };
  for (const QString& password : passwords) {
    for (const auto& form : forms) {
      const QString connect_string = form(password);
      // A ';' ends an ODBC value, and an attribute follows; a '&' likewise in a URI's query.
      if (password.contains(';') && connect_string.contains(password + ";UID")) continue;
      const QString masked = MaskPasswords(connect_string);
      EXPECT_FALSE(ShowsAPiece(masked, password))
          << qPrintable(connect_string) << "\n -> " << qPrintable(masked);
      EXPECT_EQ(MaskPasswords(masked), masked) << qPrintable(connect_string);
      const QString message = "could not connect to '" + connect_string + "': " + password;
      const QString scrubbed =
          MaskPasswords(ScrubPasswordPieces(message, PasswordPieces(connect_string)));
      EXPECT_FALSE(ShowsAPiece(scrubbed, password))
          << qPrintable(message) << "\n -> " << qPrintable(scrubbed);
    }
  }
}

TEST(ConnectStringBuilderTest, HostileValuesReadBackAsThemselvesWithNothingAdded) {
  const QStringList values = {"a;UID=x",       "a=b",  "{a",  "a}",  "{a}}", "it's", "back\\slash",
                              " spaced ",      "u@h",  "a/b", "a?b", "a#b",  "50%",  "Grüße ✓",
                              "x' host='evil", "}}{{;"};
  for (const QString& value : values) {
    const QString password = "Kx9" + value + "Jw4";
    const ConnectParameters odbc = {{"DSN", value}, {"UID", value}, {"PWD", password}};
    const QString odbc_text = OdbcConnectString(odbc);
    ASSERT_TRUE(odbc_text.startsWith("ODBC;")) << qPrintable(odbc_text);
    EXPECT_EQ(test_support::ReadOdbcAttributes(odbc_text.mid(5)), odbc)
        << qPrintable(value) << ": " << qPrintable(odbc_text);

    const QString keywords = LibpqKeywordString(
        {{"host", "h"}, {"user", value}, {"password", password}, {"dbname", value}});
    const std::map<QString, QString> want = {
        {"host", "h"}, {"user", value}, {"password", password}, {"dbname", value}};
    EXPECT_EQ(test_support::ReadLibpqParameters(keywords), want)
        << qPrintable(value) << ": " << qPrintable(keywords);

    UrlConnectParts parts{"postgresql", value, password, "h", 5432, value, {{"sslmode", value}}};
    const QString url = UrlConnectString(parts);
    std::map<QString, QString> from_url = want;
    from_url["port"] = "5432";
    from_url["sslmode"] = value;
    EXPECT_EQ(test_support::ReadLibpqParameters(url), from_url)
        << qPrintable(value) << ": " << qPrintable(url);
    parts.scheme = "mysql";
    parts.query.clear();
    const QUrl mysql(UrlConnectString(parts), QUrl::StrictMode);
    EXPECT_TRUE(mysql.isValid()) << qPrintable(value) << ": " << qPrintable(mysql.errorString());
    EXPECT_EQ(
        QStringList({mysql.userName(QUrl::FullyDecoded), mysql.password(QUrl::FullyDecoded),
                     mysql.host(), QString::number(mysql.port()), mysql.path(QUrl::FullyDecoded)}),
        QStringList({value, password, "h", "5432", '/' + value}))
        << qPrintable(value) << ": " << qPrintable(mysql.toString());

    // Masked, each string shows nothing of the password.
    for (const QString& text : {odbc_text, keywords, url}) {
      EXPECT_FALSE(MaskPasswords(text).contains("Kx9"))
          << qPrintable(text) << " -> " << qPrintable(MaskPasswords(text));
      EXPECT_FALSE(MaskPasswords(text).contains("Jw4"))
          << qPrintable(text) << " -> " << qPrintable(MaskPasswords(text));
    }
  }
}

}  // namespace
}  // namespace dataaccess
