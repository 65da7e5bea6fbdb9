// Connect strings may hold passwords; every message that quotes one goes through this. Pure
// functions of their arguments: any thread may call them.
#ifndef VANTREL_DATAACCESS_CONNECT_STRING_MASK_H_
#define VANTREL_DATAACCESS_CONNECT_STRING_MASK_H_

#include <QString>
#include <QStringList>

#include "dataaccess/dataaccess_export.h"

namespace dataaccess {

// `text` (a connect string, or a message quoting one) with every password-like value replaced
// by "***", in whatever form it is written:
//   - a text that is an ODBC connection string (IsOdbcConnectString) is read as the driver
//     manager reads it: a password attribute's value, braced or running to the next ';' with
//     quotes and blanks in it, is hidden whole;
//   - the password of a URI's user info ("scheme://user:SECRET@host"): in a text that is one URI,
//     from the user's ':' to its last '@', and each password parameter of its query up to the
//     next '&' (quotes, blanks and '#' included, as libpq reads it); in a message quoting one, to
//     the last '@' that no quote follows, before the next URI or, once such an '@' and then a '/'
//     have gone by, before a blank or quote after which no such '@' comes before the next quote.
//     libpq takes everything up to the first '@' before a '/' ('?', '#', quotes and blanks
//     included), QUrl up to the last '@' before a '/', '?' or '#', and a password typed without
//     escapes may hold
//     '@' or '/': the masked span holds each of these readings whole;
//   - the value of any keyword whose name holds "password" or "pwd" (password, sslpassword, PWD,
//     a URI's ?password=): quoted ('…', "…"), braced ({…}), escaped (hunter2\ secret), or running
//     on until the next "keyword=", a ';' that ends the text, or a quote followed by a blank, by
//     punctuation and a blank, or by the end (one closing quoted text around it), so that a value
//     with a space, '#', '&', ';' or a quote inside a word is hidden whole.
// Text without such a value comes back unchanged.
DATAACCESS_EXPORT QString MaskPasswords(const QString& text);

// Pieces shorter than this are left out of PasswordPieces: one or two characters cannot be told
// from ordinary text ("a", "db", "54"), and replacing each of their occurrences would leave no
// message readable, while what they give away is at most two characters' worth of guessing.
inline constexpr qsizetype kShortestPasswordPiece = 3;

// Every password of `connect_string` (as MaskPasswords finds them) and `typed_password`, each
// as written, without its quotes, braces and escapes, and percent-decoded, together with the
// pieces of each form split at the characters that end a part of a URI, a keyword string or an
// ODBC string (blanks, @ / : ? # & ; = { } quotes, '%' and '\'): a client library that misreads
// a password quotes such a piece as a host, user or port. Only pieces of at least
// kShortestPasswordPiece characters, longest first.
DATAACCESS_EXPORT QStringList PasswordPieces(const QString& connect_string,
                                             const QString& typed_password = {});

// `text` with every occurrence of each of `pieces` (in the order given, ignoring letter case)
// replaced by "***". The data-access library passes every message of a failed open or read
// through this, with the pieces of that connection's passwords, before it leaves the library.
DATAACCESS_EXPORT QString ScrubPasswordPieces(QString text, const QStringList& pieces);

}  // namespace dataaccess

#endif  // VANTREL_DATAACCESS_CONNECT_STRING_MASK_H_
