#include "document.h"

#include <QChildEvent>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <new>

#include "Glyphon1.h"
#include "connector.h"
#include "controls.h"
#include "docfile.h"
#include "filenames.h"
#include "layout.h"
#include "props.h"
#include "proptext.h"
#include "solid.h"
#include "tstrings.h"

// ---- Objects read aside ----

TStagedObjects::TStagedObjects()
    : fOwner(std::make_unique<QObject>()), fSurface(std::make_unique<TControlHost>()) {}

TStagedObjects::~TStagedObjects() {
  // The surface goes first, so no object is left standing on a dead one, and the objects die
  // with their owner, connectors after the solids' notifications.
  for (int i = fSurface->ControlCount() - 1; i >= 0; --i) delete fSurface->Control(i);
  fSurface.reset();
  fOwner.reset();
}

bool TStagedObjects::Read(const QStringList& lines, QString* error) {
  QString why;
  try {
    LoadObjectsFromStrings(lines, fOwner.get(), fSurface.get(), nullptr);
    return true;
  } catch (const EToolkitError& e) {
    why = e.Message();
  } catch (const std::bad_alloc&) {
    why = QStringLiteral("There is not enough memory to read the document.");
  } catch (const std::exception& e) {
    why = QString::fromLocal8Bit(e.what());
  } catch (...) {
    why = QStringLiteral("The document could not be read.");
  }
  for (int i = fSurface->ControlCount() - 1; i >= 0; --i) delete fSurface->Control(i);
  if (error) *error = why;
  return false;
}

QList<TDrawObject*> TStagedObjects::Objects() const { return DrawObjectsOf(fSurface.get()); }

void TStagedObjects::MoveTo(QObject* owner, TControlHost* surface,
                            const std::function<void(TDrawObject*)>& adopted) {
  for (TDrawObject* o : Objects()) {
    if (TComponent::NameTaken(owner, o->Name())) o->SetName(QString());
    o->ChangeOwner(owner);
    if (o->Name().isEmpty()) AssignUniqueName(o);
    o->SetParent(surface);
    if (adopted) adopted(o);
  }
}

// ---- The file ----

namespace {
// A readable file with text but without a single section is not a document: opening it
// would only throw the current diagram away for nothing.
bool LooksLikeDocument(const QStringList& lines) {
  bool blank = true;
  for (const QString& line : lines) {
    if (line.startsWith(u'[')) return true;
    if (!line.trimmed().isEmpty()) blank = false;
  }
  return blank;
}

// What a captured state holds in memory, roughly.
qint64 StateBytes(const TObjectState& s) {
  qint64 n = 64 + 2 * (s.Name.size() + s.Connection1.size() + s.Connection2.size());
  for (const QString& line : s.Text) n += 2 * line.size() + 24;
  return n;
}
}  // namespace

TDiagramDocument::TDiagramDocument(QObject* owner, TControlHost* surface,
                                   std::function<void(TDrawObject*)> setup)
    : fOwner(owner), fSurface(surface), fSetup(std::move(setup)) {}

TDiagramDocument::~TDiagramDocument() {
  if (fPending) fOwner->removeEventFilter(this);
}

QString TDiagramDocument::Read(const QString& path, TStagedObjects* staged) {
  QString error;
  QStringList lines;
  if (!ReadDocumentFile(path, &lines, &error)) return error;
  if (!LooksLikeDocument(lines))
    return QStringLiteral("\"%1\" is not a Vellumo document.").arg(DisplayFileName(path));
  if (!staged->Read(lines, &error))
    return QStringLiteral("Cannot open the document \"%1\": %2").arg(QDir::toNativeSeparators(path), error);
  return QString();
}

void TDiagramDocument::FreeAll() {
  // Last child first, so connectors let go of their solids before those die.
  for (int i = fSurface->ControlCount() - 1; i >= 0; --i)
    if (auto* o = qobject_cast<TDrawObject*>(fSurface->Control(i))) delete o;
}

void TDiagramDocument::ResetHistory() {
  fSteps.clear();
  fIndex = fClean = 0;
  fBytes = 0;
  emit Changed();
}

void TDiagramDocument::Replace(const QString& path, TStagedObjects& staged) {
  FreeAll();
  staged.MoveTo(fOwner, fSurface, fSetup);
  // A freshly opened document is settled now, so that what it writes is what it holds: a
  // document whose objects refit on reading is no change of the user's.
  LayOutDrawing(fSurface);
  // Absolute, so a document named relative to the start folder stays the same file.
  fFileName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
  ResetHistory();
}

void TDiagramDocument::Clear() {
  FreeAll();
  fFileName.clear();
  ResetHistory();
}

void TDiagramDocument::MarkUnsaved() {
  fClean = -1;
  emit Changed();
}

QStringList TDiagramDocument::Text() const {
  LayOutDrawing(fSurface);
  QStringList lines;
  SaveObjectsToStrings(DrawObjectsOf(fSurface), lines);
  return lines;
}

QByteArray TDiagramDocument::WholeTextUtf8() const {
  LayOutDrawing(fSurface);
  return SaveObjectsToUtf8(DrawObjectsOf(fSurface));
}

bool TDiagramDocument::Save(const QString& path, QString* error) {
  if (!WriteDocumentFile(path, Text(), error)) return false;
  fFileName = path;
  fClean = fIndex;
  emit Changed();
  return true;
}

// ---- Recording a step ----

struct TDiagramDocument::TPending {
  QString Name, MergeKey;
  int Background = 0;
  std::vector<QPointer<TDrawObject>> Objects;
  std::vector<TObjectState> Before;
  QHash<const QObject*, size_t> Index;  // into Objects
  std::vector<QPointer<QObject>> Born;  // children the owner gained during the step
};

TObjectState TDiagramDocument::Capture(TDrawObject* o) const {
  TObjectState s;
  s.Name = o->Name();
  o->SaveToPropStrings();
  s.Text = o->PropStrings();
  o->PropStrings().clear();
  s.Index = fSurface->IndexOf(o);
  if (auto* line = qobject_cast<TConnector*>(o)) {
    if (line->Connection1()) s.Connection1 = line->Connection1()->Name();
    if (line->Connection2()) s.Connection2 = line->Connection2()->Name();
  }
  return s;
}

void TDiagramDocument::AddWithConnectors(TDrawObject* o) {
  if (!o || o->Parent() != fSurface) return;
  TPending& p = *fPending;
  if (auto it = p.Index.constFind(o); it != p.Index.constEnd() && p.Objects[*it]) return;
  p.Index.insert(o, p.Objects.size());
  p.Objects.emplace_back(o);
  p.Before.push_back(Capture(o));
  // Lines attached to a solid follow it, and lose their end when it goes.
  if (auto* solid = qobject_cast<TSolid*>(o); solid && solid->ConnectorList())
    for (TConnector* line : *solid->ConnectorList()) AddWithConnectors(line);
}

void TDiagramDocument::BeginStep(const QString& name, const QList<TDrawObject*>& candidates,
                                 const QString& mergeKey) {
  if (fDepth++ == 0) {
    LayOutDrawing(fSurface);
    fPending = std::make_unique<TPending>();
    fPending->Name = name;
    fPending->MergeKey = mergeKey;
    if (fGetBackground) fPending->Background = fGetBackground();
    // Objects created during the step become the owner's children: that is how they are seen.
    fOwner->installEventFilter(this);
  }
  AddCandidates(candidates);
}

void TDiagramDocument::AddCandidates(const QList<TDrawObject*>& candidates) {
  if (!fPending) return;
  for (TDrawObject* o : candidates) AddWithConnectors(o);
}

bool TDiagramDocument::eventFilter(QObject* watched, QEvent* e) {
  if (fPending && watched == fOwner && e->type() == QEvent::ChildAdded)
    fPending->Born.emplace_back(static_cast<QChildEvent*>(e)->child());
  return false;
}

void TDiagramDocument::EndStep() {
  if (fDepth == 0 || --fDepth > 0) return;
  fOwner->removeEventFilter(this);
  const std::unique_ptr<TPending> p = std::move(fPending);
  LayOutDrawing(fSurface);
  THistoryStep step;
  step.Name = p->Name;
  step.MergeKey = p->MergeKey;
  QSet<const QObject*> seen;
  for (size_t i = 0; i < p->Objects.size(); ++i) {
    TDrawObject* o = p->Objects[i];
    if (o && o->Parent() != fSurface) o = nullptr;  // taken off the drawing counts as deleted
    if (o) seen.insert(o);
    step.Changes.push_back({std::move(p->Before[i]), o ? Capture(o) : TObjectState()});
  }
  for (const QPointer<QObject>& born : p->Born) {
    auto* o = qobject_cast<TDrawObject*>(born.data());
    if (!o || o->Parent() != fSurface || seen.contains(o)) continue;
    seen.insert(o);
    step.Changes.push_back({TObjectState(), Capture(o)});
  }
  std::erase_if(step.Changes, [](const TObjectChange& c) { return c.Before == c.After; });
  if (fGetBackground && fGetBackground() != p->Background) {
    step.Background = true;
    step.BackgroundBefore = p->Background;
    step.BackgroundAfter = fGetBackground();
  }
  if (step.Changes.empty() && !step.Background) return;
  Push(std::move(step));
}

void TDiagramDocument::DiscardStep() {
  if (fDepth == 0 || --fDepth > 0) return;
  fOwner->removeEventFilter(this);
  fPending.reset();
}

void TDiagramDocument::Push(THistoryStep step) {
  // A new step drops what could be redone; a clean point among it is gone for good.
  if (fClean > fIndex) fClean = -1;
  while (static_cast<int>(fSteps.size()) > fIndex) {
    fBytes -= fSteps.back().Bytes;
    fSteps.pop_back();
  }
  // Consecutive steps of one kind on the same objects (the arrow keys) make one, unless the
  // document was saved in between.
  if (!step.MergeKey.isEmpty() && fIndex > 0 && fClean != fIndex && fSteps.back().MergeKey == step.MergeKey) {
    THistoryStep& last = fSteps.back();
    for (TObjectChange& c : step.Changes) {
      auto it = std::find_if(last.Changes.begin(), last.Changes.end(),
                             [&c](const TObjectChange& l) { return l.After == c.Before; });
      if (it != last.Changes.end())
        it->After = std::move(c.After);
      else
        last.Changes.push_back(std::move(c));
    }
    std::erase_if(last.Changes, [](const TObjectChange& c) { return c.Before == c.After; });
    fBytes -= last.Bytes;
    last.Bytes = 0;
    for (const TObjectChange& c : last.Changes) last.Bytes += StateBytes(c.Before) + StateBytes(c.After);
    fBytes += last.Bytes;
    if (step.Background) {
      if (!last.Background) last.BackgroundBefore = step.BackgroundBefore;
      last.BackgroundAfter = step.BackgroundAfter;
      last.Background = true;
    }
    if (last.Changes.empty() && !(last.Background && last.BackgroundBefore != last.BackgroundAfter)) {
      fBytes -= last.Bytes;
      fSteps.pop_back();
      --fIndex;
    }
    emit Changed();
    return;
  }
  step.Bytes = 0;
  for (const TObjectChange& c : step.Changes) step.Bytes += StateBytes(c.Before) + StateBytes(c.After);
  fBytes += step.Bytes;
  fSteps.push_back(std::move(step));
  ++fIndex;
  Trim();
  emit Changed();
}

void TDiagramDocument::Trim() {
  // The newest step always stays, however large.
  while (fSteps.size() > 1 && (static_cast<int>(fSteps.size()) > fMaxSteps || fBytes > fMaxBytes)) {
    if (fIndex > 0) {
      // The oldest undoable step goes first.
      fBytes -= fSteps.front().Bytes;
      fSteps.erase(fSteps.begin());
      --fIndex;
      fClean = fClean > 0 ? fClean - 1 : -1;
    } else {
      // Everything was undone: the furthest redo goes.
      fBytes -= fSteps.back().Bytes;
      fSteps.pop_back();
      if (fClean > static_cast<int>(fSteps.size())) fClean = -1;
    }
  }
}

void TDiagramDocument::SetLimits(int steps, qint64 bytes) {
  fMaxSteps = std::max(1, steps);
  fMaxBytes = bytes;
  Trim();
  emit Changed();
}

// ---- Undo and redo ----

QList<TDrawObject*> TDiagramDocument::Undo() {
  if (!CanUndo() || fPending) return {};
  QList<TDrawObject*> touched = Apply(fSteps[fIndex - 1], false);
  --fIndex;
  emit Changed();
  return touched;
}

QList<TDrawObject*> TDiagramDocument::Redo() {
  if (!CanRedo() || fPending) return {};
  QList<TDrawObject*> touched = Apply(fSteps[fIndex], true);
  ++fIndex;
  emit Changed();
  return touched;
}

QList<TDrawObject*> TDiagramDocument::Apply(const THistoryStep& step, bool forward) {
  // Many objects at once repaint the surface once, not each its own piece of it.
  const bool bulk = step.Changes.size() > 64 && fSurface->updatesEnabled();
  if (bulk) fSurface->setUpdatesEnabled(false);
  const auto repaint = qScopeGuard([this, bulk] {
    if (!bulk) return;
    fSurface->setUpdatesEnabled(true);
    fSurface->update();
  });
  LayOutDrawing(fSurface);
  struct TItem {
    const TObjectState* Cur;
    const TObjectState* Tgt;
    TDrawObject* Live = nullptr;
  };
  std::vector<TItem> items;
  items.reserve(step.Changes.size());
  for (const TObjectChange& c : step.Changes)
    items.push_back(forward ? TItem{&c.Before, &c.After} : TItem{&c.After, &c.Before});

  // Objects by name: a table for large steps, a walk of the drawing for small ones.
  QHash<QString, TDrawObject*> byName;
  const bool table = items.size() > 8;
  if (table)
    for (TDrawObject* o : DrawObjectsOf(fSurface)) byName.insert(o->Name(), o);
  auto find = [&](const QString& name) -> TDrawObject* {
    if (name.isEmpty()) return nullptr;
    if (table) return byName.value(name);
    for (TControl* c : fSurface->Controls())
      if (auto* o = qobject_cast<TDrawObject*>(c); o && o->Name() == name) return o;
    return nullptr;
  };
  for (TItem& it : items)
    if (it.Cur->Exists()) {
      it.Live = find(it.Cur->Name);
      if (!it.Live)
        throw EToolkitError(QStringLiteral("The object %1 of this step is missing").arg(it.Cur->Name));
    }

  // Objects that come back are read whole first: a failure leaves the drawing as it was.
  std::vector<TItem*> arriving;
  for (TItem& it : items)
    if (!it.Cur->Exists() && it.Tgt->Exists()) arriving.push_back(&it);
  // Read in z-order, so that objects coming back together land in their order already.
  std::sort(arriving.begin(), arriving.end(),
            [](TItem* a, TItem* b) { return a->Tgt->Index < b->Tgt->Index; });
  TStagedObjects staged;
  if (!arriving.empty()) {
    QStringList lines;
    for (TItem* it : arriving) lines << it->Tgt->Text << QString();
    QString error;
    if (!staged.Read(lines, &error)) throw EToolkitError(error);
    const QList<TDrawObject*> read = staged.Objects();
    if (read.size() != static_cast<qsizetype>(arriving.size()))
      throw EToolkitError(QStringLiteral("The objects of this step cannot be read back"));
    for (size_t i = 0; i < arriving.size(); ++i) arriving[i]->Live = read[static_cast<qsizetype>(i)];
  }

  // Objects that go, top first.
  std::vector<TItem*> leaving;
  for (TItem& it : items)
    if (it.Cur->Exists() && !it.Tgt->Exists()) leaving.push_back(&it);
  std::sort(leaving.begin(), leaving.end(), [](TItem* a, TItem* b) { return a->Cur->Index > b->Cur->Index; });
  for (TItem* it : leaving) {
    delete it->Live;
    it->Live = nullptr;
  }
  if (!arriving.empty()) {
    staged.MoveTo(fOwner, fSurface, fSetup);
    for (TItem* it : arriving)
      if (it->Live->Name() != it->Tgt->Name) it->Live->SetName(it->Tgt->Name);
  }

  // Objects that stay take their text again: solids first, then the lines attached to them,
  // whose ends the text puts back exactly where they were.
  auto reread = [](TDrawObject* o, const TObjectState& s) {
    // A text block adds its lines to the list it reads into; the text holds the whole list.
    for (const TPropInfo& info : GetPropList(o))
      if (info.Kind == TPropKind::StringList)
        if (auto* list = GetHeldProp(o, info).As<TStrings>()) list->Clear();
    o->PropStrings() = s.Text;
    o->LoadFromPropStrings();
    o->PropStrings().clear();
  };
  for (TItem& it : items)
    if (it.Cur->Exists() && it.Tgt->Exists()) {
      if (it.Live->Name() != it.Tgt->Name) it.Live->SetName(it.Tgt->Name);
      if (!qobject_cast<TConnector*>(it.Live)) reread(it.Live, *it.Tgt);
    }
  for (TItem& it : items) {
    auto* line = qobject_cast<TConnector*>(it.Live);
    if (!line || !it.Tgt->Exists()) continue;
    auto* c1 = qobject_cast<TSolid*>(find(it.Tgt->Connection1));
    auto* c2 = qobject_cast<TSolid*>(find(it.Tgt->Connection2));
    if (table) {
      // Objects read back are not in the table yet.
      for (TItem* a : arriving) {
        if (!c1 && a->Tgt->Name == it.Tgt->Connection1) c1 = qobject_cast<TSolid*>(a->Live);
        if (!c2 && a->Tgt->Name == it.Tgt->Connection2) c2 = qobject_cast<TSolid*>(a->Live);
      }
    }
    if (line->Connection1() != c1) line->SetConnection1(c1);
    if (line->Connection2() != c2) line->SetConnection2(c2);
    reread(line, *it.Tgt);
  }

  // The z-order: the objects of the step go to the top, then each to its place, lowest first,
  // which puts every one where it stood (the others keep their order among themselves).
  std::vector<TItem*> placed;
  for (TItem& it : items)
    if (it.Tgt->Exists()) placed.push_back(&it);
  QHash<const TControl*, int> position;
  if (table)
    for (int i = 0; i < fSurface->ControlCount(); ++i) position.insert(fSurface->Control(i), i);
  const bool inPlace = std::all_of(placed.begin(), placed.end(), [&](TItem* it) {
    return (table ? position.value(it->Live, -1) : fSurface->IndexOf(it->Live)) == it->Tgt->Index;
  });
  if (!inPlace) {
    for (TItem* it : placed) fSurface->SetChildIndex(it->Live, fSurface->ControlCount() - 1);
    std::sort(placed.begin(), placed.end(), [](TItem* a, TItem* b) { return a->Tgt->Index < b->Tgt->Index; });
    for (TItem* it : placed) fSurface->SetChildIndex(it->Live, it->Tgt->Index);
  }
  if (step.Background && fSetBackground)
    fSetBackground(forward ? step.BackgroundAfter : step.BackgroundBefore);
  LayOutDrawing(fSurface);
  QList<TDrawObject*> touched;
  for (TItem* it : placed) touched << it->Live;
  return touched;
}
