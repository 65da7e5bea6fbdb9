#include "dataaccess/connect_string_mask.h"

#include <QRegularExpression>

namespace dataaccess {
namespace {

// The user info's password of every "scheme://user:password@host" in `text`.
QString MaskUriPasswords(QString text) {
  static const QRegularExpression scheme(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://"));
  qsizetype from = 0;
  for (QRegularExpressionMatch match = scheme.match(text, from); match.hasMatch();
       match = scheme.match(text, from)) {
    const qsizetype start = match.capturedEnd();
    // The authority runs to the query, the fragment or white space; its user info to the last
    // '@' in it, since a password typed without escapes may hold '@', ':' or '/'.
    qsizetype end = start;
    while (end < text.size() && !QStringLiteral("?# \t\r\n'\"").contains(text.at(end))) ++end;
    const qsizetype at = text.lastIndexOf(u'@', end - 1);
    if (at >= start) {
      const qsizetype colon = text.indexOf(u':', start);
      if (colon >= 0 && colon < at) {
        text.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
        end = colon + 4;
      }
    }
    from = std::max(end, start);
  }
  return text;
}

}  // namespace

QString MaskPasswords(const QString& text) {
  // A keyword whose name holds "password" or "pwd", then its value: quoted or braced, followed
  // by whatever runs on up to the next keyword, a ';', '&' or '#', a quote, or the end. An escape
  // takes any character, a line break too, and a backslash that ends the text stands for itself:
  // were either left unmatched, the whole value would be left unmasked.
  static const QRegularExpression keyword(
      QStringLiteral("(\\b[A-Za-z_]*(?:password|pwd)[A-Za-z_]*\\s*=\\s*)"
                     "(?:\\{(?:[^}]|\\}\\})*\\}|'(?:[^'\\\\]|\\\\.)*'|\"(?:[^\"\\\\]|\\\\.)*\")*"
                     "(?:\\\\.?|[^;&#'\"\\\\])*?"
                     "(?=[\\s;&]+[A-Za-z_][A-Za-z0-9_.-]*\\s*=|[;&#'\"]|$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  QString masked = MaskUriPasswords(text);
  masked.replace(keyword, QStringLiteral("\\1***"));
  // A hidden value may have held what ended a URI's authority early (a '?', '#' or space), so
  // that the authority now runs on to a later '@': URIs are masked once more, and masking the
  // result again changes nothing.
  return MaskUriPasswords(masked);
}

}  // namespace dataaccess
