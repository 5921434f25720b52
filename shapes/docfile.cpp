#include "docfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "atomicfile.h"
#include "filenames.h"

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

Q_NEVER_INLINE QString DecodeCp1252(QByteArrayView bytes) {
  QString text;
  DecodeDocumentBytes(bytes, false, &text);
  return text;
}

// A file's name in messages.
QString NativePath(const QString& path) { return DisplayFileName(QDir::toNativeSeparators(path)); }

// Why a document file is not read: its size.
QString TooLargeMessage(const QString& native) {
  return QStringLiteral("The document \"%1\" is larger than %2 MiB and is not read.")
      .arg(native)
      .arg(kMaxDocumentFileSize / (1024 * 1024));
}

void SetError(QString* error, const QString& message) {
  if (error) *error = message;
}

void SaveFailed(QString* error, const QString& path, const QString& reason) {
  SetError(error, QStringLiteral("Cannot save the document \"%1\": %2.").arg(NativePath(path), reason));
}

// Replaces the file at path with bytes only when they are all written.
bool WriteDocumentBytes(const QString& path, const QByteArray& bytes, QString* error) {
  QString reason;
  if (WriteFileAtomically(path, bytes, &reason)) return true;
  SaveFailed(error, path, reason);
  return false;
}

int HexDigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

}  // namespace

namespace {

// Turns the bytes of a document into text piece by piece, so a file is decoded as it is read
// and its bytes are never held whole beside the text.
class TDocumentDecoder {
 public:
  // Decodes the next piece; the first piece must hold the byte-order mark when there is one.
  void Add(QByteArrayView bytes) {
    if (!fStarted) {
      fStarted = true;
      const Mark* m = FindMark(bytes);
      if (m) {
        fDecoder = QStringDecoder(m->encoding, QStringConverter::Flag::ConvertInitialBom);
        fUtf16 = m->encoding != QStringConverter::Utf8;
        bytes = bytes.sliced(m->bom.size());
      }
    }
    if (!fDecoder.isValid()) {
      fText.append(DecodeCp1252(bytes));
      return;
    }
    const qsizetype need = fDecoder.requiredSpace(bytes.size());
    const qsizetype used = fText.size();
    fText.resize(used + need);
    QChar* end = fDecoder.appendToBuffer(fText.data() + used, bytes);
    fText.truncate(end - fText.constData());
  }
  QString Take() {
    if (fUtf16) ReplaceLoneSurrogates();
    fText.squeeze();
    return std::move(fText);
  }
  void Reserve(qsizetype chars) { fText.reserve(chars); }

 private:
  struct Mark {
    QByteArrayView bom;
    QStringConverter::Encoding encoding;
  };
  static const Mark* FindMark(QByteArrayView bytes) {
    static const Mark marks[] = {
        {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
        {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
        {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
    };
    for (const Mark& m : marks)
      if (bytes.startsWith(m.bom)) return &m;
    return nullptr;
  }

  // UTF-16 carries a surrogate without its partner through unchanged, and no UTF-8 file can
  // hold one: the text would read differently after its first save. It becomes the
  // replacement character, as UTF-8 decoding gives for a broken sequence.
  void ReplaceLoneSurrogates() {
    const qsizetype n = fText.size();
    const QChar* text = fText.constData();
    qsizetype i = 0;
    while (i < n && !text[i].isSurrogate()) ++i;
    if (i == n) return;
    QChar* data = fText.data();
    for (; i < n; ++i) {
      if (!data[i].isSurrogate()) continue;
      if (data[i].isHighSurrogate() && i + 1 < n && data[i + 1].isLowSurrogate())
        ++i;
      else
        data[i] = QChar::ReplacementCharacter;
    }
  }

  bool fStarted = false;
  bool fUtf16 = false;
  QStringDecoder fDecoder;
  QString fText;
};

}  // namespace

QString DecodeDocumentText(QByteArrayView bytes) {
  TDocumentDecoder decoder;
  decoder.Add(bytes);
  return decoder.Take();
}

namespace {
// Calls line(view) for every line of text: CR, LF and CR LF each end one.
template <class Line>
void ForEachDocumentLine(QStringView text, Line line) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n') continue;
    line(text.sliced(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) line(text.sliced(start));
}
}  // namespace

QStringList SplitDocumentLines(QStringView text) {
  QStringList lines;
  ForEachDocumentLine(text, [&lines](QStringView line) { lines.append(line.toString()); });
  return lines;
}

std::vector<QStringView> DocumentLineViews(QStringView text) {
  std::vector<QStringView> lines;
  ForEachDocumentLine(text, [&lines](QStringView line) { lines.push_back(line); });
  return lines;
}

QStringList ReadDocumentLines(const QByteArray& bytes) {
  return SplitDocumentLines(DecodeDocumentText(bytes));
}

namespace {

// Reads a document file piece by piece: reserve is told the file's size first, then add gets
// the bytes in order, the first piece holding at least three bytes when the file has them (a
// byte-order mark is never split).
bool ReadDocumentPieces(const QString& path, const std::function<void(qint64)>& reserve,
                        const std::function<void(QByteArrayView)>& add, QString* error) {
  TDocumentFileReader file;
  if (!file.Open(path, error)) return false;
  reserve(file.Size());
  QByteArray chunk;
  for (bool first = true;; first = false) {
    chunk.clear();
    qsizetype n = file.Read(&chunk, 1024 * 1024, error);
    // A short first read could split the byte-order mark; read on before deciding.
    while (first && n > 0 && chunk.size() < 3) {
      const qsizetype more = file.Read(&chunk, 3 - chunk.size(), error);
      if (more < 0) return false;
      if (more == 0) break;
    }
    if (n < 0) return false;
    if (n == 0) break;
    add(chunk);
  }
  return true;
}

}  // namespace

TDocumentFileReader::~TDocumentFileReader() {
  if (fFd >= 0) ::close(fFd);
}

bool TDocumentFileReader::Open(const QString& path, QString* error) {
  fNative = NativePath(path);
  auto fail = [&](const QString& why) {
    SetError(error, QStringLiteral("Cannot open the document \"%1\": %2.").arg(fNative, why));
    return false;
  };
  // Opened without blocking: a FIFO with no writer, or a device, must not hang the program
  // before we can see that it is no document.
  const QByteArray encoded = EncodeFileName(path);
  fFd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fFd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
  struct stat st {};
  if (::fstat(fFd, &st) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
  if (S_ISDIR(st.st_mode)) return fail(QStringLiteral("it is a folder"));
  if (!S_ISREG(st.st_mode)) return fail(QStringLiteral("it is not a regular file"));
  fSize = st.st_size;
  if (fSize > kMaxDocumentFileSize) {
    SetError(error, TooLargeMessage(fNative));
    return false;
  }
  return true;
}

qsizetype TDocumentFileReader::Read(QByteArray* buf, qsizetype max, QString* error) {
  if (fFd < 0 || max <= 0) return 0;
  const qsizetype used = buf->size();
  buf->resize(used + max);
  for (;;) {
    const ssize_t n = ::read(fFd, buf->data() + used, static_cast<size_t>(max));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int why = errno;
      buf->truncate(used);
      SetError(error, QStringLiteral("Cannot read the document \"%1\": %2.")
                          .arg(fNative, QString::fromLocal8Bit(std::strerror(why))));
      return -1;
    }
    buf->truncate(used + n);
    fTotal += n;
    if (fTotal > kMaxDocumentFileSize) {
      SetError(error, TooLargeMessage(fNative));
      return -1;
    }
    return n;
  }
}

bool ReadDocumentText(const QString& path, QString* text, QString* error) {
  if (text) text->clear();
  TDocumentDecoder decoder;
  if (!ReadDocumentPieces(
          path, [&](qint64 size) { decoder.Reserve(static_cast<qsizetype>(size) + 1); },
          [&](QByteArrayView piece) { decoder.Add(piece); }, error))
    return false;
  if (text) *text = decoder.Take();
  return true;
}

bool ReadDocumentContent(const QString& path, TDocumentContent* content, QString* error) {
  *content = TDocumentContent();
  TDocumentDecoder decoder;
  enum { kUnknown, kBytes, kUtf16 } kind = kUnknown;
  qint64 size = 0;
  const bool ok = ReadDocumentPieces(
      path, [&](qint64 n) { size = n; },
      [&](QByteArrayView piece) {
        if (kind == kUnknown) {
          // Only UTF-16 is decoded whole; UTF-8 and Windows-1252 stay bytes, which take half
          // the memory of the text.
          if (piece.startsWith("\xFF\xFE") || piece.startsWith("\xFE\xFF")) {
            kind = kUtf16;
            decoder.Reserve(static_cast<qsizetype>(size / 2) + 1);
          } else {
            kind = kBytes;
            content->Utf8 = piece.startsWith(kUtf8ByteOrderMark);
            if (content->Utf8) piece = piece.sliced(kUtf8ByteOrderMark.size());
            content->Bytes.reserve(static_cast<qsizetype>(size));
          }
        }
        if (kind == kUtf16)
          decoder.Add(piece);
        else
          content->Bytes.append(piece);
      },
      error);
  if (!ok) {
    *content = TDocumentContent();
    return false;
  }
  if (kind == kUtf16) content->Text = decoder.Take();
  return true;
}

void DecodeDocumentBytes(QByteArrayView bytes, bool utf8, QString* out) {
  if (!utf8) {
    out->resize(bytes.size());
    QChar* d = out->data();
    for (char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      *d++ = QChar(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return;
  }
  // Stateless: a line is decoded as it would be within the whole text, since a line break
  // never falls inside a well-formed sequence.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  out->resize(decoder.requiredSpace(bytes.size()));
  QChar* end = decoder.appendToBuffer(out->data(), bytes);
  out->truncate(end - out->constData());
}



bool ReadDocumentFile(const QString& path, QStringList* lines, QString* error) {
  if (lines) lines->clear();
  QString text;
  if (!ReadDocumentText(path, &text, error)) return false;
  if (lines) *lines = SplitDocumentLines(text);
  return true;
}

bool WriteDocumentFile(const QString& path, const QStringList& lines, QString* error) {
  // Encoded straight into one buffer sized for the whole document, not line by line.
  qsizetype chars = 3;
  for (const QString& line : lines) chars += line.size() + 2;
  QByteArray bytes;
  bytes.reserve(chars + chars / 8);
  bytes.append("\xEF\xBB\xBF", 3);
  // Stateless: each line is encoded on its own, as toUtf8() would.
  QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  for (const QString& line : lines) {
    const qsizetype used = bytes.size();
    const qsizetype need = used + encoder.requiredSpace(line.size()) + 2;
    if (need > bytes.capacity()) bytes.reserve(std::max(need, 2 * bytes.capacity()));
    bytes.resize(need);
    char* end = encoder.appendToBuffer(bytes.data() + used, line);
    *end++ = '\r';
    *end++ = '\n';
    bytes.truncate(end - bytes.constData());
  }
  return WriteDocumentBytes(path, bytes, error);
}

bool WriteDocumentStream(const QString& path, const std::function<void(QIODevice&)>& write, QString* error) {
  QString reason;
  const bool written = WriteFileAtomically(
      path,
      [&write](QIODevice& out, QString*) {
        write(out);
        return true;
      },
      &reason);
  if (!written) SaveFailed(error, path, reason);
  return written;
}

bool WriteDocumentText(const QString& path, const QString& text, QString* error) {
  QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QByteArray bytes(3 + encoder.requiredSpace(text.size()), Qt::Uninitialized);
  std::memcpy(bytes.data(), "\xEF\xBB\xBF", 3);
  char* end = encoder.appendToBuffer(bytes.data() + 3, text);
  bytes.truncate(end - bytes.constData());
  return WriteDocumentBytes(path, bytes, error);
}

namespace {

// One deflate state per thread, reset between blocks. Setting one up allocates and clears
// about 270 KB, which costs more than packing a small picture; a reset state packs exactly as
// a new one would.
class TDeflater {
 public:
  ~TDeflater() {
    if (fReady) deflateEnd(&fStream);
  }
  z_stream* Fresh() {
    if (fReady) {
      if (deflateReset(&fStream) == Z_OK) return &fStream;
      deflateEnd(&fStream);
      fReady = false;
    }
    fStream = z_stream{};
    const int rc = deflateInit(&fStream, Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) throw std::runtime_error("Cannot compress the object's data: " + std::string(zError(rc)));
    fReady = true;
    return &fStream;
  }

 private:
  z_stream fStream{};
  bool fReady = false;
};

}  // namespace

QStringList EncodeDataBlock(const QByteArray& raw) {
  thread_local TDeflater deflater;
  z_stream* zs = deflater.Fresh();
  uLong outLeft = deflateBound(zs, static_cast<uLong>(raw.size()));
  QByteArray packed(static_cast<qsizetype>(outLeft), Qt::Uninitialized);
  uLong inLeft = static_cast<uLong>(raw.size());
  zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
  zs->avail_in = 0;
  zs->next_out = reinterpret_cast<Bytef*>(packed.data());
  zs->avail_out = 0;
  // zlib counts in 32-bit units: hand it the input and the room in slices, as compress2 does.
  constexpr uLong kSlice = UINT_MAX;
  int rc = Z_OK;
  do {
    if (zs->avail_out == 0) {
      zs->avail_out = static_cast<uInt>(std::min(outLeft, kSlice));
      outLeft -= zs->avail_out;
    }
    if (zs->avail_in == 0) {
      zs->avail_in = static_cast<uInt>(std::min(inLeft, kSlice));
      inLeft -= zs->avail_in;
    }
    rc = deflate(zs, inLeft ? Z_NO_FLUSH : Z_FINISH);
  } while (rc == Z_OK);
  if (rc != Z_STREAM_END)
    throw std::runtime_error("Cannot compress the object's data: " + std::string(zError(rc)));
  packed.truncate(static_cast<qsizetype>(zs->total_out));

  // Two spaces, then up to 32 bytes as upper-case hex digits.
  constexpr qsizetype kBytesPerLine = 32;
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  QStringList lines;
  lines.reserve((packed.size() + kBytesPerLine - 1) / kBytesPerLine);
  const auto* bytes = reinterpret_cast<const unsigned char*>(packed.constData());
  for (qsizetype pos = 0; pos < packed.size(); pos += kBytesPerLine) {
    const qsizetype n = std::min(kBytesPerLine, packed.size() - pos);
    QString line(2 + 2 * n, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(line.data());
    *out++ = u' ';
    *out++ = u' ';
    for (qsizetype i = 0; i < n; ++i) {
      *out++ = kHex[bytes[pos + i] >> 4];
      *out++ = kHex[bytes[pos + i] & 0xF];
    }
    lines.append(std::move(line));
  }
  return lines;
}

QByteArray HexLineToBytes(QStringView line) {
  QByteArray bytes;
  bytes.reserve(std::min<qsizetype>(line.size() / 2, kMaxDataBlockLineBytes));
  for (qsizetype i = 2; i + 1 < line.size() && bytes.size() < kMaxDataBlockLineBytes; i += 2) {
    const int hi = HexDigitValue(line.at(i));
    const int lo = HexDigitValue(line.at(i + 1));
    if (hi < 0 || lo < 0) break;
    bytes.append(static_cast<char>(hi * 16 + lo));
  }
  return bytes;
}

bool InflateDataBlock(const QByteArray& compressed, QByteArray* out, qint64 limit, bool* overLimit) {
  if (out) out->clear();
  if (overLimit) *overLimit = false;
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
    if (result.size() + produced > limit) {
      if (overLimit) *overLimit = true;
      break;
    }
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
