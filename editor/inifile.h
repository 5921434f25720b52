// A small INI file kept in memory: read once, edited, written back as a whole.
//
// Why not QSettings: it sorts keys on writing, quotes and escapes values its own way, turns
// "a, b" into lists and knows neither "$1F" nor case-insensitive names. The settings file
// is meant to be read and edited by people, with its sections and keys in a fixed order and
// numbers in decimal, "0x" or "$" form, and lines of other programs' or users' left alone.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// An integer in decimal, or hexadecimal after "0x" or "$", with an optional sign; blanks
// around it are allowed. Anything else, or a value outside 32 bits, gives nothing. Hexadecimal
// takes up to eight digits and wraps like a 32-bit colour ($FF000000 is negative).
std::optional<int32_t> ParseIniInteger(QByteArrayView text);

class TIniFile {
 public:
  // Files larger than this are not settings: only their first part is read, and writing
  // starts them afresh.
  static constexpr qint64 MaxFileSize = 1 << 20;

  explicit TIniFile(const QString& path);
  QString FileName() const { return fPath; }

  // Whether the file (its first MaxFileSize bytes) was read in whole.
  bool WasReadWhole() const { return fWhole; }

  // The value of the first key of that name in the first section of that name, both
  // compared without regard to case; nothing when either is missing.
  std::optional<QString> ReadValue(const QString& section, const QString& key) const;
  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  int32_t ReadInteger(const QString& section, const QString& key, int32_t def) const;
  bool ReadBool(const QString& section, const QString& key, bool def) const;

  // Replaces the key's line in place, or adds it at the end of its section (adding the
  // section at the end of the file when needed). Other lines stay as they were.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int32_t value);
  void WriteBool(const QString& section, const QString& key, bool value);

  // Writes every line to the file atomically; on failure the old file is left as it was
  // and *reason says why. A file that is not a regular file, or that may not be written, is
  // refused and left as it is.
  bool UpdateFile(QString* reason) const;

 private:
  // Index of the line of the section's header, or -1.
  int FindSection(const QByteArray& section) const;
  // Index of the key's line inside the section starting at header `sectionLine`, or -1.
  int FindKey(int sectionLine, const QByteArray& key) const;
  // One past the section's last line that is not blank.
  int SectionEnd(int sectionLine) const;

  QString fPath;
  QList<QByteArray> fLines;  // as in the file, without line endings
  bool fWhole = true;
  bool fByteOrderMark = false;  // the file began with a UTF-8 byte-order mark
};
