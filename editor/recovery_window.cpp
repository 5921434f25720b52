// Crash recovery in the main window: the timer that hands a modified document's text to the
// writer thread, the copy's removal when the document is saved, made new, opened or closed
// normally, and the question about the copies of instances that ended without closing.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "docfile.h"
#include "document.h"
#include "filenames.h"
#include "main.h"
#include "recovery.h"
#include "translation.h"

QString RecoveryFolderOverride;

namespace {
// Taking the text of a large drawing costs about a frame, so a copy that falls due while the
// user is pressing keys or moving the mouse waits for a pause this long, and for at most one
// interval.
constexpr int kQuietMs = 300;
}  // namespace

// The window's recovery state. Destroyed with the window: a window that ends normally takes
// its copy with it.
class TRecoveryKeeper : public QObject {
 public:
  explicit TRecoveryKeeper(TAppForm* form) : QObject(form) {
    Timer.setTimerType(Qt::CoarseTimer);
    Retry.setSingleShot(true);
    // Sees the window's first showing and the user's input anywhere in the program.
    qApp->installEventFilter(this);
    LastInput.start();
  }
  ~TRecoveryKeeper() override {
    // The writer finishes what it was given, the removal last, before its thread ends.
    if (Writer && Written) Writer->Remove();
  }

  TRecoveryWriter* EnsureWriter(const QString& folder) {
    if (!Writer) Writer = std::make_unique<TRecoveryWriter>(folder, QCoreApplication::applicationPid());
    return Writer.get();
  }

  QTimer Timer;
  QTimer Retry;                             // a copy put off for a pause in the user's input
  QElapsedTimer LastInput;                  // since the user's last key or mouse event
  QElapsedTimer PutOffSince;                // valid while a due copy waits
  std::unique_ptr<TRecoveryWriter> Writer;  // made with the first copy
  bool Dirty = false;                       // the document changed since the last copy
  bool Written = false;                     // a copy of this instance stands (or is on its way)
  bool Asked = false;                       // the start-up question is done, or not wanted
  bool Shown = false;                       // the window has been shown

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::Wheel:
        LastInput.restart();
        break;
      case QEvent::MouseMove:
        if (static_cast<QMouseEvent*>(e)->buttons() != Qt::NoButton) LastInput.restart();
        break;
      case QEvent::Show:
        // Asked on the next pass of the event loop after the window first shows, so the
        // question stands on a window that is on screen.
        if (watched == parent() && !Shown) {
          Shown = true;
          auto* form = static_cast<TAppForm*>(watched);
          QTimer::singleShot(0, form, [form] { form->OfferRecovery(); });
        }
        break;
      default:
        break;
    }
    return false;
  }
};

void TAppForm::ConnectRecovery() {
  fRecovery = new TRecoveryKeeper(this);
  // A copy due while the user is busy waits for a pause, up to one interval.
  const auto tick = [this] {
    TRecoveryKeeper* k = fRecovery;
    if (k->LastInput.elapsed() < kQuietMs && Document->IsModified() && k->Dirty) {
      if (!k->PutOffSince.isValid()) k->PutOffSince.start();
      if (k->PutOffSince.elapsed() < qint64(RecoveryInterval) * 1000) {
        k->Retry.start(kQuietMs);
        return;
      }
    }
    k->PutOffSince.invalidate();
    k->Retry.stop();
    WriteRecoveryCopy();
  };
  connect(&fRecovery->Timer, &QTimer::timeout, this, tick);
  connect(&fRecovery->Retry, &QTimer::timeout, this, tick);
  connect(Document, &TDiagramDocument::Changed, fRecovery, [this] { fRecovery->Dirty = true; });
  SetRecoveryInterval(RecoveryInterval);
}

void TAppForm::SetRecoveryInterval(int seconds) {
  RecoveryInterval = seconds;
  if (seconds > 0)
    fRecovery->Timer.start(seconds * 1000);
  else
    fRecovery->Timer.stop();
}

QString TAppForm::RecoveryFolderPath() const {
  if (!RecoveryFolderOverride.isEmpty()) return RecoveryFolderOverride;
  return RecoveryFolder(UserStateHome(), AppCompanyName, AppProductName);
}

QString TAppForm::OwnRecoveryFile() const {
  return RecoveryFileName(RecoveryFolderPath(), QCoreApplication::applicationPid());
}

bool TAppForm::WriteRecoveryCopy() {
  if (!Document->IsModified()) {
    // Taken back to its saved state: nothing is left to recover.
    if (fRecovery->Written) fRecovery->Writer->Remove();
    fRecovery->Written = false;
    return false;
  }
  // A command still under way has not settled its objects; the next tick takes them.
  if (!fRecovery->Dirty || Document->InStep()) return false;
  // Only taking the text costs the window time; encoding and writing run on the writer's thread.
  fRecovery->EnsureWriter(RecoveryFolderPath())->WriteUtf8(DocumentFileName(), Document->WholeTextUtf8());
  fRecovery->Dirty = false;
  fRecovery->Written = true;
  return true;
}

void TAppForm::FlushRecoveryCopy() {
  if (fRecovery->Writer) fRecovery->Writer->Flush();
}

void TAppForm::DropRecoveryCopy() {
  if (!fRecovery) return;
  if (fRecovery->Written) fRecovery->Writer->Remove();
  fRecovery->Written = false;
  fRecovery->Dirty = false;
  fRecoveredPath.clear();
}

bool TAppForm::OpenRecoveredCopy(const TRecoveryCopy& copy, QString* error) {
  EndDragStep();
  // Read whole before anything is replaced: a copy that cannot be read costs nothing.
  TStagedObjects staged;
  QString reason;
  if (!staged.Read(SplitDocumentLines(copy.Text), &reason)) {
    *error = Translate("The unsaved drawing in \"%1\" could not be recovered: %2")
                 .arg(DisplayFileName(QDir::toNativeSeparators(copy.FileName)), reason);
    return false;
  }
  Document->Replace(QString(), staged);
  Document->MarkUnsaved();
  UnfocusAllObjects();
  SetDocumentCaption(QString());
  DocumentChanged();
  fRecoveredPath = copy.DocumentPath;
  // Taken over: this instance's own copy is on disk before the old one goes, so a crash at
  // any moment leaves one of them.
  fRecovery->Dirty = true;
  WriteRecoveryCopy();
  FlushRecoveryCopy();
  if (fRecovery->Written && fRecovery->Writer->LastError().isEmpty() && copy.FileName != OwnRecoveryFile())
    QFile::remove(copy.FileName);
  return true;
}

bool TAppForm::RecoverFromFile(const QString& file) {
  fRecovery->Asked = true;
  const QString shown = DisplayFileName(QDir::toNativeSeparators(file));
  QString error;
  const std::optional<TRecoveryCopy> copy = ReadRecoveryFile(file);
  if (!copy)
    error =
        Translate("\"%1\" is no recovery copy of Vellumo, or a damaged one: it is not opened.").arg(shown);
  else if (copy->Pid != QCoreApplication::applicationPid() && IsProcessRunning(copy->Pid))
    error =
        Translate("The recovery copy \"%1\" belongs to a Vellumo that is still running: it is not opened.")
            .arg(shown);
  else if (OpenRecoveredCopy(*copy, &error))
    return true;
  // Reported once the window is up, so the message has a window to stand on.
  QTimer::singleShot(0, this, [this, error] { ShowFileError(error); });
  return false;
}

void TAppForm::OfferRecovery() {
  if (fRecovery->Asked) return;
  fRecovery->Asked = true;
  const QList<TRecoveryCopy> copies = OrphanedRecoveryCopies(RecoveryFolderPath());
  if (copies.isEmpty()) return;
  QMessageBox box(
      QMessageBox::Question, ApplicationTitle,
      Translate("Vellumo was not closed properly. Recover %1 unsaved drawing(s)?").arg(copies.size()),
      QMessageBox::Yes | QMessageBox::Discard, this);
  box.button(QMessageBox::Yes)->setText(Translate("Recover"));
  box.button(QMessageBox::Discard)->setText(Translate("Discard"));
  box.setDefaultButton(QMessageBox::Yes);
  const int answer = ExecuteMessageBox(&box);
  if (answer == QMessageBox::Discard) {
    for (const TRecoveryCopy& copy : copies) QFile::remove(copy.FileName);
    return;
  }
  // Closed without an answer: the copies stay, and the next start asks again.
  if (answer != QMessageBox::Yes) return;
  QString error;
  if (!OpenRecoveredCopy(copies.first(), &error)) ShowFileError(error);
  // The others each in a program of their own, which takes its copy over.
  for (qsizetype i = 1; i < copies.size(); ++i) {
    if (!StartDetachedProcess(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--recover"), copies[i].FileName}))
      ShowFileError(Translate("No program could be started to recover \"%1\"; it is kept for the next start.")
                        .arg(DisplayFileName(QDir::toNativeSeparators(copies[i].FileName))));
  }
}
