// Writing connect strings from separate values, so that no value can end its field early or add
// a parameter of its own. Every connect string the programs assemble goes through these. Pure
// functions of their arguments: any thread may call them.
//
// No value may hold a NUL: the client libraries read connect strings as C strings. Keys and
// schemes are the caller's own words (letters, digits, '_' and '-'); only values are escaped.
#ifndef VANTREL_DATAACCESS_CONNECT_STRING_BUILDER_H_
#define VANTREL_DATAACCESS_CONNECT_STRING_BUILDER_H_

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include "dataaccess/dataaccess_export.h"

namespace dataaccess {

using ConnectParameters = QList<QPair<QString, QString>>;

// An ODBC attribute value as SQLDriverConnect reads it: braced ("{…}", a '}' inside written
// "}}") when it holds ';', '{', '}', '=', a quote or white space or is empty; otherwise as it
// is. A quote is braced too so that a message quoting the string cannot end the value early.
DATAACCESS_EXPORT QString OdbcValue(const QString& value);

// "ODBC;KEY=VALUE;KEY=VALUE", each value through OdbcValue.
DATAACCESS_EXPORT QString OdbcConnectString(const ConnectParameters& attributes);

// A libpq keyword value: always in single quotes, '\' written "\\" and '\'' written "\'".
DATAACCESS_EXPORT QString LibpqValue(const QString& value);

// "key='value' key='value'", each value through LibpqValue.
DATAACCESS_EXPORT QString LibpqKeywordString(const ConnectParameters& parameters);

// The parts of a server URI. An empty user or password is left out; port 0 is no port.
struct UrlConnectParts {
  QString scheme;  // "postgresql", "mysql"
  QString user;
  QString password;
  QString host;  // an IPv6 address is written in brackets
  int port = 0;
  QString database;
  ConnectParameters query;
};

// "scheme://user:password@host:port/database?key=value&…" with the user, password, database
// and query keys and values percent-encoded as UTF-8: every byte but the unreserved letters,
// digits and "-._~" is written %XX, so that '@', ':', '/', '?', '#', '&', '=', '%' and blanks
// stay inside their part. The host is encoded so too, but for characters beyond ASCII, which
// an international host name keeps. libpq and QUrl decode every part back.
DATAACCESS_EXPORT QString UrlConnectString(const UrlConnectParts& parts);

// The bytes a part of a URI stands for, given as QUrl writes it fully encoded
// (`url.password(QUrl::FullyEncoded)`). QUrl's own decoding rewrites what it will not show as
// text: bytes that are not UTF-8 stay "%XX" and a noncharacter (U+FFFF, U+FFFFF, ...) turns into
// U+FFFD, so a password or database name decoded by QUrl can differ from the one written.
DATAACCESS_EXPORT QByteArray UrlPartBytes(const QString& fully_encoded);

// The database a MySQL URI names, as the bytes its path stands for (UrlPartBytes) without the
// leading '/': what the session sends the server and what a fleet check looks for among the
// server's databases. Empty when the URI names none.
DATAACCESS_EXPORT QByteArray MysqlUrlDatabase(const QUrl& url);
// `url` naming `database` instead, written so that MysqlUrlDatabase reads it back as
// database.toUtf8(), whatever characters it holds ('%', '?', '#', spaces, any letter).
DATAACCESS_EXPORT QUrl WithMysqlUrlDatabase(QUrl url, const QString& database);

}  // namespace dataaccess

#endif  // VANTREL_DATAACCESS_CONNECT_STRING_BUILDER_H_
