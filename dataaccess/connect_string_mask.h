// Connect strings may hold passwords; every message that quotes one goes through this. A pure
// function of its text: any thread may call it.
#ifndef VANTREL_DATAACCESS_CONNECT_STRING_MASK_H_
#define VANTREL_DATAACCESS_CONNECT_STRING_MASK_H_

#include <QString>

namespace dataaccess {

// `text` (a connect string, or a message quoting one) with every password-like value replaced
// by "***", in whatever form it is written:
//   - the password of a URI's user info ("scheme://user:SECRET@host"), up to the last '@' of the
//     authority, so that an unescaped '@', ':' or '/' in it is hidden too;
//   - the value of any keyword whose name holds "password" or "pwd" (password, sslpassword, PWD,
//     a URI's ?password=): quoted ('…', "…"), braced ({…}), escaped (hunter2\ secret), or running
//     on until the next "keyword=" or ';', so that a value with a space is hidden whole.
// Text without such a value comes back unchanged.
QString MaskPasswords(const QString& text);

}  // namespace dataaccess

#endif  // VANTREL_DATAACCESS_CONNECT_STRING_MASK_H_
