#include "inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "atomicfile.h"
#include "filenames.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Up to limit bytes of the file at path; nothing when it is not a regular file. It is opened
// without blocking and checked once open, so a pipe or a device in its place is never waited on.
QByteArray ReadRegularFile(const QString& path, qint64 limit) {
  const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return QByteArray();
  QByteArray data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    data.resize(limit);
    qint64 used = 0;
    while (used < limit) {
      const ssize_t n = ::read(fd, data.data() + used, static_cast<size_t>(limit - used));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      used += n;
    }
    data.truncate(used);
  }
  ::close(fd);
  return data;
}

bool SameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool IsSectionHeader(const QByteArray& trimmed) { return trimmed.startsWith('[') && trimmed.contains(']'); }

QByteArray SectionName(const QByteArray& trimmed) {
  return trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed();
}

// A "key=value" line; comment lines start with ';'.
bool SplitKeyLine(const QByteArray& line, QByteArray* key, QByteArray* value) {
  const QByteArray trimmed = line.trimmed();
  if (trimmed.startsWith(';') || IsSectionHeader(trimmed)) return false;
  const qsizetype eq = trimmed.indexOf('=');
  if (eq < 0) return false;
  *key = trimmed.left(eq).trimmed();
  if (value) {
    QByteArray v = trimmed.mid(eq + 1).trimmed();
    // A value in matching quotes stands without them, as people sometimes write names.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.mid(1, v.size() - 2);
    *value = v;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Line breaks or other control characters in a value would break the file's structure.
QByteArray CleanValue(const QString& value) {
  QByteArray bytes = value.toUtf8();
  for (char& c : bytes)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return bytes;
}

}  // namespace

std::optional<int32_t> ParseIniInteger(QByteArrayView text) {
  QByteArrayView t = text.trimmed();
  bool negative = false;
  if (!t.isEmpty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t = t.sliced(1);
  }
  if (t.isEmpty()) return std::nullopt;
  if (t.startsWith('$') || t.startsWith("0x") || t.startsWith("0X")) {
    const QByteArrayView digits = t.sliced(t.front() == '$' ? 1 : 2);
    if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    if (negative) v = 0u - v;
    return static_cast<int32_t>(v);
  }
  int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(v);
}

TIniFile::TIniFile(const QString& path) : fPath(path) {
  QByteArray data = ReadRegularFile(path, MaxFileSize + 1);
  // Editors on some systems begin a UTF-8 file with a byte-order mark; the first section's
  // header comes after it. The mark is written back as it was found.
  if (data.startsWith(kByteOrderMark)) {
    fByteOrderMark = true;
    data.remove(0, 3);
  }
  if (data.size() > MaxFileSize) {
    fWhole = false;
    data.truncate(MaxFileSize);
    // The last line is cut off: it is not read at all rather than read wrong.
    data.truncate(data.lastIndexOf('\n') + 1);
  }
  fLines = data.split('\n');
  if (!fLines.isEmpty() && fLines.back().isEmpty()) fLines.removeLast();
  for (QByteArray& line : fLines)
    if (line.endsWith('\r')) line.chop(1);
}

int TIniFile::FindSection(const QByteArray& section) const {
  for (int i = 0; i < fLines.size(); ++i) {
    const QByteArray trimmed = fLines[i].trimmed();
    if (IsSectionHeader(trimmed) && SameName(SectionName(trimmed), section)) return i;
  }
  return -1;
}

int TIniFile::FindKey(int sectionLine, const QByteArray& key) const {
  for (int i = sectionLine + 1; i < fLines.size(); ++i) {
    if (IsSectionHeader(fLines[i].trimmed())) break;
    QByteArray k;
    if (SplitKeyLine(fLines[i], &k, nullptr) && SameName(k, key)) return i;
  }
  return -1;
}

int TIniFile::SectionEnd(int sectionLine) const {
  int end = sectionLine + 1;
  for (int i = sectionLine + 1; i < fLines.size(); ++i) {
    const QByteArray trimmed = fLines[i].trimmed();
    if (IsSectionHeader(trimmed)) break;
    if (!trimmed.isEmpty()) end = i + 1;
  }
  return end;
}

std::optional<QString> TIniFile::ReadValue(const QString& section, const QString& key) const {
  const int s = FindSection(section.toUtf8());
  if (s < 0) return std::nullopt;
  const int k = FindKey(s, key.toUtf8());
  if (k < 0) return std::nullopt;
  QByteArray name, value;
  SplitKeyLine(fLines[k], &name, &value);
  return QString::fromUtf8(value);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  return ReadValue(section, key).value_or(def);
}

int32_t TIniFile::ReadInteger(const QString& section, const QString& key, int32_t def) const {
  const std::optional<QString> text = ReadValue(section, key);
  if (!text) return def;
  return ParseIniInteger(text->toUtf8()).value_or(def);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  if (!fWhole) {
    // What was read of an oversized file is not worth keeping, and cannot be kept whole.
    fLines.clear();
    fWhole = true;
  }
  const QByteArray sectionName = section.toUtf8();
  const QByteArray line = key.toUtf8() + '=' + CleanValue(value);
  int s = FindSection(sectionName);
  if (s < 0) {
    if (!fLines.isEmpty() && !fLines.back().trimmed().isEmpty()) fLines.append(QByteArray());
    fLines.append('[' + sectionName + ']');
    fLines.append(line);
    return;
  }
  const int k = FindKey(s, key.toUtf8());
  if (k >= 0)
    fLines[k] = line;
  else
    fLines.insert(SectionEnd(s), line);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int32_t value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::UpdateFile(QString* reason) const {
  QByteArray bytes = fByteOrderMark ? QByteArray(kByteOrderMark) : QByteArray();
  for (const QByteArray& line : fLines) bytes += line + '\n';
  return WriteFileAtomically(fPath, bytes, reason);
}
