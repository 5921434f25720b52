// Document files and the data block: the one place of the shape library that
// turns bytes on disk into lines of property text and back, and that packs an
// object's binary payload (a picture's bitmap file) into hexadecimal lines.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QIODevice;

// Larger document files are refused rather than read into memory.
inline constexpr qint64 kMaxDocumentFileSize = qint64(256) * 1024 * 1024;
// A data block that inflates beyond this is treated as damaged (a zlib bomb).
inline constexpr qint64 kMaxDataBlockSize = qint64(256) * 1024 * 1024;
// One hexadecimal line of a data block yields at most this many bytes.
inline constexpr int kMaxDataBlockLineBytes = 4096;

// ---- Document files ----

// Splits the bytes of a document file into lines. A byte-order mark selects UTF-8,
// UTF-16 LE or UTF-16 BE (the mark itself is dropped); without one the bytes are
// Windows-1252. CR, LF and CR LF each end a line; a line break at the very end
// does not add an empty line, so empty input gives an empty list.
QStringList ReadDocumentLines(const QByteArray& bytes);
// The two steps of ReadDocumentLines: the bytes as text, and the text as lines.
QString DecodeDocumentText(QByteArrayView bytes);
QStringList SplitDocumentLines(QStringView text);
// The lines of text as views into it, split as SplitDocumentLines splits: no string per line.
std::vector<QStringView> DocumentLineViews(QStringView text);

// Reads a document file as text (decoded as ReadDocumentLines does) in one pass. Only
// regular files are read, and they are opened without blocking, so a FIFO, socket or
// device is refused at once with a message. On failure returns false, leaves *text
// empty and puts an English message naming the file in *error (either may be null).
bool ReadDocumentText(const QString& path, QString* text, QString* error);

// A document file read piece by piece, with the checks and messages of ReadDocumentText: only
// regular files, opened without blocking, no larger than kMaxDocumentFileSize (checked as the
// bytes come too, since a file may grow while it is read).
class TDocumentFileReader {
 public:
  TDocumentFileReader() = default;
  ~TDocumentFileReader();
  TDocumentFileReader(const TDocumentFileReader&) = delete;
  TDocumentFileReader& operator=(const TDocumentFileReader&) = delete;
  // False with the message in *error when the file cannot be read.
  bool Open(const QString& path, QString* error);
  // The size the file had when opened.
  qint64 Size() const { return fSize; }
  // Appends the next bytes, at most max, to *buf. Returns how many: 0 at the end of the file,
  // -1 on failure (the message in *error).
  qsizetype Read(QByteArray* buf, qsizetype max, QString* error);

 private:
  int fFd = -1;
  qint64 fSize = 0;
  qint64 fTotal = 0;
  QString fNative;
};

// A document whose bytes could not all be read, found while it was being read: no object of it
// stays behind, and the message reaches the user as it is.
struct TDocumentReadFailed {
  QString Message;
};

// A document file as the reader takes it: the bytes of a UTF-8 (byte-order mark dropped) or
// Windows-1252 file as they are, decoded a line at a time by DecodeDocumentBytes; a UTF-16 file
// decoded whole into Text.
struct TDocumentContent {
  QByteArray Bytes;
  bool Utf8 = false;  // Bytes are UTF-8; else Windows-1252
  QString Text;       // a UTF-16 document (Bytes is then empty)
};
// Reads a document file as ReadDocumentText does, with its checks and messages, into *content.
bool ReadDocumentContent(const QString& path, TDocumentContent* content, QString* error);
// Decodes bytes of a TDocumentContent into *out (replacing what it held; its room is reused),
// as ReadDocumentLines decodes them.
void DecodeDocumentBytes(QByteArrayView bytes, bool utf8, QString* out);

// Reads a document file into *lines (as ReadDocumentLines). On failure returns false,
// leaves *lines empty and puts an English message naming the file in *error.
// Files larger than kMaxDocumentFileSize are refused. Either pointer may be null.
bool ReadDocumentFile(const QString& path, QStringList* lines, QString* error);

// Writes lines as UTF-8 with a byte-order mark, each line (the last included)
// ended by CR LF. The file is replaced atomically: the text goes to a temporary
// file in the same folder that is renamed over the target only when complete, so
// a failed or interrupted save leaves the previous file as it was. On failure
// returns false with an English message naming the file in *error (may be null).
bool WriteDocumentFile(const QString& path, const QStringList& lines, QString* error);
// The same for a text whose lines already end in CR LF: written as UTF-8 after the
// byte-order mark.
bool WriteDocumentText(const QString& path, const QString& text, QString* error);
// The byte-order mark of UTF-8, which every document the editor writes begins with.
inline constexpr QByteArrayView kUtf8ByteOrderMark{"\xEF\xBB\xBF", 3};
// The same for the bytes of a whole document (its byte-order mark included) that write sends
// to the device piece by piece; a failed write is the device's to report.
bool WriteDocumentStream(const QString& path, const std::function<void(QIODevice&)>& write, QString* error);

// ---- Data block ----

// Compresses raw as a zlib stream (RFC 1950, default level) and returns the block's
// content lines: two spaces, then upper-case hexadecimal, 32 bytes (64 digits) per
// line, the last line holding the remaining 1 to 32 bytes. The opening "Data={" and
// closing "}" lines are the caller's. Throws std::runtime_error if zlib fails.
QStringList EncodeDataBlock(const QByteArray& raw);

// The bytes of one content line of a data block: the hexadecimal digits after the
// line's first two characters, read in pairs (either case) up to the first character
// that is not a digit, at most kMaxDataBlockLineBytes bytes. A lone digit before the
// end is ignored. An empty result means the block is damaged: the reader stops there
// and leaves the object's data empty.
QByteArray HexLineToBytes(QStringView line);

// Inflates the concatenated bytes of a data block (a zlib stream) into *out, in
// chunks of 4096 bytes. Returns false and leaves *out empty when the stream is
// damaged or truncated, or would inflate beyond limit bytes (then *overLimit, when
// given, is set). Bytes after the end of the stream are ignored.
bool InflateDataBlock(const QByteArray& compressed, QByteArray* out, qint64 limit = kMaxDataBlockSize,
                      bool* overLimit = nullptr);
