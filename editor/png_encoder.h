// A PNG encoder for pictures handed over in strips from the top down, the strips' rows split
// among the processors: each part is filtered and deflated on its own, the parts end on a byte
// boundary (an empty stored block), and one zlib stream is made of them with the Adler-32
// checksums combined.
#pragma once
#include <QIODevice>
#include <QImage>
#include <QString>
#include <memory>
#include <thread>
#include <vector>

class TPngEncoder {
 public:
  // An 8-bit RGB picture of width x height pixels (each at most 2^31 - 1, as PNG allows) with
  // the given resolution, written to out.
  TPngEncoder(QIODevice& out, int width, int height, int dotsPerMeter);
  ~TPngEncoder();
  TPngEncoder(const TPngEncoder&) = delete;
  TPngEncoder& operator=(const TPngEncoder&) = delete;

  // Writes the signature and the header. False with Reason() when the device fails.
  bool Start();
  // Starts encoding the first rows rows of strip (QImage::Format_RGB32, width pixels wide) on
  // other threads and returns at once: strip must stay as it is until Wait() returns. Strips
  // come in order and together hold height rows.
  void Encode(const QImage& strip, int rows);
  // Waits for the strip being encoded, if any; false with Reason() when it failed.
  bool Wait();
  // Ends the picture after the last strip. False with Reason().
  bool Finish();
  const QString& Reason() const { return fReason; }

 private:
  struct TPart;
  void EncodeStrip(const QImage* strip, int rows);
  bool Put(const char* data, qint64 size);
  bool PutChunk(const char* type, const char* data, qint64 size);

  QIODevice& fOut;
  const int fWidth, fHeight, fDotsPerMeter;
  std::vector<std::unique_ptr<TPart>> fParts;
  // The last row of the strip before, which the first row of the next is filtered against.
  std::vector<quint32> fPreviousRow;
  quint32 fAdler = 1;
  qint64 fRowsDone = 0;
  std::thread fThread;
  bool fFailed = false;
  QString fReason;
};
