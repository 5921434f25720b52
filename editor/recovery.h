// Recovery copies: while a document has unsaved changes, each running instance keeps a copy
// of its text in the user's state folder, so a crash or a killed session loses at most the
// last interval's work. The next instance finds the copies of instances that no longer run
// and offers them back.
#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// $XDG_STATE_HOME when it is an absolute path, otherwise ~/.local/state.
QString UserStateHome();
// stateHome/company/product/recovery/, always ending with '/'.
QString RecoveryFolder(const QString& stateHome, const QString& company, const QString& product);

// One recovery copy as it stands in its file.
struct TRecoveryCopy {
  qint64 Pid = 0;        // the instance that wrote it
  QString DocumentPath;  // the document it belongs to; empty for an untitled one
  QString Text;          // the document text, lines ended by CR LF
  QString FileName;      // where it was read from
  QDateTime Written;     // the file's modification time
};

// A document's lines as the text of a copy: each line ended by CR LF.
QString RecoveryText(const QStringList& lines);

// The file's content for a copy: a header naming the format, the process and the document,
// the text's length, the text, and an end marker, so that a file cut off anywhere, or one
// of another kind, is recognised and never opened.
QByteArray RecoveryFileContent(qint64 pid, const QString& documentPath, const QString& text);
// The same with the text already encoded as UTF-8.
QByteArray RecoveryFileContentUtf8(qint64 pid, const QString& documentPath, QByteArrayView body);
// The copy in `content`; nothing when it is damaged, cut off or foreign.
std::optional<TRecoveryCopy> ParseRecoveryFile(const QByteArray& content);

// The copy in the file at `path` (FileName and Written set); nothing when the file cannot be
// read, is too large to be a copy, or is damaged, cut off or foreign.
std::optional<TRecoveryCopy> ReadRecoveryFile(const QString& path);

// The name of the copy of instance `pid` in `folder`.
QString RecoveryFileName(const QString& folder, qint64 pid);
// Whether a process with that id exists (a process of another user counts too).
bool IsProcessRunning(qint64 pid);
// The copies in `folder` left by instances that no longer run, newest first. Copies of running
// instances, damaged, cut-off and foreign files are left out (and left alone).
QList<TRecoveryCopy> OrphanedRecoveryCopies(const QString& folder);

// Writes this instance's copy on a thread of its own, so that editing never waits for the
// disk: Write hands over the text (taken on the GUI thread) and returns at once; when writes
// come faster than the disk takes them, only the newest text is written. Remove deletes the
// copy (after any write in progress). Every write replaces the file atomically. Handing the text
// over costs no more than a reference; a text given as a QString is encoded first.
class TRecoveryWriter {
 public:
  TRecoveryWriter(const QString& folder, qint64 pid);
  ~TRecoveryWriter();
  QString FileName() const { return fFileName; }
  void Write(const QString& documentPath, const QString& text);
  // The same with the text already encoded as UTF-8, as the document writer makes it.
  void WriteUtf8(const QString& documentPath, QByteArray text);
  void Remove();
  // Waits until every handed-over write or removal is done (tests, and the end of the program).
  void Flush();
  // The reason the last write failed, empty when it succeeded.
  QString LastError() const;

 private:
  void Run();

  QString fFolder, fFileName;
  qint64 fPid;
  mutable std::mutex fMutex;
  std::condition_variable fWake, fIdle;
  struct TPendingCopy {
    QString DocumentPath;
    QByteArray Text;  // UTF-8
  };
  std::optional<TPendingCopy> fPending;  // the copy to write next
  bool fRemovePending = false;
  bool fBusy = false;
  bool fStop = false;
  QString fLastError;
  std::thread fThread;
};
