#include "dataaccess/connect_string_mask.h"

#include <QRegularExpression>
#include <QStringView>
#include <QUrl>
#include <algorithm>

#include "dataaccess/connect_string_forms.h"

namespace dataaccess {
namespace {

const QRegularExpression& Scheme() {
  static const QRegularExpression scheme(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://"));
  return scheme;
}

bool EndsWord(QChar c) { return c.isSpace() || c == u'\'' || c == u'"'; }

// True when the '@' at `at` can end a URI's user info: anything but a quote follows it. A
// client's message quoting "'user'@'host'" has a quote there.
bool EndsUserInfo(const QString& text, qsizetype at) {
  return at + 1 >= text.size() || (text.at(at + 1) != u'\'' && text.at(at + 1) != u'"');
}

// True when the text from `from` up to the next quote (or `end`) holds an '@' that can end user
// info: a raw password's blanks and quotes do not end the URI where such an '@' follows
// ("user:Zq@/?#' 7Kv9 wX3@host").
bool WordHasUserInfoEnd(const QString& text, qsizetype from, qsizetype end) {
  for (qsizetype i = from; i < end && text.at(i) != u'\'' && text.at(i) != u'"'; ++i) {
    if (text.at(i) == u'@' && EndsUserInfo(text, i)) return true;
  }
  return false;
}

// One pass of MaskUriPasswords.
QString MaskUriPasswordsOnce(QString text, QStringList* found) {
  qsizetype from = 0;
  for (QRegularExpressionMatch match = Scheme().match(text, from); match.hasMatch();
       match = Scheme().match(text, from)) {
    const qsizetype start = match.capturedEnd();
    // libpq takes everything up to the first '@' before a '/' as the user info, '?', '#', quotes
    // and blanks included; a password typed without escapes may hold '@' or '/' too. So the
    // password runs from the user's ':' to the last '@' that can end user info before the next
    // URI, which hides whatever either reading takes as the password. Once an '@' and then a
    // '/' have gone by, the path has begun, and a blank or quote ends the URI unless the word it
    // starts holds another such '@': a message quoting a URI goes on with text of its own.
    // A text that is one URI and nothing else (a connect string as typed) has no message
    // around it to keep readable: its password runs to its last '@', whatever a raw password
    // holds ("user:Zq@/?#' 7Kv9@host").
    const bool whole = match.capturedStart() == 0;
    const QRegularExpressionMatch next = Scheme().match(text, start);
    qsizetype end = whole || !next.hasMatch() ? text.size() : next.capturedStart();
    qsizetype at = -1;
    bool in_path = false;
    for (qsizetype i = start; i < end; ++i) {
      const QChar c = text.at(i);
      if (c == u'@' && (whole || EndsUserInfo(text, i))) at = i;
      in_path |= c == u'/' && at >= 0 && !whole;
      if (in_path && EndsWord(c) && !WordHasUserInfoEnd(text, i + 1, end)) end = i;
    }
    from = end;
    if (at < 0) continue;
    const qsizetype colon = text.indexOf(u':', start);
    if (colon < 0 || colon > at) continue;
    found->append(text.mid(colon + 1, at - colon - 1));
    text.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
    from = colon + 4;
  }
  return text;
}

// The user info's password of every "scheme://user:password@host" in `text`, each appended to
// `found` as written. A '/' hidden in one pass may have started the path early, so that a pass
// over the result can reach a later '@': passes repeat until one changes nothing, which ends,
// since each pass after the first that changes anything removes an '@'.
QString MaskUriPasswords(QString text, QStringList* found) {
  for (QString once = MaskUriPasswordsOnce(text, found); once != text;
       once = MaskUriPasswordsOnce(text, found)) {
    text = once;
  }
  return text;
}

bool IsPasswordKeyword(QStringView keyword) {
  return keyword.contains(u"pwd", Qt::CaseInsensitive) ||
         keyword.contains(u"password", Qt::CaseInsensitive);
}

// An ODBC connection string ("ODBC;DSN=x;UID=u;PWD=…") read as the driver manager reads it:
// attributes separated by ';', a value either braced ({…}, '}}' standing for '}') or running to
// the next ';', quotes and blanks included. Each password value is hidden whole.
QString MaskOdbcString(const QString& text, QStringList* found) {
  QString masked;
  qsizetype i = 0;
  if (text.trimmed().startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive)) {
    i = text.indexOf(u';') + 1;
    masked = text.left(i);
  }
  while (i < text.size()) {
    const qsizetype equals = text.indexOf(u'=', i);
    const qsizetype semicolon = text.indexOf(u';', i);
    if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {  // no value: copied as it is
      const qsizetype end = semicolon < 0 ? text.size() : semicolon + 1;
      masked += QStringView(text).mid(i, end - i);
      i = end;
      continue;
    }
    const QStringView keyword = QStringView(text).mid(i, equals - i);
    qsizetype end = equals + 1;
    while (end < text.size() && text.at(end).isSpace()) ++end;
    if (end < text.size() && text.at(end) == u'{') {
      for (++end; end < text.size(); ++end) {
        if (text.at(end) != u'}') continue;
        if (end + 1 < text.size() && text.at(end + 1) == u'}') {
          ++end;
          continue;
        }
        ++end;
        break;
      }
    } else if (end < text.size() && (text.at(end) == u'\'' || text.at(end) == u'"') &&
               IsPasswordKeyword(keyword.trimmed())) {
      // Quoted as a keyword string quotes (a password copied from one): hidden up to its
      // closing quote at least, whichever reading applies.
      const QChar quote = text.at(end);
      for (++end; end < text.size(); ++end) {
        if (text.at(end) == u'\\') {
          ++end;
        } else if (text.at(end) == quote) {
          ++end;
          break;
        }
      }
      end = std::min(end, text.size());
    }
    const auto next_semicolon = [&text](qsizetype from) {
      const qsizetype at = text.indexOf(u';', from);
      return at < 0 ? text.size() : at;
    };
    qsizetype value_end = next_semicolon(end);
    const bool password = IsPasswordKeyword(keyword.trimmed());
    // A password typed with a ';' in it and no braces: the driver manager reads a part after
    // the ';' that is no "keyword=" as an attribute of its own, the user meant it as part of
    // the password. Either reading is hidden.
    static const QRegularExpression next_attribute(
        QStringLiteral("^;\\s*(?:$|;|[A-Za-z_][A-Za-z0-9_ .-]*=)"));
    while (password && value_end < text.size() &&
           !next_attribute.match(QStringView(text).mid(value_end)).hasMatch()) {
      value_end = next_semicolon(value_end + 1);
    }
    masked += keyword;
    masked += u'=';
    if (password && value_end > equals + 1) {
      found->append(text.mid(equals + 1, value_end - equals - 1));
      masked += QLatin1String("***");
    } else {
      masked += QStringView(text).mid(equals + 1, value_end - equals - 1);
    }
    i = value_end;
    if (i < text.size()) masked += text.at(i++);  // the ';'
  }
  return masked;
}

// A text that is one URI, its user info already masked: each password parameter of its query
// ("?user=a&password=…") hidden up to the next '&' or the end, as libpq reads it, quotes,
// blanks and '#' included.
QString MaskUriQuery(QString text, QStringList* found) {
  const qsizetype query = text.indexOf(u'?');
  if (query < 0) return text;
  for (qsizetype start = query + 1; start < text.size();) {
    qsizetype end = text.indexOf(u'&', start);
    if (end < 0) end = text.size();
    const qsizetype equals = text.indexOf(u'=', start);
    if (equals >= 0 && equals < end &&
        IsPasswordKeyword(QStringView(text).mid(start, equals - start)) && end > equals + 1 &&
        QStringView(text).mid(equals + 1, end - equals - 1) != u"***") {
      found->append(text.mid(equals + 1, end - equals - 1));
      text.replace(equals + 1, end - equals - 1, QStringLiteral("***"));
      end = equals + 4;
    }
    start = end + 1;
  }
  return text;
}

// `text` masked; every value hidden is appended to `found` as written.
QString Mask(const QString& given, QStringList* found) {
  // An ODBC string's passwords are hidden by its own grammar first; whatever else it quotes (a
  // URI, a keyword string in another attribute's value) is masked as any text is.
  const QString text = IsOdbcConnectString(given) ? MaskOdbcString(given, found) : given;
  // A keyword whose name holds "password" or "pwd", then its value: quoted or braced, followed
  // by whatever runs on up to the next "keyword=", a ';' that ends the text or an attribute, a
  // quote that ends quoted text, or the end. libpq and ODBC both read '#', '&', a quote inside a
  // word and a lone ';' as part of a value, so those do not end it. An escape takes any
  // character, a line break too, and a backslash that ends the text stands for itself: were
  // either left unmatched, the whole value would be left unmasked.
  // After a '?' or '&' (a URI's query) an '&' ends the value too, as libpq reads it.
  static const QRegularExpression keyword(
      QStringLiteral("((?:(?<query>(?<=[?&]))|\\b)[A-Za-z_]*(?:password|pwd)[A-Za-z_]*\\s*=\\s*)"
                     "(?:\\{(?:[^}]|\\}\\})*\\}|'(?:[^'\\\\]|\\\\.)*'|\"(?:[^\"\\\\]|\\\\.)*\")*"
                     "(?:\\\\.?|(?(<query>)[^\\\\&]|[^\\\\]))*?"
                     "(?=(?(<query>)&|(?!))|[\\s;]+[A-Za-z_][A-Za-z0-9_.-]*\\s*=|;\\s*(?:;|$)"
                     "|['\"](?:\\s|[:;,)](?:\\s|$)|$)|$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  QString masked = MaskUriPasswords(text, found);
  if (Scheme().match(masked).capturedStart() == 0) masked = MaskUriQuery(masked, found);
  for (const QRegularExpressionMatch& match : keyword.globalMatch(masked)) {
    found->append(match.captured(0).mid(match.capturedLength(1)));
  }
  masked.replace(keyword, QStringLiteral("\\1***"));
  // A hidden keyword value may have held an '@' that ended a URI's user info, so that URIs are
  // masked once more; masking the result again changes nothing.
  return MaskUriPasswords(masked, found);
}

// `text` masked until masking changes nothing more: an ODBC string's grammar and the reading
// of keywords in any text may end a value at different places, and what one pass leaves the
// next hides. Each pass that changes anything turns text that is not "***" into "***", so the
// passes end.
QString MaskFully(const QString& text, QStringList* found) {
  QString masked = Mask(text, found);
  for (QString again = Mask(masked, found); again != masked; again = Mask(masked, found)) {
    masked = again;
  }
  return masked;
}

// The characters that end a part of a URI, a keyword string or an ODBC string, and those that
// quote or escape one: a client library that misreads a password splits it at these.
bool EndsPart(QChar c) { return c.isSpace() || QStringView(u"@/:?#&;={}'\"%\\").contains(c); }

void AddPieces(const QString& password, QStringList* pieces) {
  pieces->append(password);
  QString piece;
  for (qsizetype i = 0; i <= password.size(); ++i) {
    if (i < password.size() && !EndsPart(password.at(i))) {
      piece += password.at(i);
    } else {
      pieces->append(piece);
      piece.clear();
    }
  }
}

}  // namespace

QString MaskPasswords(const QString& text) {
  QStringList found;
  return MaskFully(text, &found);
}

QStringList PasswordPieces(const QString& connect_string, const QString& typed_password) {
  QStringList written;
  MaskFully(connect_string, &written);
  if (!typed_password.isEmpty()) written.append(typed_password);
  QStringList pieces;
  for (const QString& password : written) {
    // As written, without the quotes, braces and escapes of its form, and percent-decoded.
    QString bare = password.trimmed();
    if (bare.size() >= 2 && QStringView(u"'\"{").contains(bare.front())) bare = bare.mid(1);
    if (!bare.isEmpty() && QStringView(u"'\"}").contains(bare.back())) bare.chop(1);
    QString unescaped;
    for (qsizetype i = 0; i < bare.size(); ++i) {
      if (bare.at(i) == u'\\' && i + 1 < bare.size()) ++i;
      unescaped += bare.at(i);
    }
    unescaped.replace(QStringLiteral("}}"), QStringLiteral("}"));
    for (const QString& form :
         {password, bare, unescaped, QUrl::fromPercentEncoding(password.toUtf8()),
          QUrl::fromPercentEncoding(unescaped.toUtf8())}) {
      AddPieces(form, &pieces);
    }
  }
  pieces.removeIf([](const QString& piece) { return piece.size() < kShortestPasswordPiece; });
  pieces.removeDuplicates();
  // The longest first, so that a whole password becomes one "***" rather than several.
  std::sort(pieces.begin(), pieces.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  return pieces;
}

QString ScrubPasswordPieces(QString text, const QStringList& pieces) {
  for (const QString& piece : pieces)
    text.replace(piece, QStringLiteral("***"), Qt::CaseInsensitive);
  return text;
}

}  // namespace dataaccess
