#include "atomicfile.h"

#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace {

// Passes writes through to the temporary and remembers the first failure with the system's
// reason: writers such as the SVG and PDF generators ignore the results of their writes, and
// QSaveFile alone turns a short write into "Unknown error".
class CheckedDevice : public QIODevice {
 public:
  explicit CheckedDevice(QSaveFile* file) : fFile(file) { open(QIODevice::WriteOnly); }
  bool Failed() const { return fFailed; }
  QString Reason() const { return fReason; }
  void Fail(const QString& reason) {
    if (fFailed) return;
    fFailed = true;
    fReason = reason;
  }
  // Records errno when it explains a failure, else Qt's own description.
  void FailFromSystem(int err) { Fail(err ? QString::fromLocal8Bit(std::strerror(err)) : fFile->errorString()); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 len) override {
    if (fFailed) return -1;
    errno = 0;
    const qint64 written = fFile->write(data, len);
    if (written != len) {
      FailFromSystem(errno);
      return -1;
    }
    return written;
  }

 private:
  QSaveFile* fFile;
  bool fFailed = false;
  QString fReason;
};

bool Fail(QString* reason, const QString& why) {
  if (reason) *reason = why;
  return false;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const std::function<bool(QIODevice& out)>& write, QString* reason) {
  QSaveFile file(path);
  // Never fall back to overwriting the target in place: that is exactly what could leave a
  // half-written file behind.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return Fail(reason, file.errorString());
  CheckedDevice out(&file);
  const bool wrote = write(out);
  if (!out.Failed()) {
    // Flush here rather than leave it to commit(): Qt 6.4's commit() loses the error of its own
    // final flush and would rename a short temporary over the old file.
    errno = 0;
    if (!file.flush()) out.FailFromSystem(errno);
  }
  if (!out.Failed() && !wrote) out.Fail(QStringLiteral("the content could not be produced"));
  if (out.Failed()) {
    file.cancelWriting();
    return Fail(reason, out.Reason());
  }
  errno = 0;
  if (!file.commit()) {
    const int err = errno;
    return Fail(reason, err ? QString::fromLocal8Bit(std::strerror(err)) : file.errorString());
  }
  return true;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason) {
  return WriteFileAtomically(path, [&](QIODevice& out) { return out.write(bytes) == bytes.size(); }, reason);
}
