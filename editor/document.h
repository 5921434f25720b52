// The document of the main window: objects read aside before they replace anything, the file
// the drawing belongs to, its saved state and the history of its changes.
#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TControlHost;
class TDrawObject;

// Objects read whole from document text onto a surface of their own, before they take the
// place of anything: a read that fails in any way leaves the drawing as it was.
class TStagedObjects {
 public:
  TStagedObjects();
  ~TStagedObjects();
  TStagedObjects(const TStagedObjects&) = delete;
  TStagedObjects& operator=(const TStagedObjects&) = delete;

  // Reads the lines; false with the reason in *error when the reader refused them or failed in
  // any way (nothing read is kept then).
  bool Read(const QStringList& lines, QString* error);
  // The objects read, in the document's order.
  QList<TDrawObject*> Objects() const;
  // Hands every object to `owner` and puts it on top of `surface`, in order, then calls
  // `adopted` for it. An object whose name the owner already uses gets the first free one.
  void MoveTo(QObject* owner, TControlHost* surface, const std::function<void(TDrawObject*)>& adopted);

 private:
  std::unique_ptr<QObject> fOwner;
  std::unique_ptr<TControlHost> fSurface;
};

// One object as a step of the history saw it: its property text (without identifiers), its
// name, its place in the z-order and the names of the solids its ends were attached to. An
// object that did not exist then has no index.
struct TObjectState {
  QString Name;
  QStringList Text;
  int Index = -1;
  QString Connection1, Connection2;
  bool Exists() const { return Index >= 0; }
  bool operator==(const TObjectState&) const = default;
};

// What one command did to one object.
struct TObjectChange {
  TObjectState Before, After;
};

// One undoable command: the objects it changed, created or deleted.
struct THistoryStep {
  QString Name;
  QString MergeKey;  // consecutive steps with the same non-empty key make one
  std::vector<TObjectChange> Changes;
  // The surface's colour before and after, when the step changed it.
  bool Background = false;
  int BackgroundBefore = 0, BackgroundAfter = 0;
  qint64 Bytes = 0;  // what the step holds in memory, roughly
};

// The document the main window shows: the objects of its surface, the file they belong to, the
// history of changes and the point of that history at which the file was last opened, saved or
// made new. Every command that changes the drawing runs between BeginStep and EndStep (a
// TDocumentStep does both); the step records the property text of the objects the command
// touches before and after, so undo and redo cost what the command changed, not what the
// drawing holds.
class TDiagramDocument : public QObject {
  Q_OBJECT
 public:
  // The objects are owned by `owner` and stand on `surface`; `setup` prepares each object the
  // document puts there (the window's mouse handlers).
  TDiagramDocument(QObject* owner, TControlHost* surface, std::function<void(TDrawObject*)> setup);
  ~TDiagramDocument() override;

  // ---- The file ----
  // The document's file ("" while untitled), absolute.
  QString FileName() const { return fFileName; }
  // Whether the drawing differs from the last open, save or new: the history stands away from
  // that point.
  bool IsModified() const { return fIndex != fClean; }
  // Reads a document file whole, aside; the English message naming the file when it cannot be
  // read, is no document or the reader refuses it, empty on success.
  static QString Read(const QString& path, TStagedObjects* staged);
  // Puts the objects read in place of the drawing's (which are freed), names the file and
  // starts an empty history at a clean point.
  void Replace(const QString& path, TStagedObjects& staged);
  // Frees every object: an untitled, unchanged document with an empty history.
  void Clear();
  // The drawing counts as changed until it is saved: no step of the history leads back to a
  // saved state (a drawing recovered after a crash was never saved as it stands).
  void MarkUnsaved();
  // Writes the drawing to path; on success the document is that file and unmodified. False
  // with an English message naming the file in *error otherwise (nothing changes then).
  bool Save(const QString& path, QString* error);
  // The document text as Save writes it (the drawing is laid out first).
  QStringList Text() const;
  // The same text in one string, each line ended by CR LF: what the file holds after its
  // byte-order mark. Made in one buffer, it costs a fraction of the lines.
  QByteArray WholeTextUtf8() const;

  // ---- The history ----
  // A step opened while another is open joins it; the outermost EndStep records it.
  // `candidates` are the objects the command will act on; the connectors attached to them
  // count too, and objects created during the step are noticed on their own.
  void BeginStep(const QString& name, const QList<TDrawObject*>& candidates,
                 const QString& mergeKey = QString());
  // Adds objects the open step will act on (before it changes them).
  void AddCandidates(const QList<TDrawObject*>& candidates);
  // Closes the step: objects whose text, name, place in the z-order and attachments did not
  // change are dropped, and a step that changed nothing is not kept.
  void EndStep();
  bool InStep() const { return fDepth > 0; }

  bool CanUndo() const { return fIndex > 0; }
  bool CanRedo() const { return fIndex < static_cast<int>(fSteps.size()); }
  QString UndoName() const { return CanUndo() ? fSteps[fIndex - 1].Name : QString(); }
  QString RedoName() const { return CanRedo() ? fSteps[fIndex].Name : QString(); }
  // Puts the objects of the step back as they were before it (after it, for Redo) and
  // returns them, as they now stand. A step that cannot be read back throws EToolkitError
  // and leaves the drawing and the history as they were.
  QList<TDrawObject*> Undo();
  QList<TDrawObject*> Redo();
  int StepCount() const { return static_cast<int>(fSteps.size()); }
  // What the kept steps hold, roughly, in bytes.
  qint64 HistoryBytes() const { return fBytes; }
  // The history keeps at most this many steps and bytes, dropping the oldest first.
  void SetLimits(int steps, qint64 bytes);
  // The drawing's background colour, which steps record and put back like the objects.
  void SetBackground(std::function<int()> get, std::function<void(int)> set) {
    fGetBackground = std::move(get);
    fSetBackground = std::move(set);
  }
  // Ends the open step without recording it: the command put everything back itself.
  void DiscardStep();

 signals:
  // The history, the modified state or the file name changed.
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct TPending;
  TObjectState Capture(TDrawObject* o) const;
  void AddWithConnectors(TDrawObject* o);
  QList<TDrawObject*> Apply(const THistoryStep& step, bool forward);
  void Push(THistoryStep step);
  void Trim();
  void ResetHistory();
  void FreeAll();

  QObject* fOwner;
  TControlHost* fSurface;
  std::function<void(TDrawObject*)> fSetup;
  std::function<int()> fGetBackground;
  std::function<void(int)> fSetBackground;
  QString fFileName;
  std::vector<THistoryStep> fSteps;
  int fIndex = 0;  // steps done: fSteps[0..fIndex) are undoable
  int fClean = 0;  // fIndex at the last open, save or new; never reached again when dropped
  qint64 fBytes = 0;
  int fMaxSteps = 1000;
  qint64 fMaxBytes = qint64(64) << 20;
  int fDepth = 0;
  std::unique_ptr<TPending> fPending;
};

// Runs a command as one step of the document's history for as long as it lives.
class TDocumentStep {
 public:
  TDocumentStep(TDiagramDocument* doc, const QString& name, const QList<TDrawObject*>& candidates,
                const QString& mergeKey = QString())
      : fDoc(doc) {
    fDoc->BeginStep(name, candidates, mergeKey);
  }
  ~TDocumentStep() {
    if (fDiscard)
      fDoc->DiscardStep();
    else
      fDoc->EndStep();
  }
  // The command changed nothing in the end (a dialog cancelled): no step is recorded.
  void Discard() { fDiscard = true; }
  TDocumentStep(const TDocumentStep&) = delete;
  TDocumentStep& operator=(const TDocumentStep&) = delete;

 private:
  TDiagramDocument* fDoc;
  bool fDiscard = false;
};
