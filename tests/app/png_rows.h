// Reading an 8-bit RGB PNG file one row at a time, checking all a strict reader checks (the
// signature, every chunk's CRC, the header, the zlib stream with its Adler-32, every row's
// filter, the row count, the end), so that pictures too large to decode whole can be checked.
#pragma once
#include <zlib.h>

#include <QFile>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

// Calls row(y, bytes) for each row, bytes holding width RGB triples. Answers what is wrong, or
// an empty text.
inline QString ReadPngRows(const QString& path, int* width, int* height,
                           const std::function<void(int, const unsigned char*)>& row) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("cannot open");
  if (f.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8)) return QStringLiteral("no PNG signature");
  // The inflater keeps its state from one IDAT chunk to the next, because the zlib stream may be
  // split across several chunks.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return QStringLiteral("no inflater");
  // TEnd calls inflateEnd when the function returns, so the inflater is released on every early
  // error return as well.
  struct TEnd {
    z_stream& Z;
    ~TEnd() { inflateEnd(&Z); }
  } end{z};
  size_t rowBytes = 0;
  // The out vector is a 1 MiB window for inflated bytes. Each of current and previous holds one
  // filtered row, with the filter type in byte 0. The filled counter keeps a partly gathered row
  // across inflate calls and chunks.
  std::vector<unsigned char> current, previous, out(size_t(1) << 20);
  size_t filled = 0;
  int y = 0;
  bool header = false, streamEnded = false;
  // Chunks of any other type pass the CRC check and are then skipped. Only IEND ends the loop
  // without an error.
  for (;;) {
    const QByteArray head = f.read(8);
    if (head.size() != 8) return QStringLiteral("the file ends without IEND");
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    const QByteArray type = head.mid(4);
    const QByteArray data = f.read(length);
    const QByteArray crc = f.read(4);
    if (data.size() != qint64(length) || crc.size() != 4) return QStringLiteral("a cut-off chunk");
    // The CRC covers the chunk type and its data, but not the length field.
    uLong sum = crc32(0, reinterpret_cast<const Bytef*>(type.constData()), 4);
    sum = crc32(sum, reinterpret_cast<const Bytef*>(data.constData()), length);
    if (qFromBigEndian<quint32>(crc.constData()) != sum) return QStringLiteral("bad CRC in ") + type;
    if (type == "IHDR") {
      if (length != 13) return QStringLiteral("bad IHDR");
      *width = int(qFromBigEndian<quint32>(data.constData()));
      *height = int(qFromBigEndian<quint32>(data.constData() + 4));
      if (data.mid(8) != QByteArray("\x08\x02\x00\x00\x00", 5)) return QStringLiteral("not 8-bit RGB");
      // A row is one filter byte plus three bytes for each pixel, so a width of 360 gives 1081
      // bytes. The previous row starts as zeros, so the first row's filters see a zero row above
      // it.
      rowBytes = 1 + 3 * size_t(*width);
      current.assign(rowBytes, 0);
      previous.assign(rowBytes, 0);
      header = true;
    } else if (type == "IDAT") {
      if (!header) return QStringLiteral("IDAT before IHDR");
      // An empty IDAT chunk after the end of the stream is still accepted.
      if (streamEnded && length > 0) return QStringLiteral("data after the end of the stream");
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
      z.avail_in = length;
      while (z.avail_in > 0 && !streamEnded) {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        const int r = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means that inflate could not make progress, so it is not treated as an
        // error.
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
          return QStringLiteral("bad zlib stream: ") + z.msg;
        streamEnded = r == Z_STREAM_END;
        for (const unsigned char* p = out.data(); p < z.next_out;) {
          const size_t take = std::min<size_t>(rowBytes - filled, size_t(z.next_out - p));
          std::memcpy(current.data() + filled, p, take);
          p += take;
          filled += take;
          if (filled < rowBytes) continue;
          filled = 0;
          // The row count is checked before filtering, so a stream with extra rows never reaches
          // the row callback.
          if (y >= *height) return QStringLiteral("more rows than the header says");
          if (current[0] > 4) return QStringLiteral("unknown filter");
          unsigned char* const x = current.data() + 1;
          const unsigned char* const up = previous.data() + 1;
          const size_t n = rowBytes - 1;
          constexpr size_t bpp = 3;
          // Filter 2 (Up) only adds the byte above. Filter 0 falls through to the default case and
          // leaves the row as it is.
          if (current[0] == 2)
            for (size_t i = 0; i < n; ++i) x[i] = static_cast<unsigned char>(x[i] + up[i]);
          for (size_t i = 0; i < n && current[0] != 2; ++i) {
            // In this loop, a is the byte one pixel to the left, b the byte above, and c the byte
            // above-left, with zero past the left edge. For Paeth with a=10, b=20 and c=15, pa=5,
            // pb=5 and pc=0, so c is chosen.
            const int a = i >= bpp ? x[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
            switch (current[0]) {
              case 1:
                x[i] = static_cast<unsigned char>(x[i] + a);
                break;
              case 3:
                x[i] = static_cast<unsigned char>(x[i] + (a + b) / 2);
                break;
              case 4: {
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                x[i] = static_cast<unsigned char>(x[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
                break;
              }
              default:
                break;
            }
          }
          row(y++, x);
          // After the swap, the row just decoded serves as the row above for the next one.
          std::swap(current, previous);
        }
      }
    } else if (type == "IEND") {
      if (!streamEnded) return QStringLiteral("the zlib stream does not end");
      // The file must hold exactly as many rows as the header says, with no partial row left over.
      if (y != *height || filled != 0) return QStringLiteral("%1 rows instead of %2").arg(y).arg(*height);
      return QString();
    }
  }
}
