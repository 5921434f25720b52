#include "png_encoder.h"

#include <zlib.h>
#ifdef VELLUMO_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// Rows are filtered and deflated this many bytes at a time, so that the filtered bytes are
// still in the cache when deflate reads them.
constexpr size_t kBatchBytes = size_t(256) << 10;
constexpr quint32 kAdlerBase = 65521;

// Each row gets the "up" filter: a diagram's rows repeat the row above over large areas, and
// such a row becomes zeros, which compress to almost nothing. above is null for the first row
// of the picture. Answers whether the row repeats the one above.
bool FilterRow(const quint32* row, const quint32* above, size_t width, unsigned char* out) {
  *out++ = 2;
  if (above && std::memcmp(row, above, width * 4) == 0) {
    std::memset(out, 0, width * 3);
    return true;
  }
  for (size_t x = 0; x < width; ++x) {
    const quint32 p = row[x], q = above ? above[x] : 0;
    out[0] = static_cast<unsigned char>((p >> 16) - (q >> 16));
    out[1] = static_cast<unsigned char>((p >> 8) - (q >> 8));
    out[2] = static_cast<unsigned char>(p - q);
    out += 3;
  }
  return false;
}

quint32 Checksum(quint32 adler, const unsigned char* p, size_t n) {
#ifdef VELLUMO_HAVE_ISAL
  return isal_adler32(adler, p, n);
#else
  return quint32(adler32_z(adler, p, n));
#endif
}

// The Adler-32 checksum after a filtered row that repeats the one above: its filter type 2 and
// then zeros, which add nothing to the first sum and the first sum once each to the second.
quint32 RepeatedRowChecksum(quint32 adler, size_t width) {
  const quint64 s1 = ((adler & 0xffff) + 2) % kAdlerBase;
  const quint64 s2 = ((adler >> 16) + s1 + (3 * width % kAdlerBase) * s1) % kAdlerBase;
  return quint32(s2 << 16 | s1);
}

QByteArray Be32(quint32 v) {
  QByteArray b(4, '\0');
  qToBigEndian(v, b.data());
  return b;
}

}  // namespace

// One share of a strip's rows: filtered and deflated into raw deflate blocks that end on a byte
// boundary, so that the shares can follow each other in one stream. Where it is installed,
// Intel's ISA-L compresses several times faster than zlib, and diagrams smaller too.
struct TPngEncoder::TPart {
#ifdef VELLUMO_HAVE_ISAL
  isal_zstream Z{};
  std::vector<uint8_t> LevelBuffer;
#else
  z_stream Z{};
#endif
  bool Ready = false;
  std::vector<unsigned char> Filtered;
  QByteArray Out;
  qint64 OutSize = 0;
  quint32 Adler = 1;
  qint64 Length = 0;
  QString Error;

#ifdef VELLUMO_HAVE_ISAL
  TPart() : LevelBuffer(ISAL_DEF_LVL1_DEFAULT) { Ready = true; }
  ~TPart() = default;
  bool Reset() {
    isal_deflate_init(&Z);
    Z.level = 1;
    Z.level_buf = LevelBuffer.data();
    Z.level_buf_size = static_cast<uint32_t>(LevelBuffer.size());
    Z.gzip_flag = IGZIP_DEFLATE;
    return true;
  }
  // Compresses avail_in bytes into at most avail_out; false on an error.
  bool Step(int flush) {
    Z.flush = static_cast<uint16_t>(flush == Z_SYNC_FLUSH ? SYNC_FLUSH : NO_FLUSH);
    Z.end_of_stream = 0;
    return isal_deflate(&Z) == COMP_OK;
  }
#else
  TPart() {
    // The fastest level, matching only runs of the same byte: the filtered rows are long runs
    // of zeros, and a longer search finds little more in a diagram.
    Ready = deflateInit2(&Z, 1, Z_DEFLATED, -15, 8, Z_RLE) == Z_OK;
  }
  ~TPart() {
    if (Ready) deflateEnd(&Z);
  }
  bool Reset() { return deflateReset(&Z) == Z_OK; }
  bool Step(int flush) { return deflate(&Z, flush) != Z_STREAM_ERROR; }
#endif
  TPart(const TPart&) = delete;
  TPart& operator=(const TPart&) = delete;

  bool Deflate(const unsigned char* data, size_t size, int flush) {
    do {
      const auto piece = static_cast<uint32_t>(std::min<size_t>(size, 1u << 30));
      Z.next_in = const_cast<unsigned char*>(data);
      Z.avail_in = piece;
      data += piece;
      size -= piece;
      const int pieceFlush = size > 0 ? Z_NO_FLUSH : flush;
      do {
        if (Out.size() - OutSize < (qint64(1) << 16))
          Out.resize(std::max<qint64>(Out.size() * 2, qint64(1) << 17));
        Z.next_out = reinterpret_cast<unsigned char*>(Out.data() + OutSize);
        Z.avail_out = static_cast<uint32_t>(std::min<qint64>(Out.size() - OutSize, qint64(1) << 30));
        const uint32_t room = Z.avail_out;
        if (!Step(pieceFlush)) return false;
        OutSize += room - Z.avail_out;
      } while (Z.avail_in > 0 || Z.avail_out == 0);
    } while (size > 0);
    return true;
  }

  void Run(const QImage& strip, int first, int end, const quint32* above, size_t width) {
    OutSize = 0;
    Adler = 1;
    Length = 0;
    Error.clear();
    try {
      if (!Ready || !Reset()) {
        Error = QStringLiteral("not enough memory for the PNG encoder");
        return;
      }
      const size_t rowBytes = 1 + 3 * width;
      const int batchRows =
          static_cast<int>(std::clamp<size_t>(kBatchBytes / rowBytes, 1, size_t(end - first)));
      Filtered.resize(size_t(batchRows) * rowBytes);
      for (int y = first; y < end; y += batchRows) {
        const int rows = std::min(batchRows, end - y);
        for (int i = 0; i < rows; ++i) {
          const auto* row = reinterpret_cast<const quint32*>(strip.constScanLine(y + i));
          const auto* up =
              y + i == first ? above : reinterpret_cast<const quint32*>(strip.constScanLine(y + i - 1));
          unsigned char* const filtered = Filtered.data() + size_t(i) * rowBytes;
          Adler = FilterRow(row, up, width, filtered) ? RepeatedRowChecksum(Adler, width)
                                                      : Checksum(Adler, filtered, rowBytes);
        }
        const size_t bytes = size_t(rows) * rowBytes;
        Length += qint64(bytes);
        if (!Deflate(Filtered.data(), bytes, Z_NO_FLUSH)) {
          Error = QStringLiteral("the compressor failed");
          return;
        }
      }
      // An empty stored block brings the share to a byte boundary without ending the stream.
      if (!Deflate(nullptr, 0, Z_SYNC_FLUSH)) Error = QStringLiteral("the compressor failed");
    } catch (const std::bad_alloc&) {
      Error = QStringLiteral("not enough memory for the PNG encoder");
    }
  }
};

TPngEncoder::TPngEncoder(QIODevice& out, int width, int height, int dotsPerMeter)
    : fOut(out), fWidth(width), fHeight(height), fDotsPerMeter(dotsPerMeter) {
  const int shares = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  for (int i = 0; i < shares; ++i) fParts.push_back(std::make_unique<TPart>());
}

TPngEncoder::~TPngEncoder() {
  if (fThread.joinable()) fThread.join();
}

bool TPngEncoder::Put(const char* data, qint64 size) {
  // The device keeps the reason of its own failure; later writes are pointless.
  if (!fFailed && fOut.write(data, size) != size) fFailed = true;
  return !fFailed;
}

bool TPngEncoder::PutChunk(const char* type, const char* data, qint64 size) {
  QByteArray head = Be32(quint32(size));
  head.append(type, 4);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  for (qint64 done = 0; done < size;) {
    const uInt piece = static_cast<uInt>(std::min<qint64>(size - done, qint64(1) << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data + done), piece);
    done += piece;
  }
  return Put(head.constData(), head.size()) && Put(data, size) && Put(Be32(quint32(crc)).constData(), 4);
}

bool TPngEncoder::Start() {
  static const char signature[] = "\x89PNG\r\n\x1a\n";
  QByteArray header = Be32(quint32(fWidth)) + Be32(quint32(fHeight));
  // 8 bits a sample, RGB, deflate, adaptive filtering, not interlaced.
  header.append("\x08\x02\x00\x00\x00", 5);
  QByteArray resolution = Be32(quint32(fDotsPerMeter)) + Be32(quint32(fDotsPerMeter));
  resolution.append('\x01');  // per metre
  // The zlib stream's header: deflate with a 32 KB window, the fastest level.
  static const char zlibHeader[] = "\x78\x01";
  if (!Put(signature, 8) || !PutChunk("IHDR", header.constData(), header.size()) ||
      !PutChunk("pHYs", resolution.constData(), resolution.size()) || !PutChunk("IDAT", zlibHeader, 2))
    return false;
  fPreviousRow.assign(size_t(fWidth), 0);
  return true;
}

void TPngEncoder::Encode(const QImage& strip, int rows) {
  if (fThread.joinable()) fThread.join();
  fThread = std::thread([this, &strip, rows] { EncodeStrip(&strip, rows); });
}

void TPngEncoder::EncodeStrip(const QImage* strip, int rows) {
  if (fFailed) return;
  const size_t width = size_t(fWidth);
  const quint32* above = fRowsDone == 0 ? nullptr : fPreviousRow.data();
  // The shares of the rows, as even as whole rows allow; every share but the first on a thread
  // of its own.
  const int shares = std::min<int>(int(fParts.size()), rows);
  std::vector<std::thread> threads;
  auto run = [&](int i) {
    const int first = int(qint64(rows) * i / shares), end = int(qint64(rows) * (i + 1) / shares);
    const quint32* up =
        first == 0 ? above : reinterpret_cast<const quint32*>(strip->constScanLine(first - 1));
    fParts[size_t(i)]->Run(*strip, first, end, up, width);
  };
  try {
    for (int i = 1; i < shares; ++i) threads.emplace_back(run, i);
  } catch (const std::system_error&) {
    // Without more threads the remaining shares are done here.
  }
  run(0);
  for (int i = int(threads.size()) + 1; i < shares; ++i) run(i);
  for (std::thread& t : threads) t.join();

  for (int i = 0; i < shares && !fFailed; ++i) {
    TPart& part = *fParts[size_t(i)];
    if (!part.Error.isEmpty()) {
      fFailed = true;
      fReason = part.Error;
      return;
    }
    fAdler = quint32(adler32_combine(fAdler, part.Adler, part.Length));
    if (!PutChunk("IDAT", part.Out.constData(), part.OutSize)) return;
  }
  std::memcpy(fPreviousRow.data(), strip->constScanLine(rows - 1), width * 4);
  fRowsDone += rows;
}

bool TPngEncoder::Wait() {
  if (fThread.joinable()) fThread.join();
  return !fFailed;
}

bool TPngEncoder::Finish() {
  if (!Wait()) return false;
  if (fRowsDone != fHeight) {
    fFailed = true;
    fReason = QStringLiteral("the picture lacks rows");
    return false;
  }
  // A last, empty block with fixed codes ends the deflate stream; the checksum of all shares
  // ends the zlib stream.
  QByteArray end("\x03\x00", 2);
  end += Be32(fAdler);
  return PutChunk("IDAT", end.constData(), end.size()) && PutChunk("IEND", nullptr, 0);
}
