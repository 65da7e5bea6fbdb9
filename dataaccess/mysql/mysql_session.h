// Opening a read-only session on a MySQL or MariaDB server with the MariaDB client library.
//
// A connect string is a URI: "mysql://USER:PASSWORD@HOST:PORT/DATABASE?OPTIONS" ("mariadb://" is
// the same). Every part may be left out; what is left out comes from the [client] groups of the
// MySQL option files (~/.my.cnf ...), so that no password need be written in the connect string.
// Percent-escapes are decoded. OPTIONS, joined with '&':
//   socket=PATH          the server's Unix socket instead of TCP
//   option-file=PATH     read this option file instead of the default ones
//   option-group=NAME    read this group of the option files besides [client]
//   connect-timeout=S    give up connecting after S seconds (default 5)
#ifndef VANTREL_DATAACCESS_MYSQL_MYSQL_SESSION_H_
#define VANTREL_DATAACCESS_MYSQL_MYSQL_SESSION_H_

#include <mysql.h>

#include <QString>
#include <memory>

#include "dataaccess/drivers/driver.h"
#include "dataaccess/mysql/mysql_export.h"

namespace dataaccess {

struct MysqlDeleter {
  void operator()(MYSQL* mysql) const { mysql_close(mysql); }
};
using MysqlConnection = std::unique_ptr<MYSQL, MysqlDeleter>;

// Connects as `request` says (`request.name`, when given and not the connect string itself,
// names the database instead of the URI's path), in utf8mb4, and makes every transaction of the
// session read-only. Connecting, including the server's greeting and the login, gives up after
// the connect timeout. The session must name a database. `request.password` is the password for
// this session only when the URI holds none. When the server denies access and no password was
// sent (none in the URI nor the option files), the installed prompter is asked as
// dataaccess/server/password_prompt.h says.
//
// Throws component::Error: kUnknownConnectString (not a URI of this form), kLoginFailed,
// kPromptCancelled, kUnknownDatabase, kNoDatabaseGiven, kConnectTimeout, kConnectFailed.
// Descriptions never hold a password.
// `database_name`, when given, receives the database the session is open on.
// With `writable` the session is not made read-only: only for a scratch database the user gave
// to write in (dataaccess/scratch_server.h).
MYSQL_ENGINE_EXPORT MysqlConnection OpenMysqlSession(const ConnectRequest& request,
                                                     QString* database_name = nullptr,
                                                     bool writable = false);

// The connect string that reopens `database`: the request's own when its path names that
// database, otherwise the same URI with the path replaced. Holds a password only when the
// request's connect string held one.
MYSQL_ENGINE_EXPORT QString MysqlReopenString(const ConnectRequest& request,
                                              const QString& database);

}  // namespace dataaccess

#endif  // VANTREL_DATAACCESS_MYSQL_MYSQL_SESSION_H_
