// Connect strings may hold passwords; every message that quotes one goes through this.
#ifndef VANTREL_DATAACCESS_CONNECT_STRING_MASK_H_
#define VANTREL_DATAACCESS_CONNECT_STRING_MASK_H_

#include <QString>

namespace dataaccess {

// `connect_string` with the password of a URI ("scheme://user:SECRET@host") and the values of
// password keywords ("PWD=SECRET;", "password=SECRET") replaced by "***".
QString MaskPasswords(const QString& connect_string);

}  // namespace dataaccess

#endif  // VANTREL_DATAACCESS_CONNECT_STRING_MASK_H_
