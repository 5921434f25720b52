// Which commands are enabled or shown, decided afresh whenever the application goes idle
// and before a menu opens; and the "Online Help" item.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

#include "Glyphon2.h"
#include "main.h"

namespace {
bool ClipboardHasObjects() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasFormat(ObjectsClipboardFormat);
}

// Growing and shrinking apply to free ends of straight lines and Bezier curves only.
bool IsGrowableLine(const TDrawObject* o) {
  return qobject_cast<const TLine*>(o) || qobject_cast<const TBezier*>(o);
}
}  // namespace

void TAppForm::ConnectAvailability() {
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  // Qt keeps running the event loop, and so goes idle, while a menu is open; the rules must
  // not run then, or the place where the menu was opened (popupPt) would follow the pointer
  // over the menu's items. A menu's own update comes before it becomes the open popup.
  ActionManager1->OnUpdate = [this] {
    if (!QApplication::activePopupWidget()) ActionManager1Update();
  };
  connect(Help2, &QAction::triggered, this, &TAppForm::Help2Click);

  // A hidden QAction does not answer its shortcut, yet these commands are hidden rather than
  // disabled when they do not apply, and their keys must still reach the handlers (which
  // check the selection themselves). While such an action is hidden, a window shortcut with
  // its key stands in for it; while it shows, the action's own shortcut works and the stand-in
  // is off, so the key is never ambiguous.
  for (QAction* a : {actDelete, actRotate, actBringToFront, actSendToBack}) {
    auto* standIn = new QShortcut(a->shortcut(), this);
    standIn->setObjectName(a->objectName() + QStringLiteral("Shortcut"));
    standIn->setEnabled(!a->isVisible());
    connect(standIn, &QShortcut::activated, a, &QAction::trigger);
    connect(a, &QAction::visibleChanged, standIn, [a, standIn] { standIn->setEnabled(!a->isVisible()); });
  }
}

void TAppForm::ActionManager1Update() {
  const QPoint cursor = QCursor::pos();
  popupPt = TPoint(cursor.x(), cursor.y());

  const bool hasObj = HasObjects();
  const auto [count, last] = GetFocusedObjects();
  const bool one = count == 1;

  actProperties->setEnabled(one);
  actDelete->setVisible(count > 0);

  const auto* line = one ? qobject_cast<const TConnector*>(last) : nullptr;
  const bool growable = line && IsGrowableLine(line);
  actGrow->setVisible(growable && !line->Connection2());
  actGrowTop->setVisible(growable && !line->Connection1());
  const bool shrinkable = growable && last->ButtonCount() > (qobject_cast<const TBezier*>(last) ? 4 : 2);
  actShrink->setVisible(actGrow->isVisible() && shrinkable);
  actShrinkTop->setVisible(actGrowTop->isVisible() && shrinkable);

  actRotate->setVisible(one);
  actCut->setEnabled(count > 0);
  actCopy->setEnabled(count > 0);
  actPaste->setEnabled(ClipboardHasObjects());
  actCopyAsBitmap->setEnabled(hasObj);
  actCopyAsMetafile->setEnabled(actCopyAsBitmap->isEnabled());
  actPrint->setEnabled(actCopyAsBitmap->isEnabled());
  actExport->setEnabled(hasObj);
  actBringToFront->setVisible(one);
  actSendToBack->setVisible(one);
  actFlip->setVisible(one &&
                      (qobject_cast<const TPolygon*>(last) || qobject_cast<const TSolidBezier*>(last)));
  // Asked by class name: the picture class is registered by the shape library like the rest.
  actSavePicToBMP->setVisible(one && last->inherits("TPic"));

  bool overButton = false;
  if (one && qobject_cast<const TPolygon*>(last) && !qobject_cast<const TStar*>(last)) {
    int idx = -1;
    overButton = last->BtnIdxFromPt(last->ScreenToClient(PopupDrawingPt()), true, idx);
  }
  SplitPolyButton1->setVisible(overButton);
  DeletePolyButton1->setVisible(SplitPolyButton1->isVisible() && last->ButtonCount() > 3);

  // An emptied document that still differs from its file can be saved too.
  const bool savable = hasObj || IsDocumentModified();
  actSaveAs->setEnabled(savable);
  actSave->setEnabled(savable);

  Align1->setEnabled(count > 0);
  for (QAction* a : {actAlignLeft, actAlignTop, actAlignRight, actAlignBottom}) a->setEnabled(count > 1);
  Spacing1->setEnabled(count > 2);
  Sizing1->setEnabled(count > 1);
}

QString TAppForm::HelpAddress() const {
  const QString slug = AppProductName.toLower().replace(u' ', u'-');
  return MakerBaseAddress + QStringLiteral("help/") + slug + u'/';
}

void TAppForm::Help2Click() {
  // A browser that cannot be started is no error of ours.
  OpenUrl(QUrl(HelpAddress()));
}
