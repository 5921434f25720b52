// Small helpers shared by the test programs.
#pragma once
#include <sys/resource.h>

#include <QString>
#include <csignal>

inline QString SourcePath(const QString& rel) { return QStringLiteral(VELLUMO_SOURCE_DIR "/") + rel; }

// While it lives, writing a file beyond `bytes` fails with EFBIG instead of killing the
// process: the way to make a write fail part-way when tests run as the superuser.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    fOldHandler = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &fOld);
    rlimit capped = fOld;
    capped.rlim_cur = bytes;
    fOk = setrlimit(RLIMIT_FSIZE, &capped) == 0;
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &fOld);
    signal(SIGXFSZ, fOldHandler);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;
  bool Ok() const { return fOk; }

 private:
  rlimit fOld{};
  sighandler_t fOldHandler = SIG_DFL;
  bool fOk = false;
};
