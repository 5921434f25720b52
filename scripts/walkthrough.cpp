// A short piece of work in the real editor window, done as a user would with the mouse and
// the keyboard, with a screenshot of the whole screen after every step. Run it under an X
// server (scripts/walkthrough.sh starts one) and look at the pictures.
//
//   walkthrough OUTDIR
//
// It creates a rectangle and a diamond from the context menu and a Z line from the tool bar's
// Add menu, attaches the line's ends to the two solids (drags each end over a solid, then
// double-clicks it), drags a solid, rubber-band selects, saves, starts a new document and
// opens the saved one again. A step whose outcome is not what a user would see is reported
// on stderr, and the exit status counts them.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>

#include "Glyphon2.h"
#include "document.h"
#include "fonts.h"
#include "main.h"

namespace {

QString OutDir;
int ShotNumber = 0;
int Problems = 0;

void Settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(40);
  }
}

void Shot(const QString& name) {
  Settle();
  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  const QString file =
      QStringLiteral("%1/%2-%3.png").arg(OutDir).arg(++ShotNumber, 2, 10, QChar(u'0')).arg(name);
  screen.save(file);
  std::printf("%s\n", qPrintable(file));
}

void Check(bool ok, const char* what) {
  if (ok) return;
  ++Problems;
  std::fprintf(stderr, "walkthrough: %s\n", what);
}

// The mouse is moved and its buttons pressed through the X server's test extension, so the
// program gets the same events, with the same timing and pointer state, as from a user's hand.
// The few calls are declared here: the library ships on every X desktop, its header often not.
extern "C" {
struct _XDisplay;
_XDisplay* XOpenDisplay(const char* name);
int XCloseDisplay(_XDisplay* display);
int XFlush(_XDisplay* display);
int XTestFakeMotionEvent(_XDisplay* display, int screen, int x, int y, unsigned long delay);
int XTestFakeButtonEvent(_XDisplay* display, unsigned int button, int isPress, unsigned long delay);
}

_XDisplay* XDisplay = nullptr;

unsigned XButton(Qt::MouseButton b) { return b == Qt::RightButton ? 3 : b == Qt::MiddleButton ? 2 : 1; }

void MoveTo(QWidget* w, QPoint p) {
  const QPoint g = w->mapToGlobal(p);
  XTestFakeMotionEvent(XDisplay, -1, g.x(), g.y(), 0);
  XFlush(XDisplay);
  Settle();
}
void Press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
  MoveTo(w, p);
  XTestFakeButtonEvent(XDisplay, XButton(b), 1, 0);
  XFlush(XDisplay);
  Settle();
}
void Release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
  MoveTo(w, p);
  XTestFakeButtonEvent(XDisplay, XButton(b), 0, 0);
  XFlush(XDisplay);
  Settle();
}
void Pause() { QTest::qWait(QApplication::doubleClickInterval() + 50); }
void Click(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
  Press(w, p, b);
  Release(w, p, b);
  Pause();
}
void Drag(QWidget* w, QPoint from, QPoint to) {
  Press(w, from);
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) MoveTo(w, from + (to - from) * i / steps);
  Release(w, to);
  Pause();
}
void DoubleClick(QWidget* w, QPoint p) {
  MoveTo(w, p);
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(XDisplay, 1, 1, 0);
    XTestFakeButtonEvent(XDisplay, 1, 0, 0);
  }
  XFlush(XDisplay);
  Settle();
  Pause();
}

// Clicks the item of the open pop-up menu whose caption is given.
bool ChooseFromOpenMenu(const QString& caption) {
  Settle();
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return false;
  for (QAction* a : menu->actions()) {
    if (a->text() == caption && a->isVisible()) {
      const QPoint at = menu->actionGeometry(a).center();
      Click(menu, at);
      Settle();
      return true;
    }
  }
  menu->close();
  return false;
}

// Answers the next file dialog by typing a path into it and pressing Enter, with a screenshot
// of the dialog first.
void AnswerFileDialog(const QString& shotName, const QString& path, int triesLeft = 30) {
  QTimer::singleShot(200, [=] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (triesLeft > 0)
        AnswerFileDialog(shotName, path, triesLeft - 1);
      else
        Check(false, "no file dialog came up");
      return;
    }
    Shot(shotName);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QWidget* target = edit ? static_cast<QWidget*>(edit) : dialog;
    if (edit) edit->selectAll();
    QTest::keyClicks(target, path);
    // The name is typed whole: the completer's suggestion list is not wanted.
    if (edit && edit->completer() && edit->completer()->popup()) edit->completer()->popup()->hide();
    QTest::keyClick(target, Qt::Key_Return);
  });
}

QList<TDrawObject*> Objects(TAppForm* form) {
  QList<TDrawObject*> out;
  for (TControl* c : form->ScrollBox1->Controls())
    if (auto* o = qobject_cast<TDrawObject*>(c)) out << o;
  return out;
}

QPoint Centre(const TControl* c) { return {c->Left() + c->Width() / 2, c->Top() + c->Height() / 2}; }
QPoint ButtonAt(const TDrawObject* o, int i) {
  const TPoint b = o->Button(i);
  return {o->Left() + b.X, o->Top() + b.Y};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: walkthrough OUTDIR\n");
    return 2;
  }
  QApplication app(argc, argv);
  XDisplay = XOpenDisplay(nullptr);
  if (!XDisplay || QGuiApplication::platformName() != u"xcb") {
    std::fprintf(stderr, "walkthrough: needs an X display (run scripts/walkthrough.sh)\n");
    return 2;
  }
  QApplication::setApplicationName(ApplicationTitle);
  OutDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(OutDir);
  // The user's own settings are neither read nor written.
  QTemporaryDir settings;
  SettingsFolderOverride = settings.path() + u'/';
  RegisterBundledFonts();
  RegisterGlyphonClasses();

  auto* form = new TAppForm();
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  form->move(20, 20);
  form->resize(1000, 700);
  form->show();
  form->activateWindow();
  QWidget* surface = form->ScrollBox1;
  Shot(QStringLiteral("start"));

  // A rectangle and a diamond from the context menu, each where the menu was opened.
  Click(surface, {120, 120}, Qt::RightButton);
  Shot(QStringLiteral("context-menu"));
  Check(ChooseFromOpenMenu(QStringLiteral("New Rectangle")), "no \"New Rectangle\" in the context menu");
  Shot(QStringLiteral("rectangle"));
  Click(surface, {520, 330}, Qt::RightButton);
  Check(ChooseFromOpenMenu(QStringLiteral("New Diamond")), "no \"New Diamond\" in the context menu");
  Shot(QStringLiteral("diamond"));
  QList<TDrawObject*> objs = Objects(form);
  Check(objs.size() == 2, "two clicks on the context menu did not give two objects");
  if (objs.size() != 2) return 1;
  TDrawObject* rect = objs[0];
  TDrawObject* diamond = objs[1];

  // A Z line from the tool bar's Add menu: it lands under the pointer, near the top.
  QToolButton* add = form->toolButtonNew;
  Click(add, {add->width() / 2, add->height() / 2});
  Shot(QStringLiteral("add-menu"));
  Check(ChooseFromOpenMenu(QStringLiteral("New ZLine")), "no \"New ZLine\" in the Add menu");
  Shot(QStringLiteral("zline"));
  objs = Objects(form);
  Check(objs.size() == 3, "the Add menu did not add a line");
  if (objs.size() != 3) return 1;
  auto* line = qobject_cast<TConnector*>(objs[2]);
  Check(line && line->Focused(), "the new Z line is not a selected connector");
  if (!line) return 1;

  // Each end dragged over a solid, then double-clicked there: the end attaches.
  Drag(surface, ButtonAt(line, 0), Centre(rect));
  Shot(QStringLiteral("first-end-over-rectangle"));
  DoubleClick(surface, ButtonAt(line, 0));
  Check(line->Connection1() == rect, "double-clicking the first end over the rectangle did not attach it");
  Shot(QStringLiteral("first-end-attached"));
  const int last = line->ButtonCount() - 1;
  Drag(surface, ButtonAt(line, last), Centre(diamond));
  DoubleClick(surface, ButtonAt(line, last));
  Check(line->Connection2() == diamond, "double-clicking the last end over the diamond did not attach it");
  Shot(QStringLiteral("second-end-attached"));
  Check(form->findChildren<QWidget*>(QStringLiteral("ObjInspectForm")).isEmpty() ||
            !form->findChild<QWidget*>(QStringLiteral("ObjInspectForm"))->isVisible(),
        "attaching an end opened the inspector");

  // Dragging the rectangle: the line follows it. The first press on an object only selects it.
  Click(surface, {700, 600});  // bare surface: nothing selected
  Click(surface, Centre(rect));
  const QPoint lineStart = ButtonAt(line, 0);
  const QPoint rectBefore(rect->Left(), rect->Top());
  Drag(surface, Centre(rect), Centre(rect) + QPoint(60, 140));
  Check(QPoint(rect->Left(), rect->Top()) == rectBefore + QPoint(60, 140),
        "the rectangle did not move by the drag");
  Check(ButtonAt(line, 0) != lineStart, "the line did not follow the rectangle");
  Shot(QStringLiteral("rectangle-dragged"));

  // A rubber band round everything selects all three.
  Press(surface, {20, 40});
  MoveTo(surface, {400, 300});
  MoveTo(surface, {900, 560});
  Shot(QStringLiteral("rubber-band"));
  Release(surface, {900, 560});
  Pause();
  int focused = 0;
  for (TDrawObject* o : Objects(form)) focused += o->Focused() ? 1 : 0;
  Check(focused == 3, "the rubber band did not select all three objects");
  Shot(QStringLiteral("rubber-band-selected"));

  // Save (a new document asks for a name), start again, open it again.
  const QString file = OutDir + QStringLiteral("/walkthrough.vlmx");
  QFile::remove(file);
  AnswerFileDialog(QStringLiteral("save-dialog"), file);
  QTest::keyClick(form->windowHandle(), Qt::Key_S, Qt::ControlModifier);
  Settle();
  Check(QFile::exists(file), "saving did not write the file");
  Shot(QStringLiteral("saved"));
  form->New1->trigger();
  Settle();
  Check(Objects(form).isEmpty(), "New did not clear the surface");
  Shot(QStringLiteral("new-document"));
  // Xvfb has no window manager to give the focus back when a dialog closes; a user would
  // click the window.
  form->activateWindow();
  Settle();
  AnswerFileDialog(QStringLiteral("open-dialog"), file);
  QTest::keyClick(form->windowHandle(), Qt::Key_O, Qt::ControlModifier);
  for (int i = 0; i < 50 && Objects(form).isEmpty(); ++i) QTest::qWait(100);
  Settle();
  objs = Objects(form);
  Check(objs.size() == 3, "reopening did not bring back three objects");
  if (objs.size() == 3) {
    auto* reopened = qobject_cast<TConnector*>(objs[2]);
    Check(reopened && reopened->Connection1() == objs[0] && reopened->Connection2() == objs[1],
          "the reopened line is not attached to the two solids");
  }
  Shot(QStringLiteral("reopened"));

  // Undo and redo: a new ellipse, a drag, a delete and an align, then all of it taken back
  // and done again, one step at a time.
  if (objs.size() == 3) {
    form->activateWindow();
    Settle();
    form->popupPt = TPoint::fromQPoint(form->ScrollBox1View->viewport()->mapToGlobal(QPoint(560, 80)));
    form->actEllipse->trigger();
    Settle();
    Shot(QStringLiteral("undo-walk-ellipse"));
    Click(surface, Centre(objs[0]));
    Pause();
    Drag(surface, Centre(objs[0]), Centre(objs[0]) + QPoint(80, 40));
    Pause();
    Shot(QStringLiteral("undo-walk-dragged"));
    Click(surface, Centre(Objects(form).last()));
    Pause();
    QTest::keyClick(form->windowHandle(), Qt::Key_Delete);
    Settle();
    Shot(QStringLiteral("undo-walk-deleted"));
    QTest::keyClick(form->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    // Opening the Edit menu runs the availability rules, which offer Align for the selection.
    emit form->Edit1->aboutToShow();
    form->actAlignLeft->trigger();
    Settle();
    Shot(QStringLiteral("undo-walk-aligned"));
    const QStringList done = form->Document->Text();
    for (int i = 0; i < 4; ++i) {
      const QString name = form->Document->UndoName().toLower().replace(u' ', u'-');
      QTest::keyClick(form->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
      Shot(QStringLiteral("undo-%1").arg(name));
    }
    Check(Objects(form).size() == 3 && !form->IsDocumentModified(),
          "undoing all did not bring back the opened document");
    for (int i = 0; i < 4; ++i) {
      const QString name = form->Document->RedoName().toLower().replace(u' ', u'-');
      QTest::keyClick(form->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
      Shot(QStringLiteral("redo-%1").arg(name));
    }
    Check(form->Document->Text() == done, "redoing all did not give back the edited document");
  }

  delete form;
  XCloseDisplay(XDisplay);
  if (Problems) std::fprintf(stderr, "walkthrough: %d problem(s)\n", Problems);
  return Problems;
}
