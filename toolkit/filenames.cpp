#include "filenames.h"

#include <unistd.h>

#include <QDir>
#include <climits>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // byte b >= 0x80 is kept as U+DC00 + b

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of s (1 to 4), or 0 when its
// first byte does not begin one: overlong forms, encoded surrogates and values beyond
// U+10FFFF are not well-formed.
int SequenceLength(const unsigned char* s, qsizetype left, char32_t* code) {
  const unsigned char b = s[0];
  if (b < 0x80) {
    *code = b;
    return 1;
  }
  int n = 0;
  char32_t c = 0, min = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, c = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, c = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, c = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (left < n) return 0;
  for (int i = 1; i < n; ++i) {
    if (!IsContinuation(s[i])) return 0;
    c = (c << 6) | (s[i] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *code = c;
  return n;
}

bool IsEscapedByte(char16_t u) { return u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF; }

}  // namespace

QString DecodeFileName(QByteArrayView bytes) {
  QString name;
  name.reserve(bytes.size());
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype size = bytes.size();
  for (qsizetype i = 0; i < size;) {
    char32_t code = 0;
    const int n = SequenceLength(s + i, size - i, &code);
    if (n == 0) {
      name.append(QChar(char16_t(kEscapeBase + s[i])));
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      const char16_t pair[2] = {QChar::highSurrogate(code), QChar::lowSurrogate(code)};
      name.append(reinterpret_cast<const QChar*>(pair), 2);
    } else {
      name.append(QChar(char16_t(code)));
    }
    i += n;
  }
  return name;
}

QByteArray EncodeFileName(QStringView name) {
  QByteArray bytes;
  bytes.reserve(name.size() + name.size() / 2);
  qsizetype start = 0;  // the run of ordinary text not yet encoded
  const auto flush = [&](qsizetype end) {
    if (end > start) bytes.append(name.sliced(start, end - start).toUtf8());
  };
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t u = name[i].unicode();
    const bool paired = i > 0 && QChar::isHighSurrogate(name[i - 1].unicode());
    if (!IsEscapedByte(u) || paired) continue;
    flush(i);
    bytes.append(char(u - kEscapeBase));
    start = i + 1;
  }
  flush(name.size());
  return bytes;
}

QString DisplayFileName(QStringView name) {
  QString shown = name.toString();
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const bool paired = i > 0 && QChar::isHighSurrogate(shown[i - 1].unicode());
    if (IsEscapedByte(shown[i].unicode()) && !paired) shown[i] = QChar::ReplacementCharacter;
  }
  return shown;
}

QString FileNameFromArgument(QByteArrayView argument) {
  QByteArray path = argument.toByteArray();
  if (!path.startsWith('/')) {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) path = QByteArray(cwd) + '/' + path;
  }
  // Cleaning works on the decoded text, so the escaped bytes pass through unchanged.
  return QDir::cleanPath(DecodeFileName(path));
}
