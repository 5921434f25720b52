/*
 * Checks the document file layer against exact bytes: ReadDocumentLines decoding and line
 * splitting, WriteDocumentFile and ReadDocumentFile on a real temporary folder, and the
 * hex-encoded zlib data blocks. Each file test gets a fresh QTemporaryDir and lists it afterwards,
 * so a temporary left behind by a failed save shows up as an extra entry. Failures are forced with
 * a file-size rlimit, file modes, a FIFO and a folder standing where the file should be.
 * Data-block tests pack with zlib directly and compare that with EncodeDataBlock output. They also
 * feed damaged or oversized streams to InflateDataBlock, which must fail and leave its output
 * empty.
 */
#include "docfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// Takes the length from the array type instead of scanning for the first zero, which is what lets
// the UTF-16 cases carry their zero high bytes.
template <size_t N>
QByteArray Bytes(const char (&literal)[N]) {
  return QByteArray(literal, N - 1);  // keeps embedded NULs, drops the terminator
}

// Returns a marker text when the file cannot be opened, so a comparison with expected contents
// fails with a readable value.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
  return f.readAll();
}

// ASSERT_ inside a void helper only returns from this helper, not from the calling test, so the
// caller carries on after a failed write.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Deterministic bytes that zlib cannot shrink much.
QByteArray NoisyBytes(int n, uint32_t seed = 12345) {
  // Qt::Uninitialized skips filling, since the loop writes every byte.
  QByteArray out(n, Qt::Uninitialized);
  for (int i = 0; i < n; ++i) {
    // A linear congruential step wrapping modulo 2^32 in uint32_t; the same seed always gives the
    // same sequence.
    seed = seed * 1103515245u + 12345u;
    // Keeps bits 23 to 30 of the state; the low bits of such a generator repeat with short
    // periods, so the high ones give livelier bytes.
    out[i] = static_cast<char>(seed >> 23);
  }
  return out;
}

// What the property-text reader does with the content lines of a data block.
QByteArray BytesOfBlock(const QStringList& lines) {
  QByteArray all;
  // Concatenates line by line, so a line that stops early only shortens the result; the
  // damaged-hex case relies on this.
  for (const QString& line : lines) all.append(HexLineToBytes(line));
  return all;
}

// Reference packing: one-shot compress2 at the default level, compared byte for byte with what
// EncodeDataBlock writes.
QByteArray Compress(const QByteArray& raw) {
  // compressBound is the worst-case output size for this input, so compress2 cannot run out of
  // room; the real length comes back in size.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
  EXPECT_EQ(
      compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
                static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION),
      Z_OK);
  out.truncate(static_cast<qsizetype>(size));
  return out;
}

// ---- Reading document bytes ----

TEST(DocFileTest, ReadDocumentLinesDecodesAndSplits) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList expected;
  };
  // Built from its code point, so the expectation does not depend on how this source file is
  // encoded.
  const QString eAcute = QString(QChar(0xE9));
  // Line ends are LF, CR or CR LF, each counted on its own, and a break at the very end adds no
  // empty line. Without a mark every byte is read as Windows-1252, the undefined codes keeping
  // their value. Only the first UTF-8 mark is consumed, and either UTF-16 mark switches the
  // decoding.
  const Case cases[] = {
      {"empty", "", {}},
      {"one line without ending", "abc", {"abc"}},
      {"final CR LF adds no line", "a\r\n", {"a"}},
      {"CR LF", "a\r\nb", {"a", "b"}},
      {"mixed endings", "a\nb\rc\r\nd\n", {"a", "b", "c", "d"}},
      {"empty lines kept", "a\r\n\r\nb\r\n\r\n", {"a", "", "b", ""}},
      {"CR CR is two endings", "a\r\rb", {"a", "", "b"}},
      {"LF CR is two endings", "a\n\rb", {"a", "", "b"}},
      {"only line breaks", "\n\n", {"", ""}},
      {"cp1252 euro and e-acute", "\x80 caf\xE9", {QString::fromUtf16(u"\u20AC caf\u00E9")}},
      {"cp1252 high table",
       "\x82\x8A\x91\x92\x99\x9F\xA0\xFF",
       {QString::fromUtf16(u"\u201A\u0160\u2018\u2019\u2122\u0178\u00A0\u00FF")}},
      {"cp1252 undefined codes keep their value",
       "\x81\x8D\x8F\x90\x9D",
       {QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D")}},
      {"no mark: UTF-8 bytes are read as cp1252", "caf\xC3\xA9", {QString::fromUtf16(u"caf\u00C3\u00A9")}},
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\r\n\xE2\x82\xAC",
       {"caf" + eAcute, QString::fromUtf16(u"\u20AC")}},
      {"UTF-8 mark only", "\xEF\xBB\xBF", {}},
      {"second mark is text", "\xEF\xBB\xBF\xEF\xBB\xBFx", {QString(QChar(0xFEFF)) + "x"}},
      {"UTF-16 LE mark", Bytes("\xFF\xFE\xA9\x03x\0\r\0\n\0y\0"), {QString::fromUtf16(u"\u03A9x"), "y"}},
      {"UTF-16 BE mark", Bytes("\xFE\xFF\x03\xA9\0x\0\r\0y\0\n"), {QString::fromUtf16(u"\u03A9x"), "y"}},
      // A UTF-8 file cannot hold half a pair, so a save would change the text.
      {"UTF-16 pair kept, lone halves replaced",
       Bytes("\xFF\xFE\x3D\xD8\x00\xDEx\0\x3D\xD8y\0\x00\xDE\x00\xDE\x3D\xD8"),
       {QString::fromUtf16(u"\U0001F600x\uFFFDy\uFFFD\uFFFD\uFFFD")}},
  };
  for (const Case& c : cases) {
    // Adds the case name to any failure reported in this iteration.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadDocumentLines(c.bytes), c.expected);
  }
}

// ---- Files ----

class DocFileDirTest : public testing::Test {
 protected:
  // Without a valid temporary folder every path below points nowhere, so the test stops here.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // Lists hidden and system entries too, but not . and .., so a leftover temporary of any kind
  // makes the listing differ.
  QStringList Entries() const {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  // Removed with its contents when the fixture goes, so each test starts with an empty folder.
  QTemporaryDir dir_;
};

TEST_F(DocFileDirTest, WriterPutsMarkAndCrLfAfterEveryLineAndReadsBack) {
  const QStringList lines = {"[TRectangle:Rectangle1]", "Strings={",
                             QString::fromUtf16(u"  \u03A9\u03BC\u03AD\u03B3\u03B1 \u65E5\u672C \u20AC"), "}",
                             ""};
  const QString path = Path("doc.vlmx");
  QString error = "untouched";
  ASSERT_TRUE(WriteDocumentFile(path, lines, &error));

  // The UTF-8 mark, then each line in UTF-8 followed by CR LF, the last empty one included, so
  // five lines give five CR LF pairs.
  QByteArray expected("\xEF\xBB\xBF");
  for (const QString& l : lines) expected += l.toUtf8() + "\r\n";
  EXPECT_EQ(FileBytes(path), expected);

  // Pre-filled so the read has to replace the list, not append to it.
  QStringList back = {"stale"};
  ASSERT_TRUE(ReadDocumentFile(path, &back, &error));
  EXPECT_EQ(back, lines);  // the trailing empty line of the last section survives too
  // Only the document itself: the save left nothing beside it.
  EXPECT_EQ(Entries(), QStringList{"doc.vlmx"});
}

TEST_F(DocFileDirTest, WriterReplacesAnExistingFileAndWritesEmptyDocuments) {
  const QString path = Path("doc.vlmx");
  // A longer old file, so no tail of x bytes may remain after the shorter new contents.
  WriteBytes(path, QByteArray(5000, 'x'));
  ASSERT_TRUE(WriteDocumentFile(path, {"a"}, nullptr));
  EXPECT_EQ(FileBytes(path), QByteArray("\xEF\xBB\xBF"
                                        "a\r\n"));

  // An empty list still writes the mark, and reads back as no lines, as in the mark-only decoding
  // case.
  ASSERT_TRUE(WriteDocumentFile(path, {}, nullptr));
  EXPECT_EQ(FileBytes(path), QByteArray("\xEF\xBB\xBF"));
  QStringList back = {"stale"};
  ASSERT_TRUE(ReadDocumentFile(path, &back, nullptr));
  EXPECT_TRUE(back.isEmpty());
}

// Caps the size of files this process may write (root ignores folder permissions,
// but not this), so a save genuinely fails half way through writing.
class FileSizeCap {
 public:
  // Applies to the whole process until the destructor runs, so the object is kept scoped to the
  // single save under test.
  explicit FileSizeCap(rlim_t bytes) {
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of being killed
    // Keeps the previous limits; only the soft limit is lowered and the hard one stays, so the
    // destructor can raise it back.
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit capped = old_;
    capped.rlim_cur = bytes;
    // Records whether the cap took effect; tests assert it so a refused cap is not mistaken for a
    // failing save.
    ok_ = setrlimit(RLIMIT_FSIZE, &capped) == 0;
  }
  // The limit is restored before the handler, so the cap never applies while the default handler
  // would end the process.
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
  bool ok_ = false;
};

TEST_F(DocFileDirTest, InterruptedSaveLeavesTheOldFileIntact) {
  const QString path = Path("doc.vlmx");
  const QByteArray old = "\xEF\xBB\xBF[TText:Text1]\r\nLeft=10\r\n\r\n";
  QStringList big;
  // 2000 lines of about 50 bytes each with CR LF, roughly 100 KB, far beyond the 4096-byte cap, so
  // the write fails long before the end.
  for (int i = 0; i < 2000; ++i) big << QStringLiteral("Line%1=").arg(i) + QString(40, 'q');
  struct Case {
    const char* name;
    QStringList lines;
    rlim_t cap;
  };
  const Case cases[] = {
      // Small enough to sit in the write buffer until the very end of the save.
      {"fails at the final flush", {"[TText:Text2]", "Left=20", "Top=30", ""}, 16},
      {"fails while writing", big, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten each round, since the uncapped save at the end of the previous round replaced the
    // file.
    WriteBytes(path, old);
    bool saved = true;
    QString error;
    {
      // Scoped so the cap is lifted before the checks and before the uncapped save below.
      FileSizeCap cap(c.cap);
      ASSERT_TRUE(cap.ok());
      saved = WriteDocumentFile(path, c.lines, &error);
    }
    EXPECT_FALSE(saved);
    // The message must name the file, in native separators.
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    // Compared byte for byte, so a truncated or partly overwritten file fails here.
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_EQ(Entries(), QStringList{"doc.vlmx"});  // no temporary left behind

    // Without the cap the same save goes through.
    ASSERT_TRUE(WriteDocumentFile(path, c.lines, &error)) << error.toStdString();
    QStringList back;
    ASSERT_TRUE(ReadDocumentFile(path, &back, &error));
    EXPECT_EQ(back, c.lines);
  }
}

TEST_F(DocFileDirTest, FolderInPlaceOfTheFileIsRefused) {
  const QString path = Path("folder.vlmx");
  // A folder at the document path, holding a file that must survive the refused save.
  ASSERT_TRUE(QDir().mkdir(path));
  WriteBytes(path + "/inside.txt", "keep");

  QString error;
  EXPECT_FALSE(WriteDocumentFile(path, {"a"}, &error));
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
  EXPECT_EQ(FileBytes(path + "/inside.txt"), QByteArray("keep"));
  // Only the folder remains: nothing was left beside it.
  EXPECT_EQ(Entries(), QStringList{"folder.vlmx"});

  QStringList lines = {"stale"};
  error.clear();
  // A failed read must still clear the list it was given.
  EXPECT_FALSE(ReadDocumentFile(path, &lines, &error));
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
}

TEST_F(DocFileDirTest, ProtectedAndSpecialFilesAreNotReplaced) {
  const QByteArray old = "\xEF\xBB\xBF[TText:Text1]\r\n";
  const QString locked = Path("locked.vlmx");
  WriteBytes(locked, old);
  // Mode 0444: no write bit for anyone.
  ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
  // A link to the protected file is followed, and refused the same way.
  ASSERT_TRUE(QFile::link(locked, Path("link.vlmx")));
  const QString pipe = Path("pipe.vlmx");
  // A named pipe is not a regular file; the expected message for it names that instead of an errno
  // text.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
  const struct {
    QString path;
    QString reason;
  } cases[] = {
      {locked, QString::fromLocal8Bit(std::strerror(EACCES))},
      {Path("link.vlmx"), QString::fromLocal8Bit(std::strerror(EACCES))},
      {pipe, QStringLiteral("not a regular file")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    QString error;
    EXPECT_FALSE(WriteDocumentFile(c.path, {"[TText:Text2]"}, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(c.path))) << error.toStdString();
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
  }
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits, so the mode compares directly with 0444.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(locked).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(FileBytes(locked), old);
  // lstat examines the entry itself, confirming the pipe was not replaced by a regular file.
  ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // Expected in name order, the default sorting of a QDir built from a path.
  EXPECT_EQ(Entries(), QStringList({"link.vlmx", "locked.vlmx", "pipe.vlmx"})) << "no temporaries";

  // Write permission given back, the same save goes through and keeps the mode.
  ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0640), 0);
  QString error;
  ASSERT_TRUE(WriteDocumentFile(locked, {"[TText:Text2]"}, &error)) << error.toStdString();
  ASSERT_EQ(::stat(QFile::encodeName(locked).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DocFileDirTest, MissingFileIsReportedByName) {
  const QString path = Path("missing.vlmx");
  // Pre-filled to check that a missing file still clears the list.
  QStringList lines = {"stale"};
  QString error;
  EXPECT_FALSE(ReadDocumentFile(path, &lines, &error));
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();

  // A file in folders that do not exist: only the file name is required in the message.
  EXPECT_FALSE(WriteDocumentFile(Path("no/such/folder/doc.vlmx"), {"a"}, &error));
  EXPECT_TRUE(error.contains("doc.vlmx")) << error.toStdString();
}

TEST_F(DocFileDirTest, OversizedFileIsRefusedWithoutReadingIt) {
  const QString path = Path("huge.vlmx");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over kMaxDocumentFileSize; the error must state the limit as 256 MiB.
    ASSERT_TRUE(f.resize(kMaxDocumentFileSize + 1));  // sparse: costs no disk space
  }
  QStringList lines = {"stale"};
  QString error;
  EXPECT_FALSE(ReadDocumentFile(path, &lines, &error));
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
  EXPECT_TRUE(error.contains("256 MiB")) << error.toStdString();
}

// ---- Data block ----

TEST(DataBlockTest, EncodesZlibStreamAsIndentedUpperCaseHex) {
  // Blocks are packed one after another with the same deflate state: a small one after a
  // large one must come out as if packed alone.
  for (int n : {0, 1, 31, 500, 4000, 7, 0}) {
    // Runs large sizes before 7 and 0, so a block packed after a large one is checked against a
    // one-shot compress2.
    SCOPED_TRACE(n);
    const QByteArray raw = NoisyBytes(n);
    const QStringList lines = EncodeDataBlock(raw);
    ASSERT_FALSE(lines.isEmpty());
    // A zlib header for the default level: no length prefix in front of it.
    EXPECT_TRUE(lines.first().startsWith("  789C")) << lines.first().toStdString();
    // Every line is two spaces then hex digits: all but the last hold exactly 64 digits (32
    // bytes), the last 2 to 64, always an even count.
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString& line = lines[i];
      ASSERT_TRUE(line.startsWith("  "));
      const QString hex = line.mid(2);
      if (i + 1 < lines.size())
        EXPECT_EQ(hex.size(), 64);
      else
        EXPECT_TRUE(hex.size() >= 2 && hex.size() <= 64 && hex.size() % 2 == 0) << hex.size();
      // Digits must be upper case: 0-9 or A-F.
      for (QChar c : hex) EXPECT_TRUE(c.isDigit() || (c >= 'A' && c <= 'F')) << line.toStdString();
    }
    const QByteArray packed = BytesOfBlock(lines);
    EXPECT_EQ(packed, Compress(raw));
    QByteArray back;
    // The packed bytes must inflate back to the input exactly.
    ASSERT_TRUE(InflateDataBlock(packed, &back));
    EXPECT_EQ(back, raw);
  }
}

TEST(DataBlockTest, ThirtyThreeCompressedBytesMakeTwoLines) {
  // Searches lengths 1 to 63 for an input whose packed form is 33 bytes: 32 fill the first line's
  // 64 digits and one is left for a second line of two.
  std::optional<QByteArray> raw;
  for (int n = 1; n < 64 && !raw; ++n)
    if (Compress(NoisyBytes(n)).size() == 33) raw = NoisyBytes(n);
  ASSERT_TRUE(raw.has_value());

  const QStringList lines = EncodeDataBlock(*raw);
  ASSERT_EQ(lines.size(), 2);
  // Two spaces of indent plus 32 bytes as 64 digits.
  EXPECT_EQ(lines[0].size(), 2 + 64);
  EXPECT_EQ(lines[1].size(), 2 + 2);
  const QByteArray packed = BytesOfBlock(lines);
  EXPECT_EQ(packed.size(), 33);
  QByteArray back;
  ASSERT_TRUE(InflateDataBlock(packed, &back));
  EXPECT_EQ(back, *raw);

  // Lower-case digits read the same.
  QStringList lower;
  // Only case changes; the decoded bytes must be the same.
  for (const QString& l : lines) lower << l.toLower();
  EXPECT_EQ(BytesOfBlock(lower), packed);
}

TEST(DataBlockTest, HexLineToBytesRules) {
  struct Case {
    const char* name;
    QString line;
    QByteArray expected;
  };
  // The first two characters are skipped, then digits are read in pairs until the first character
  // that is not an ASCII hex digit; an odd last digit is dropped.
  const Case cases[] = {
      {"pairs of either case", "  0A1bFf", Bytes("\x0A\x1B\xFF")},
      {"first two characters skipped whatever they are", "0A1B", Bytes("\x1B")},
      {"lone last digit dropped", "  0A1", Bytes("\x0A")},
      {"stops at a non-digit", "  0AZZ10", Bytes("\x0A")},
      {"stops at a space", "  0A 1B", Bytes("\x0A")},
      {"stops inside a pair", "  0AG1", Bytes("\x0A")},
      {"non-ASCII digit is no digit", QString::fromUtf16(u"  0A\uFF11\uFF12"), Bytes("\x0A")},
      {"no digits", "  ZZ", {}},
      {"closing brace", "}", {}},
      {"empty", "", {}},
      {"zero byte", "  00", Bytes("\0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HexLineToBytes(c.line), c.expected);
  }
  // At most 4096 bytes come from one line.
  const QString longLine = "  " + QString(2 * 5000, 'A');
  EXPECT_EQ(HexLineToBytes(longLine), QByteArray(kMaxDataBlockLineBytes, '\xAA'));
}

TEST(DataBlockTest, DamagedStreamsAreRefused) {
  // Noise followed by a run of z packs to more than two hex lines, so the second line is full and
  // has a character at index 20.
  const QByteArray raw = NoisyBytes(300) + QByteArray(300, 'z');
  const QStringList lines = EncodeDataBlock(raw);
  const QByteArray packed = BytesOfBlock(lines);
  ASSERT_GT(lines.size(), 2);

  QStringList badHex = lines;
  badHex[1][20] = 'G';  // the line's bytes stop short: the stream loses its middle
  QByteArray flipped = packed;
  flipped[packed.size() - 1] = static_cast<char>(packed.back() ^ 1);  // wrong checksum
  QByteArray badHeader = packed;
  // A zero first byte breaks the zlib header, so the stream is refused before any data.
  badHeader[0] = 0x00;

  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Every case must fail and leave out empty although it starts as stale, so a caller never sees
  // partial output.
  const Case cases[] = {
      {"damaged hex", BytesOfBlock(badHex)},
      {"truncated by one byte", packed.left(packed.size() - 1)},
      {"truncated to half", packed.left(packed.size() / 2)},
      {"header only", packed.left(2)},
      {"checksum mismatch", flipped},
      {"not a zlib header", badHeader},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray out = "stale";
    EXPECT_FALSE(InflateDataBlock(c.bytes, &out));
    EXPECT_TRUE(out.isEmpty());
  }

  // Bytes after a complete stream do not spoil it.
  QByteArray out;
  EXPECT_TRUE(InflateDataBlock(packed + "trailing", &out));
  EXPECT_EQ(out, raw);
}

TEST(DataBlockTest, InflateStopsAtTheLimit) {
  const QByteArray raw(10000, 'a');
  const QByteArray packed = Compress(raw);
  QByteArray out;
  // The limit is inclusive: exactly raw.size() bytes of output are allowed, one fewer is refused
  // and leaves out empty.
  EXPECT_TRUE(InflateDataBlock(packed, &out, raw.size()));
  EXPECT_EQ(out, raw);
  out = "stale";
  EXPECT_FALSE(InflateDataBlock(packed, &out, raw.size() - 1));
  EXPECT_TRUE(out.isEmpty());
}

TEST(DataBlockTest, ZlibBombIsDroppedAtTheDefaultLimit) {
  // 300 MiB of zeros, compressed piecewise so the test never holds them in memory.
  z_stream zs{};
  // Run-length matching squeezes zeros as well as the default strategy, at twice the speed.
  ASSERT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
  // One MiB of zeros, fed in again each round.
  const QByteArray zeros(1024 * 1024, '\0');
  QByteArray bomb;
  unsigned char buf[65536];
  for (int mib = 0; mib < 300; ++mib) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    zs.avail_in = static_cast<uInt>(zeros.size());
    // Z_FINISH only for the last MiB; before that deflate keeps its state, so the 300 rounds form
    // one stream.
    const int flush = mib == 299 ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    // Drains output in 64 KiB pieces; a buffer filled completely means deflate may have more for
    // this input.
    do {
      zs.next_out = buf;
      zs.avail_out = sizeof buf;
      rc = deflate(&zs, flush);
      ASSERT_NE(rc, Z_STREAM_ERROR);
      bomb.append(reinterpret_cast<const char*>(buf), static_cast<qsizetype>(sizeof buf - zs.avail_out));
    } while (zs.avail_out == 0);
    // Only the finishing call returns Z_STREAM_END, confirming the stream is complete.
    if (flush == Z_FINISH) EXPECT_EQ(rc, Z_STREAM_END);
  }
  deflateEnd(&zs);
  // The packed form stays under 1 MiB; only inflating it would cost memory.
  ASSERT_LT(bomb.size(), 1024 * 1024);

  QByteArray out = "stale";
  // No limit argument, so the default limit alone has to stop the 300 MiB of output.
  EXPECT_FALSE(InflateDataBlock(bomb, &out));
  EXPECT_TRUE(out.isEmpty());
}

}  // namespace
