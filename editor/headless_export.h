// Drawing a document into a file without a window: `vellumo --export OUT DOCUMENT.vlmx`, and the
// file names of the command line.
#pragma once
#include <QByteArray>
#include <QString>

// Loads the document at docPath onto a surface that is never shown and writes outPath by its
// extension: .png (the drawing on the window background), .svg and .pdf (the drawing alone,
// one page of its size) or .vlmx (the document written again). Returns the process exit code:
// 0 on success; 1 after printing one line naming the file to stderr when the document cannot
// be read, holds no object, or outPath has another extension or cannot be written. outPath is
// only ever replaced whole: a failed export leaves no partial file and any previous one as it was.
// Creates the application object itself when there is none yet.
int RunHeadlessExport(const QString& outPath, const QString& docPath);

// The same with both names in the system's own bytes, as the command line gives them.
int RunHeadlessExportNative(const QByteArray& nativeOutPath, const QByteArray& nativeDocPath);

// A file named by the system's bytes, made openable through Qt's QString paths. Most names are
// valid UTF-8 and pass as they are. A name that is not would come out of a QString changed (and
// the file be "missing"), so the file is opened here by its bytes and reached through the
// process's descriptor folder for as long as this object lives.
class TNativeFile {
 public:
  explicit TNativeFile(QByteArray nativePath);
  ~TNativeFile();
  TNativeFile(const TNativeFile&) = delete;
  TNativeFile& operator=(const TNativeFile&) = delete;

  // Whether the name survives the trip through a QString.
  bool IsPlainName() const { return fPlain; }
  // Opens the file by its bytes when its name is not plain; false with the system's reason in
  // *reason when that fails (may be null).
  bool Open(QString* reason);
  QByteArray NativeName() const { return fNative; }
  // The path to hand to Qt: the name itself, or the descriptor's path once opened.
  QString Path() const { return fPath; }
  // The name for messages (bytes that are not UTF-8 shown as replacement characters).
  QString DisplayName() const { return fDisplay; }
  // Replaces the descriptor's path in a message by the file's name.
  QString Explain(QString message) const;
  // Keeps the descriptor open for the rest of the process (the editor reads the document later).
  void KeepOpen() { fKeep = true; }

 private:
  QByteArray fNative;
  QString fDisplay, fPath;
  bool fPlain = true, fKeep = false;
  int fFd = -1;
};
