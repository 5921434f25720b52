// Which commands the editor offers for what is on the surface and what is selected, the keys
// of hidden commands, and "Online Help".
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <memory>

#include "Glyphon2.h"
#include "fresh_settings.h"
#include "main.h"

namespace {

class AvailabilityTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }
  // The window is shown and made active before events are processed; activation matters because
  // idle updates skip an inactive window, as RulesRunWhenIdleUnlessTheWindowIsInactive checks.
  void SetUp() override {
    form = std::make_unique<TAppForm>();
    form->show();
    QApplication::setActiveWindow(form.get());
    QCoreApplication::processEvents();
  }

  // Creates an object of type T owned by the form, gives it a unique name, puts it on the scroll
  // box at left/top with its default size, and clears the selection afterwards, so each test picks
  // its own selection with Click or SetFocused.
  template <class T>
  T* Add(int left, int top) {
    auto* o = new T(form.get());
    AssignUniqueName(o);
    o->SetParent(form->ScrollBox1);
    o->SetBounds(left, top, o->Width(), o->Height());
    form->SetupObject(o);
    form->UnfocusAllObjects();
    return o;
  }
  // Selects an object as the user does: a click with Shift held adds it to the selection.
  void Click(TDrawObject* o) {
    QCoreApplication::processEvents();  // the first paint fits the bounds to the buttons
    // The click goes to the object's middle in scroll-box coordinates: an object at left 20 that
    // is 100 wide is hit at x 70.
    const QPoint at(o->Left() + o->Width() / 2, o->Top() + o->Height() / 2);
    QTest::mouseClick(form->ScrollBox1, Qt::LeftButton, Qt::ShiftModifier, at);
    // A failed ASSERT in a void helper returns from the helper only, so the test body goes on
    // after it.
    ASSERT_TRUE(o->Focused()) << o->Name().toStdString();
  }
  // What the menus see when they open.
  void Update() { emit form->PopupMenuDiagram->aboutToShow(); }

  std::unique_ptr<TAppForm> form;
};

// One expected state for one action; the action's objectName labels a failing row.
struct Expect {
  QAction* action;
  bool value;
};
// Each row is checked with EXPECT rather than ASSERT, so one wrong action does not hide the state
// of the rows after it.
void ExpectEnabled(std::initializer_list<Expect> rows) {
  for (const Expect& r : rows)
    EXPECT_EQ(r.action->isEnabled(), r.value) << r.action->objectName().toStdString();
}
void ExpectVisible(std::initializer_list<Expect> rows) {
  for (const Expect& r : rows)
    EXPECT_EQ(r.action->isVisible(), r.value) << r.action->objectName().toStdString();
}

}  // namespace

TEST_F(AvailabilityTest, EmptySurfaceOffersNoObjectCommands) {
  Update();
  // With nothing on the surface, commands that need a drawing or a selection are disabled, while
  // Open, Grid and Background stay enabled.
  ExpectEnabled({{form->actSave, false},
                 {form->actSaveAs, false},
                 {form->actPrint, false},
                 {form->actCopyAsBitmap, false},
                 {form->actCopyAsMetafile, false},
                 {form->actProperties, false},
                 {form->actCut, false},
                 {form->actCopy, false},
                 {form->Align1->menuAction(), false},
                 {form->Spacing1->menuAction(), false},
                 {form->Sizing1->menuAction(), false},
                 {form->actOpen, true},
                 {form->actGrid, true},
                 {form->actBackground, true}});
  // Selection commands are hidden rather than only disabled; of the drawing tools, Rectangle stays
  // visible and TextBezier is hidden.
  ExpectVisible({{form->actDelete, false},
                 {form->actRotate, false},
                 {form->actBringToFront, false},
                 {form->actSendToBack, false},
                 {form->actFlip, false},
                 {form->actSavePicToBMP, false},
                 {form->actGrow, false},
                 {form->actShrink, false},
                 {form->SplitPolyButton1, false},
                 {form->DeletePolyButton1, false},
                 {form->actRectangle, true},
                 {form->actTextBezier, false}});
}

TEST_F(AvailabilityTest, OneTwoAndThreeSelectedObjects) {
  auto* a = Add<TRectangle>(20, 20);
  auto* b = Add<TEllipse>(200, 20);
  auto* c = Add<TDiamond>(20, 200);
  Update();
  // Objects but no selection: the whole-drawing commands come back, the selection ones stay off.
  ExpectEnabled({{form->actSave, true},
                 {form->actSaveAs, true},
                 {form->actPrint, true},
                 {form->actCopyAsBitmap, true},
                 {form->actCopyAsMetafile, true},
                 {form->actCut, false},
                 {form->Align1->menuAction(), false}});
  ExpectVisible({{form->actDelete, false}, {form->actRotate, false}});

  // One selected object: the edge alignments need at least two objects and stay off, while
  // centring and snap-to-grid already work, and Sizing and Spacing stay off.
  Click(a);
  Update();
  ExpectEnabled({{form->actProperties, true},
                 {form->actCut, true},
                 {form->actCopy, true},
                 {form->Align1->menuAction(), true},
                 {form->actAlignLeft, false},
                 {form->actAlignTop, false},
                 {form->actAlignRight, false},
                 {form->actAlignBottom, false},
                 {form->actAlignCenterHorz, true},
                 {form->actAlignCenterVert, true},
                 {form->actSnapToGrid, true},
                 {form->Sizing1->menuAction(), false},
                 {form->Spacing1->menuAction(), false}});
  ExpectVisible({{form->actDelete, true},
                 {form->actRotate, true},
                 {form->actBringToFront, true},
                 {form->actSendToBack, true},
                 {form->actFlip, false},
                 {form->actGrow, false},
                 {form->actGrowTop, false}});

  Click(b);
  Update();
  // A second object enables the edge alignments and Sizing, turns Properties off and hides Rotate
  // and Bring to Front, while Delete stays.
  ExpectEnabled({{form->actProperties, false},
                 {form->actAlignLeft, true},
                 {form->actAlignBottom, true},
                 {form->Sizing1->menuAction(), true},
                 {form->Spacing1->menuAction(), false}});
  ExpectVisible({{form->actDelete, true}, {form->actRotate, false}, {form->actBringToFront, false}});

  Click(c);
  Update();
  // Spacing needs a third object, Sizing only two.
  ExpectEnabled({{form->Sizing1->menuAction(), true}, {form->Spacing1->menuAction(), true}});
}

TEST_F(AvailabilityTest, GrowAndShrinkFollowTheLineButtonsAndAttachedEnds) {
  // A fresh line has two buttons: Grow and GrowTop show, and the shrink commands wait for a third
  // button.
  auto* line = Add<TLine>(40, 40);
  ASSERT_EQ(line->ButtonCount(), 2);
  line->SetFocused(true);
  Update();
  ExpectVisible({{form->actGrow, true},
                 {form->actGrowTop, true},
                 {form->actShrink, false},
                 {form->actShrinkTop, false}});

  // A third button brings the shrink commands.
  ASSERT_TRUE(line->Grow(false));
  ASSERT_EQ(line->ButtonCount(), 3);
  Update();
  ExpectVisible({{form->actShrink, true}, {form->actShrinkTop, true}});

  // An attached first end hides the top commands only.
  auto* box = Add<TRectangle>(300, 300);
  // Add cleared the selection, so the line is focused again before the rules are read; the same
  // holds before SetConnection2 below.
  line->SetConnection1(box);
  line->SetFocused(true);
  Update();
  ExpectVisible({{form->actGrowTop, false},
                 {form->actShrinkTop, false},
                 {form->actGrow, true},
                 {form->actShrink, true}});
  auto* other = Add<TEllipse>(500, 40);
  line->SetFocused(true);
  line->SetConnection2(other);
  Update();
  // With both ends attached neither grow nor shrink is offered.
  ExpectVisible({{form->actGrow, false}, {form->actShrink, false}});
}

TEST_F(AvailabilityTest, BezierNeedsMoreThanFourButtonsToShrink) {
  auto* curve = Add<TBezier>(40, 40);
  // A Bezier starts at four buttons, so shrinking is offered only once Grow takes it to five.
  ASSERT_EQ(curve->ButtonCount(), 4);
  curve->SetFocused(true);
  Update();
  ExpectVisible({{form->actGrow, true},
                 {form->actGrowTop, true},
                 {form->actShrink, false},
                 {form->actShrinkTop, false}});
  ASSERT_TRUE(curve->Grow(false));
  Update();
  ExpectVisible({{form->actShrink, true}, {form->actShrinkTop, true}});
}

TEST_F(AvailabilityTest, OrthogonalConnectorsNeverGrow) {
  auto* z = Add<TZLine>(40, 40);
  z->SetFocused(true);
  Update();
  // A TZLine never offers growing, but rotation is still shown.
  ExpectVisible({{form->actGrow, false}, {form->actGrowTop, false}, {form->actRotate, true}});
}

TEST_F(AvailabilityTest, FlipOffersItselfForPolygonsAndSolidBeziers) {
  auto* poly = Add<TPolygon>(20, 20);
  auto* band = Add<TSolidBezier>(200, 20);
  auto* star = Add<TStar>(20, 200);
  for (TDrawObject* o :
       {static_cast<TDrawObject*>(poly), static_cast<TDrawObject*>(band), static_cast<TDrawObject*>(star)}) {
    // Clearing the selection each time leaves exactly one of the three shapes selected when Flip
    // is read.
    form->UnfocusAllObjects();
    o->SetFocused(true);
    Update();
    EXPECT_TRUE(form->actFlip->isVisible()) << o->Name().toStdString();
  }
  Add<TRectangle>(300, 300)->SetFocused(true);
  Update();
  EXPECT_FALSE(form->actFlip->isVisible());  // two selected
}

TEST_F(AvailabilityTest, PolygonButtonItemsNeedThePointerOnAButton) {
  auto* poly = Add<TPolygon>(40, 40);
  // Four points, so that deleting one still leaves the polygon with three.
  poly->SetButtonCount(4);
  Click(poly);
  // The pointer over a drawing point.
  auto pointAt = [&](TPoint p) {
    const QPoint global = form->ScrollBox1->DrawingToGlobal(p);
    QCursor::setPos(global);
    ASSERT_EQ(QCursor::pos(), global);
    Update();
  };

  pointAt(poly->ClientToScreen(poly->Button(0)));
  // The form keeps where the menu opened as popupPt, here the global position of the polygon's
  // first button.
  EXPECT_EQ(form->popupPt,
            TPoint::fromQPoint(form->ScrollBox1->DrawingToGlobal(poly->ClientToScreen(poly->Button(0)))));
  ExpectVisible({{form->SplitPolyButton1, true}, {form->DeletePolyButton1, true}});

  // At three points Delete is withdrawn over a vertex while Split is still offered.
  poly->SetButtonCount(3);
  pointAt(poly->ClientToScreen(poly->Button(0)));
  ExpectVisible({{form->SplitPolyButton1, true}, {form->DeletePolyButton1, false}});

  // Away from every vertex, inside or outside the polygon.
  pointAt(poly->ClientToScreen(poly->ObjectMidPoint()));
  ExpectVisible({{form->SplitPolyButton1, false}, {form->DeletePolyButton1, false}});

  // A star's points are not split or deleted one by one.
  auto* star = Add<TStar>(300, 40);
  star->SetFocused(true);
  pointAt(star->ClientToScreen(star->Button(0)));
  EXPECT_FALSE(form->SplitPolyButton1->isVisible());
}

TEST_F(AvailabilityTest, PasteFollowsTheClipboard) {
  // Text that is not the objects format, even on a non-empty clipboard, leaves Paste disabled.
  QGuiApplication::clipboard()->setText(QStringLiteral("plain text"));
  Update();
  EXPECT_FALSE(form->actPaste->isEnabled());
  auto* data = new QMimeData;
  data->setData(ObjectsClipboardFormat, QByteArray("[TRectangle:Rectangle1]\r\n"));
  QGuiApplication::clipboard()->setMimeData(data);
  Update();
  EXPECT_TRUE(form->actPaste->isEnabled());
  // Cleared so later tests start with an empty clipboard.
  QGuiApplication::clipboard()->clear();
}

TEST_F(AvailabilityTest, RulesRunWhenIdleUnlessTheWindowIsInactive) {
  auto* box = Add<TRectangle>(20, 20);
  // Emitting aboutToBlock by hand runs the idle update at once, without waiting for the event loop
  // to block.
  emit QAbstractEventDispatcher::instance()->aboutToBlock();
  EXPECT_TRUE(form->actSave->isEnabled());
  // After deactivation, deleting the only object would turn Save off, yet Save stays enabled,
  // showing that idle updates are skipped until FormActivate.
  form->FormDeactivate();
  delete box;
  emit QAbstractEventDispatcher::instance()->aboutToBlock();
  EXPECT_TRUE(form->actSave->isEnabled());  // suspended: nothing re-evaluated
  form->FormActivate();
  emit QAbstractEventDispatcher::instance()->aboutToBlock();
  EXPECT_FALSE(form->actSave->isEnabled());
}

TEST_F(AvailabilityTest, HiddenCommandsStillAnswerTheirKeys) {
  auto* box = Add<TRectangle>(20, 20);
  struct Row {
    QAction* action;
    QKeySequence key;
  };
  const Row rows[] = {{form->actDelete, QKeySequence(Qt::Key_Delete)},
                      {form->actRotate, QKeySequence(Qt::CTRL | Qt::Key_R)},
                      {form->actBringToFront, QKeySequence(Qt::CTRL | Qt::Key_F)},
                      {form->actSendToBack, QKeySequence(Qt::CTRL | Qt::Key_B)}};
  // Each key is tried with the box unselected, when the actions are hidden, and selected, when
  // they are shown.
  for (bool selected : {false, true}) {
    box->SetFocused(selected);
    Update();
    for (const Row& r : rows) {
      ASSERT_EQ(r.action->isVisible(), selected);
      // The handlers are not the point here: only that the key reaches the command, once.
      QObject::disconnect(r.action, &QAction::triggered, nullptr, nullptr);
      QSignalSpy spy(r.action, &QAction::triggered);
      QTest::keySequence(form.get(), r.key);
      // Exactly one trigger catches both a key that never reaches the action and one delivered
      // twice.
      EXPECT_EQ(spy.count(), 1) << r.action->objectName().toStdString() << (selected ? " shown" : " hidden");
    }
  }
}

TEST_F(AvailabilityTest, OnlineHelpOpensTheProductPage) {
  QList<QUrl> opened;
  // No browser is started: each URL the form would open is recorded, and the lambda reports
  // failure to start.
  form->OpenUrl = [&](const QUrl& url) {
    opened << url;
    return false;  // a browser that fails to start is ignored
  };
  form->MakerBaseAddress = QStringLiteral("https://maker.example/");
  const QString product = AppProductName;
  // The global product name is restored before any assertion, so a failing check cannot leave the
  // changed name to later tests.
  AppProductName = QStringLiteral("Big Diagram Tool");
  form->Help2->trigger();
  AppProductName = product;
  ASSERT_EQ(opened.size(), 1);
  // The page is the base address plus help/ and the product name lower-cased with spaces as
  // hyphens: Big Diagram Tool becomes big-diagram-tool.
  EXPECT_EQ(opened[0].toString(), "https://maker.example/help/big-diagram-tool/");
  EXPECT_TRUE(QKeySequence(Qt::Key_F1).matches(form->Help2->shortcut()) == QKeySequence::ExactMatch);
}

TEST_F(AvailabilityTest, AnOpenMenuKeepsThePlaceWhereItWasOpened) {
  const QPoint opened = form->ScrollBox1->mapToGlobal(QPoint(120, 90));
  QCursor::setPos(opened);
  // Opening the popup records the pointer's global position as popupPt.
  form->PopupMenuDiagram->popup(opened);
  ASSERT_EQ(QApplication::activePopupWidget(), form->PopupMenuDiagram);
  EXPECT_EQ(form->popupPt, TPoint::fromQPoint(opened));
  // The pointer moves over the menu's items; idle updates must leave the point alone.
  QCursor::setPos(opened + QPoint(40, 60));
  emit QAbstractEventDispatcher::instance()->aboutToBlock();
  EXPECT_EQ(form->popupPt, TPoint::fromQPoint(opened));
  // Once the menu is closed, the next idle update takes popupPt from the pointer again, here 40,60
  // further on.
  form->PopupMenuDiagram->close();
  emit QAbstractEventDispatcher::instance()->aboutToBlock();
  EXPECT_EQ(form->popupPt, TPoint::fromQPoint(opened + QPoint(40, 60)));
}
