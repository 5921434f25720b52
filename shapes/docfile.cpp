#include "docfile.h"

#include "atomicfile.h"

#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five codes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own value, as the
// desktop's conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

QString DecodeCp1252(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    *out++ = QChar(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char16_t(b));
  }
  return text;
}

QString DecodeDocumentText(const QByteArray& bytes) {
  struct Mark {
    QByteArrayView bom;
    QStringConverter::Encoding encoding;
  };
  static const Mark marks[] = {
      {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
      {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
      {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
  };
  for (const Mark& m : marks) {
    if (bytes.startsWith(m.bom)) {
      // The mark is cut off here; ConvertInitialBom keeps the decoder from also
      // swallowing a second U+FEFF that is part of the text.
      QStringDecoder decoder(m.encoding, QStringConverter::Flag::ConvertInitialBom);
      return decoder.decode(QByteArrayView(bytes).sliced(m.bom.size()));
    }
  }
  return DecodeCp1252(bytes);
}

QString NativePath(const QString& path) { return QDir::toNativeSeparators(path); }

void SetError(QString* error, const QString& message) {
  if (error) *error = message;
}

int HexDigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

}  // namespace

QStringList ReadDocumentLines(const QByteArray& bytes) {
  const QString text = DecodeDocumentText(bytes);
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n') continue;
    lines.append(text.sliced(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.sliced(start));
  return lines;
}

bool ReadDocumentFile(const QString& path, QStringList* lines, QString* error) {
  if (lines) lines->clear();
  if (QFileInfo(path).isDir()) {
    SetError(error, QStringLiteral("Cannot open the document \"%1\": it is a folder.").arg(NativePath(path)));
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    SetError(
        error,
        QStringLiteral("Cannot open the document \"%1\": %2.").arg(NativePath(path), file.errorString()));
    return false;
  }
  const QString tooLarge = QStringLiteral("The document \"%1\" is larger than %2 MiB and is not read.")
                               .arg(NativePath(path))
                               .arg(kMaxDocumentFileSize / (1024 * 1024));
  if (file.size() > kMaxDocumentFileSize) {
    SetError(error, tooLarge);
    return false;
  }
  // Read in pieces with the limit checked as we go: a device or a file that grows
  // while we read reports no reliable size up front.
  QByteArray bytes;
  constexpr qint64 kChunk = 1024 * 1024;
  for (;;) {
    const QByteArray chunk = file.read(kChunk);
    if (chunk.isEmpty()) break;
    bytes.append(chunk);
    if (bytes.size() > kMaxDocumentFileSize) {
      SetError(error, tooLarge);
      return false;
    }
  }
  if (file.error() != QFileDevice::NoError) {
    SetError(
        error,
        QStringLiteral("Cannot read the document \"%1\": %2.").arg(NativePath(path), file.errorString()));
    return false;
  }
  if (lines) *lines = ReadDocumentLines(bytes);
  return true;
}

bool WriteDocumentFile(const QString& path, const QStringList& lines, QString* error) {
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& line : lines) {
    bytes.append(line.toUtf8());
    bytes.append("\r\n", 2);
  }
  QString reason;
  if (WriteFileAtomically(path, bytes, &reason)) return true;
  SetError(error, QStringLiteral("Cannot save the document \"%1\": %2.").arg(NativePath(path), reason));
  return false;
}

QStringList EncodeDataBlock(const QByteArray& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  QByteArray packed(static_cast<qsizetype>(size), Qt::Uninitialized);
  const int rc = compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                           reinterpret_cast<const Bytef*>(raw.constData()), static_cast<uLong>(raw.size()),
                           Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) throw std::runtime_error("Cannot compress the object's data: " + std::string(zError(rc)));
  packed.truncate(static_cast<qsizetype>(size));

  constexpr qsizetype kBytesPerLine = 32;
  QStringList lines;
  lines.reserve((packed.size() + kBytesPerLine - 1) / kBytesPerLine);
  for (qsizetype pos = 0; pos < packed.size(); pos += kBytesPerLine) {
    const QByteArray hex = packed.mid(pos, kBytesPerLine).toHex().toUpper();
    lines.append(QStringLiteral("  ") + QString::fromLatin1(hex));
  }
  return lines;
}

QByteArray HexLineToBytes(const QString& line) {
  QByteArray bytes;
  for (qsizetype i = 2; i + 1 < line.size() && bytes.size() < kMaxDataBlockLineBytes; i += 2) {
    const int hi = HexDigitValue(line.at(i));
    const int lo = HexDigitValue(line.at(i + 1));
    if (hi < 0 || lo < 0) break;
    bytes.append(static_cast<char>(hi * 16 + lo));
  }
  return bytes;
}

bool InflateDataBlock(const QByteArray& compressed, QByteArray* out, qint64 limit) {
  if (out) out->clear();
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;

  // zlib counts its input in 32-bit units; feed larger inputs in slices.
  constexpr qsizetype kMaxSlice = qsizetype(1) << 30;
  const char* next = compressed.constData();
  qsizetype remaining = compressed.size();
  QByteArray result;
  unsigned char chunk[4096];
  bool ok = false;
  for (;;) {
    if (zs.avail_in == 0 && remaining > 0) {
      const qsizetype slice = std::min(remaining, kMaxSlice);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
      zs.avail_in = static_cast<uInt>(slice);
      next += slice;
      remaining -= slice;
    }
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    // Z_BUF_ERROR here means no progress was possible with a fresh output chunk:
    // the input ran out before the stream's end, i.e. the block is truncated.
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const qsizetype produced = static_cast<qsizetype>(sizeof chunk - zs.avail_out);
    if (result.size() + produced > limit) break;
    result.append(reinterpret_cast<const char*>(chunk), produced);
    if (rc == Z_STREAM_END) {
      ok = true;
      break;
    }
  }
  inflateEnd(&zs);
  if (ok && out) *out = std::move(result);
  return ok;
}
