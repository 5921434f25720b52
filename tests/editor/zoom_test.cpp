// The view's zoom in the main window: the View menu and its keys, Ctrl + wheel, and everything
// a user does with the mouse at 50 % and 200 %, driven by real key, mouse and wheel events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>

#include "Glyphon2.h"
#include "document.h"
#include "drawing_output.h"
#include "main.h"

namespace {

// Each test gets a fresh, shown main window. `surface` is its drawing surface, and the helpers map
// drawing points to surface pixels, so a click or drag lands where the object is shown at the
// current zoom.
class ZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGlyphonClasses();
    Restart();
  }
  // A fresh window with an empty drawing (New would ask about the unsaved one).
  void Restart() {
    // The old window is destroyed before the new one is built, so two main windows never exist at
    // once. `surface` is then pointed at the new one, and a pointer kept from before a Restart is
    // stale.
    form.reset();
    form = std::make_unique<TAppForm>();
    form->resize(800, 600);
    // Showing the window and running the event queue gives the viewport its real size before any
    // test maps points through it.
    form->show();
    QCoreApplication::processEvents();
    surface = form->ScrollBox1;
  }

  // A creation command run as if its menu had been opened over the view at (x, y).
  TDrawObject* Add(QAction* action, QPoint inViewport) {
    // popupPt is in global screen coordinates, so the viewport point is mapped to global first;
    // the creation action takes it as the place its menu was opened.
    form->popupPt = TPoint::fromQPoint(form->ScrollBox1View->viewport()->mapToGlobal(inViewport));
    action->trigger();
    // Relies on the action having appended exactly one control, and returns the surface's last
    // child, or nullptr if that child is not a TDrawObject.
    return qobject_cast<TDrawObject*>(surface->Controls().last());
  }
  // Placed at a drawing point whatever the zoom.
  TDrawObject* AddAt(QAction* action, int left, int top) {
    // Which drawing point the viewport origin shows depends on zoom and scroll, so the object is
    // created there and then moved to exact drawing coordinates, keeping its own size.
    TDrawObject* o = Add(action, QPoint(0, 0));
    o->SetBounds(left, top, o->Width(), o->Height());
    return o;
  }

  void Key(int key, Qt::KeyboardModifiers mods) { QTest::keyClick(form->ScrollBox1View, Qt::Key(key), mods); }
  // Reaches the zoom with the View menu's keys.
  void ZoomTo(double zoom) {
    // Ctrl+0 returns to 100 % so every walk starts from the same step. Eight presses either way
    // reach both ends of the step list; for example, 2.0 takes three Ctrl+= presses (125, 150,
    // 200) and 0.5 takes three Ctrl+- presses (75, 67, 50).
    Key(Qt::Key_0, Qt::ControlModifier);
    for (int i = 0; i < 8 && surface->Zoom() < zoom; ++i) Key(Qt::Key_Equal, Qt::ControlModifier);
    for (int i = 0; i < 8 && surface->Zoom() > zoom; ++i) Key(Qt::Key_Minus, Qt::ControlModifier);
    // An exact comparison, so the target must be one of the steps; a value between steps fails
    // here. A failed ASSERT returns only from this helper, not from the calling test.
    ASSERT_EQ(surface->Zoom(), zoom);
  }

  // The surface's pixel that shows a drawing point.
  QPoint View(TPoint drawing) const { return surface->DrawingToView(drawing); }
  QPoint View(int x, int y) const { return View(TPoint(x, y)); }
  // Integer division rounds the centre down; a box 75 wide at left 40 gives X 77.
  static TPoint Centre(const TControl* c) {
    return TPoint(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2);
  }
  static QPoint Pos(const TControl* c) { return QPoint(c->Left(), c->Top()); }

  void Press(QPoint p, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(surface, Qt::LeftButton, mods, p);
  }
  void Release(QPoint p, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseRelease(surface, Qt::LeftButton, mods, p);
  }
  // Waits past the double-click interval so the next press is never paired with this one into a
  // double click.
  void Pause() { QTest::qWait(QApplication::doubleClickInterval() + 20); }
  void Click(QPoint p, Qt::KeyboardModifiers mods = {}) {
    Press(p, mods);
    Release(p, mods);
    Pause();
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    Press(from, mods);
    // One move halfway and one at the end, so the surface sees motion before the release.
    QTest::mouseMove(surface, (from + to) / 2);
    QTest::mouseMove(surface, to);
    Release(to, mods);
    Pause();
  }
  void Wheel(QPoint inViewport, int delta, Qt::KeyboardModifiers mods) {
    QWidget* viewport = form->ScrollBox1View->viewport();
    // The event goes straight to the surface, so the viewport point is converted to surface
    // coordinates. The wheel turn is the vertical angle delta, where 120 is one notch.
    const QPoint at = surface->mapFrom(viewport, inViewport);
    QWheelEvent wheel(at, surface->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &wheel);
  }
  // Grabbing renders the surface off screen, which runs its paint.
  void Paint() { surface->grab(); }

  QList<TDrawObject*> Objects() const { return DrawObjectsOf(surface); }
  QList<TDrawObject*> Focused() const {
    QList<TDrawObject*> out = Objects();
    out.removeIf([](const TDrawObject* o) { return !o->Focused(); });
    return out;
  }
  QPoint Scroll() const {
    return QPoint(form->ScrollBox1View->horizontalScrollBar()->value(),
                  form->ScrollBox1View->verticalScrollBar()->value());
  }
  // The drawing point (not rounded to a pixel) under a point of the viewport.
  QPointF DrawingUnder(QPoint inViewport) const {
    // The scroll offset plus the viewport point gives the surface pixel, 0.5 moves to that pixel's
    // centre, and dividing by the zoom gives drawing units; scroll 400, x 100 and zoom 2 give
    // 500.5 / 2 = 250.25.
    return QPointF(Scroll() + inViewport + QPointF(0.5, 0.5)) / surface->Zoom();
  }

  std::unique_ptr<TAppForm> form;
  TControlHost* surface = nullptr;
};

// ---- The View menu ----

TEST_F(ZoomTest, ViewMenuStandsBetweenEditAndExamples) {
  QStringList titles;
  for (QAction* a : form->menuBar()->actions()) titles << a->text();
  const int view = titles.indexOf(QStringLiteral("&View"));
  // The View menu must not be the first title, so that titles[view - 1] exists.
  ASSERT_GE(view, 1);
  EXPECT_EQ(titles[view - 1], QStringLiteral("Edit"));
  EXPECT_EQ(titles[view + 1], QStringLiteral("Examples"));
  const QList<QAction*> items = form->View1->actions();
  EXPECT_TRUE(items.contains(form->actZoomIn) && items.contains(form->actZoomOut) &&
              items.contains(form->actZoom100) && items.contains(form->actZoomFit));
  EXPECT_EQ(form->actZoomIn->text(), QStringLiteral("Zoom &In"));
  EXPECT_EQ(form->actZoomOut->text(), QStringLiteral("Zoom &Out"));
  EXPECT_EQ(form->actZoom100->text(), QStringLiteral("&Actual Size"));
  EXPECT_EQ(form->actZoomFit->text(), QStringLiteral("&Fit Drawing"));
}

TEST_F(ZoomTest, KeysWalkTheStepsAndStopAtTheEnds) {
  struct Row {
    int key;
    Qt::KeyboardModifiers mods;
    QList<int> percents;  // after each of eight presses, from 100 %
  };
  // Each row starts from 100 %. The repeated last values show that presses past an end stay at 800
  // % or 10 %.
  const Row rows[] = {
      {Qt::Key_Equal, Qt::ControlModifier, {125, 150, 200, 300, 400, 600, 800, 800}},
      {Qt::Key_Plus, Qt::ControlModifier, {125, 150, 200, 300, 400, 600, 800, 800}},
      {Qt::Key_Minus, Qt::ControlModifier, {75, 67, 50, 33, 25, 10, 10, 10}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(surface->Zoom(), 1.0);
    EXPECT_EQ(form->ZoomPanel->text(), QStringLiteral("100 %"));
    for (int percent : r.percents) {
      Key(r.key, r.mods);
      // Rounding to a whole percent lets steps such as two thirds compare as 67.
      EXPECT_EQ(std::lround(surface->Zoom() * 100), percent);
      EXPECT_EQ(form->ZoomPanel->text(), QStringLiteral("%1 %").arg(percent));
    }
  }
}

TEST_F(ZoomTest, NewAndOpenStartAtActualSize) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("z.vlmx"));
  AddAt(form->actRectangle, 40, 40);
  ASSERT_TRUE(form->SaveDocument(path));
  // The zoom is moved away from 100 % before Open, and again before New, so each reset is seen.
  ZoomTo(2.0);
  ASSERT_TRUE(form->OpenDocument(path));
  EXPECT_EQ(surface->Zoom(), 1.0);
  EXPECT_EQ(form->ZoomPanel->text(), QStringLiteral("100 %"));
  ZoomTo(0.5);
  form->New1->trigger();
  EXPECT_EQ(surface->Zoom(), 1.0);
}

// ---- Fit Drawing ----

TEST_F(ZoomTest, FitDrawingShowsEveryObjectAtTheLargestZoomThatFits) {
  struct Row {
    const char* what;
    QList<QPoint> places;
  };
  const Row rows[] = {{"wider and taller than the window", {{20, 20}, {1900, 300}, {400, 1600}}},
                      {"a small drawing, clamped to the largest step", {{5, 5}}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Restart();
    for (QPoint p : r.places) AddAt(form->actRectangle, p.x(), p.y());
    Paint();
    // Ctrl+Shift+H is taken here as the key for Fit Drawing.
    Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    const QSize extent = surface->ControlsExtent();
    // maximumViewportSize is the viewport as if no scroll bars were needed. With an extent of 2000
    // × 1700 and room of 780 × 560, the ratios are 0.39 and 0.329, so the expected fit is 0.329.
    const QSize room = form->ScrollBox1View->maximumViewportSize();
    const double fits =
        std::min(double(room.width()) / extent.width(), double(room.height()) / extent.height());
    EXPECT_NEAR(surface->Zoom(), std::min(fits, 8.0), 0.001);
    // The near-comparison alone would allow a zoom slightly above the fit; this bound rejects
    // that.
    EXPECT_LE(surface->Zoom(), fits);
    // Nothing left to scroll to, and every object inside the view.
    EXPECT_EQ(form->ScrollBox1View->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(form->ScrollBox1View->verticalScrollBar()->maximum(), 0);
    const QSize shown = form->ScrollBox1View->viewport()->size();
    for (TDrawObject* o : Objects()) {
      // Each object's bottom-right drawing corner must map inside the viewport.
      const QPoint end = View(o->Left() + o->Width(), o->Top() + o->Height());
      EXPECT_LE(end.x(), shown.width());
      EXPECT_LE(end.y(), shown.height());
    }
  }
  Restart();
  Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(surface->Zoom(), 1.0) << "an empty drawing has nothing to fit";
}

// ---- Drawing at the zoom ----

// The darkest run of pixels across a horizontal line, in a column of the surface's picture.
int LineThickness(const QImage& img, int x, int fromY, int toY) {
  // Every dark pixel in the range is counted, adjacent or not, so anything else dark in the column
  // would add to the result.
  int n = 0;
  for (int y = fromY; y < toY; ++y)
    if (qGray(img.pixel(x, y)) < 60) ++n;
  return n;
}

TEST_F(ZoomTest, LinesAndTextAreDrawnAtTheZoomNotBlownUp) {
  auto* line = qobject_cast<TConnector*>(AddAt(form->actLine, 0, 0));
  ASSERT_NE(line, nullptr);
  // No arrow, no shadow and a 1-pixel black pen, with the line running from (40, 60) to (240, 60),
  // so the sampled column at x 140 crosses nothing but the line.
  line->setProperty("Arrow2", false);
  line->SetShadowSize(0);
  line->Pen()->SetWidth(1);
  line->Pen()->SetColor(clBlack);
  ASSERT_TRUE(line->MoveBtnTo(0, TPoint(40, 60)));
  ASSERT_TRUE(line->MoveBtnTo(line->ButtonCount() - 1, TPoint(240, 60)));
  auto* text = qobject_cast<TSolidWithText*>(AddAt(form->actRectangle, 60, 120));
  ASSERT_NE(text, nullptr);
  text->Strings()->SetText(QStringLiteral("Wxyz"));
  text->Font()->SetSize(12);
  // Nothing is selected, so no selection marks are drawn over the line or the text.
  form->UnfocusAllObjects();
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    ZoomTo(zoom);
    const QImage img = surface->grab().toImage();
    // A 1-pixel pen must cover one screen pixel at 100 % and two at 200 %, sampled between drawing
    // y 50 and 70.
    EXPECT_EQ(LineThickness(img, View(140, 60).x(), View(140, 50).y(), View(140, 70).y()),
              zoom == 1.0 ? 1 : 2);
    if (zoom == 1.0) continue;
    // A blown-up image is made of 2 × 2 blocks of one colour; text drawn at the size shown has
    // edges finer than that.
    const QRect r = surface->DrawingToView(text->BoundsRect().toQRect());
    int finer = 0;
    // Adding 1 and clearing the low bit rounds the start up to an even pixel, aligning the blocks
    // with the 2 × 2 grid a doubled image would have; a left edge of 121 starts at 122.
    for (int y = (r.top() + 1) & ~1; y + 1 < r.bottom(); y += 2)
      for (int x = (r.left() + 1) & ~1; x + 1 < r.right(); x += 2) {
        const QRgb c = img.pixel(x, y);
        if (img.pixel(x + 1, y) != c || img.pixel(x, y + 1) != c || img.pixel(x + 1, y + 1) != c) ++finer;
      }
    EXPECT_GT(finer, 20);
  }
}

TEST_F(ZoomTest, ExportAndSavedTextAreTheSameAtEveryZoom) {
  AddAt(form->actEllipse, 30, 40);
  auto* text = qobject_cast<TSolidWithText*>(AddAt(form->actRectangle, 200, 90));
  text->Strings()->SetText(QStringLiteral("Same"));
  Paint();
  // The saved text, the step count and the exported image are all taken at 100 %, then compared
  // after zooming to 50 %.
  const QStringList text100 = form->Document->Text();
  const int steps = form->Document->StepCount();
  const QImage image100 = DrawingImage(Objects(), DrawingBounds(Objects()), clWhite);
  ZoomTo(0.5);
  Paint();
  EXPECT_EQ(form->Document->Text(), text100);
  EXPECT_EQ(DrawingImage(Objects(), DrawingBounds(Objects()), clWhite), image100);
  EXPECT_EQ(form->Document->StepCount(), steps) << "zooming is no step of the history";
}

// ---- The mouse at 50 % and 200 % ----

class ZoomedMouseTest : public ZoomTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    ZoomTest::SetUp();
    // Each instance reaches its zoom, 0.5 or 2.0, through the View keys.
    ZoomTo(GetParam());
  }
  double zoom() const { return GetParam(); }
};

TEST_P(ZoomedMouseTest, ClickSelectsTheObjectUnderThePointerNotItsNeighbour) {
  TDrawObject* a = AddAt(form->actRectangle, 40, 40);
  // The boxes are 6 drawing pixels apart, which is only 3 screen pixels at 50 %, so a click that
  // is one pixel off would hit the neighbour.
  TDrawObject* b = AddAt(form->actRectangle, a->Left() + a->Width() + 6, 40);
  form->UnfocusAllObjects();
  Paint();
  // Two drawing pixels inside each outline where they face each other.
  const int y = Centre(a).Y;
  const QPoint inA = View(a->ClientToParent(a->Button(1)).X - 3, y);
  const QPoint inB = View(b->ClientToParent(b->Button(0)).X + 2, y);
  Click(inA);
  EXPECT_EQ(Focused(), QList<TDrawObject*>{a});
  Click(inB);
  EXPECT_EQ(Focused(), QList<TDrawObject*>{b});
  // Shift-click toggles a box in or out of the selection.
  Click(inA, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), (QList<TDrawObject*>{a, b}));
  Click(inB, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), QList<TDrawObject*>{a});
}

TEST_P(ZoomedMouseTest, DragMovesByTheTravelDividedByTheZoom) {
  TDrawObject* a = AddAt(form->actRectangle, 40, 40);
  TDrawObject* b = AddAt(form->actRectangle, 300, 60);
  form->UnfocusAllObjects();
  Paint();
  const QPoint travel(30, 17);
  // The drawing moves by the screen travel divided by the zoom; at 0.5 a travel of 30 becomes 60,
  // and at 2.0 it becomes 15.
  const QPoint moved(Round(travel.x() / zoom()), Round(travel.y() / zoom()));
  // One object alone, then both together.
  Click(View(Centre(a)));
  const QPoint a0 = Pos(a), b0 = Pos(b);
  Drag(View(Centre(a)), View(Centre(a)) + travel);
  EXPECT_EQ(Pos(a), a0 + moved);
  EXPECT_EQ(Pos(b), b0);
  Click(View(Centre(b)), Qt::ShiftModifier);
  ASSERT_EQ(Focused().size(), 2);
  Drag(View(Centre(b)), View(Centre(b)) + travel);
  // The second drag moves both boxes, so a has moved twice in total.
  EXPECT_EQ(Pos(a), a0 + 2 * moved);
  EXPECT_EQ(Pos(b), b0 + moved);
}

TEST_P(ZoomedMouseTest, AHandleFollowsThePointer) {
  auto* line = qobject_cast<TConnector*>(AddAt(form->actLine, 60, 60));
  ASSERT_NE(line, nullptr);
  Paint();
  const TPoint end = line->ClientToParent(line->Button(line->ButtonCount() - 1));
  const QPoint travel(24, -10);
  Drag(View(end), View(end) + travel);
  const TPoint now = line->ClientToParent(line->Button(line->ButtonCount() - 1));
  // The press takes the drawing point under it; the travel counts at the drawing's scale.
  const QPoint pressed = surface->ViewToDrawing(View(end)).toQPoint();
  EXPECT_EQ(now.toQPoint(), pressed + QPoint(Round(travel.x() / zoom()), Round(travel.y() / zoom())));
}

TEST_P(ZoomedMouseTest, RubberBandSelectsWhatItCoversOnScreen) {
  TDrawObject* a = AddAt(form->actRectangle, 40, 40);
  TDrawObject* b = AddAt(form->actRectangle, 260, 40);
  TDrawObject* c = AddAt(form->actRectangle, 40, 300);
  Paint();
  // From the bare surface above a to four screen pixels into b's bottom-right corner: a and b,
  // not c below.
  const QPoint from = View(20, 10);
  // The end point is four screen pixels inside b's bottom-right corner, and the band starts on
  // bare surface above and to the left of a.
  const QPoint to = View(b->Left() + b->Width(), b->Top() + b->Height()) - QPoint(4, 4);
  Drag(from, to);
  EXPECT_EQ(Focused(), (QList<TDrawObject*>{a, b}));
  // Stopping four screen pixels short of c's top edge leaves it out.
  Drag(View(20, 10), View(b->Left() + b->Width(), c->Top()) - QPoint(0, 4));
  EXPECT_EQ(Focused(), (QList<TDrawObject*>{a, b}));
}

TEST_P(ZoomedMouseTest, DoubleClickOnALineEndOverASolidAttachesIt) {
  auto* rect = qobject_cast<TSolid*>(AddAt(form->actRectangle, 250, 150));
  auto* line = qobject_cast<TConnector*>(AddAt(form->actLine, 40, 40));
  ASSERT_TRUE(rect && line);
  Paint();
  const QPoint target = View(Centre(rect));
  Drag(View(line->ClientToParent(line->Button(0))), target);
  // After the drag, button 0 lies exactly on the drawing point under the target pixel.
  ASSERT_EQ(line->ClientToParent(line->Button(0)), surface->ViewToDrawing(target));
  Paint();
  // The dragged end is button 0, so the double-click attaches Connection1, and Connection2 stays
  // free.
  QTest::mouseDClick(surface, Qt::LeftButton, {}, target);
  EXPECT_EQ(line->Connection1(), rect);
  EXPECT_EQ(line->Connection2(), nullptr);
}

TEST_P(ZoomedMouseTest, CtrlWheelKeepsTheDrawingPointUnderThePointer) {
  // The far box widens the scroll range so no zoom step is held back by an edge.
  AddAt(form->actRectangle, 3000, 2400);  // room to scroll at every step
  Paint();
  // The pointer over drawing point (1300, 1000), far enough from every edge that no step has to
  // scroll past one.
  const QPoint pointer(310, 170);
  // These scroll values put drawing point (1300, 1000) under the pointer; at zoom 2, the
  // horizontal value is 2600 − 310 = 2290.
  form->ScrollBox1View->horizontalScrollBar()->setValue(Round(1300 * zoom()) - pointer.x());
  form->ScrollBox1View->verticalScrollBar()->setValue(Round(1000 * zoom()) - pointer.y());
  for (int delta : {120, 120, -120, -120, -120}) {
    SCOPED_TRACE(delta);
    const QPointF before = DrawingUnder(pointer);
    const double zoomBefore = surface->Zoom();
    Wheel(pointer, delta, Qt::ControlModifier);
    // A positive delta must zoom in and a negative one must zoom out.
    ASSERT_EQ(surface->Zoom() > zoomBefore, delta > 0);
    const QPointF after = DrawingUnder(pointer);
    // Within a screen pixel of where it was.
    EXPECT_LE(std::abs(after.x() - before.x()), 1 / surface->Zoom());
    EXPECT_LE(std::abs(after.y() - before.y()), 1 / surface->Zoom());
  }
  // Without Ctrl the wheel scrolls and leaves the zoom alone.
  const double zoomNow = surface->Zoom();
  Wheel(pointer, -120, {});
  EXPECT_EQ(surface->Zoom(), zoomNow);
}

TEST_P(ZoomedMouseTest, TheContextMenusObjectLandsUnderThePointer) {
  AddAt(form->actRectangle, 2500, 2000);  // room to scroll
  Paint();
  form->ScrollBox1View->horizontalScrollBar()->setValue(90);
  form->ScrollBox1View->verticalScrollBar()->setValue(70);
  // The menu is replaced by a recorder that stores the global point as popupPt, so no modal menu
  // opens.
  form->PopupMenu = [this](QMenu*, const QPoint& p) { form->popupPt = TPoint::fromQPoint(p); };
  const QPoint at = surface->mapFrom(form->ScrollBox1View->viewport(), QPoint(200, 140));
  // The right click is sent to the window at the surface point mapped into form coordinates.
  QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, surface->mapTo(form.get(), at));
  form->actDiamond->trigger();
  TDrawObject* o = Objects().last();
  // The new diamond's top-left corner must be the drawing point under the click.
  EXPECT_EQ(QPoint(o->Left(), o->Top()), surface->ViewToDrawing(at).toQPoint());
}

TEST_P(ZoomedMouseTest, DraggingAnObjectInFromTheFarEdgeDoesNotScrollTheView) {
  TDrawObject* far = AddAt(form->actRectangle, 1600, 1400);
  Paint();
  QScrollBar* h = form->ScrollBox1View->horizontalScrollBar();
  QScrollBar* v = form->ScrollBox1View->verticalScrollBar();
  h->setValue(h->maximum());
  v->setValue(v->maximum());
  const QPoint scrolled = Scroll();
  const QPoint grip = View(Centre(far));
  Drag(grip, grip - QPoint(200, 150));
  QCoreApplication::processEvents();
  // Dragging toward the top-left while scrolled to the far corner must not change either scroll
  // bar.
  EXPECT_EQ(Scroll(), scrolled) << "the view stays under the pointer";
  // The next click lands where the user sees the object.
  form->UnfocusAllObjects();
  Click(View(Centre(far)));
  EXPECT_TRUE(far->Focused());
  // Scrolled back to the top, the surface no longer keeps the room beyond the objects.
  h->setValue(0);
  v->setValue(0);
  QCoreApplication::processEvents();
  const QRect objects = surface->DrawingToView(QRect(QPoint(0, 0), surface->ControlsExtent()));
  // Once scrolled back, the surface's minimum height must be no larger than the greater of the
  // objects' bottom and the viewport height.
  EXPECT_LE(surface->minimumHeight(),
            std::max(objects.bottom() + 1, form->ScrollBox1View->viewport()->height()));
}

// Names the instances Half and Double after their zoom.
INSTANTIATE_TEST_SUITE_P(AtHalfAndDouble, ZoomedMouseTest, ::testing::Values(0.5, 2.0),
                         [](const auto& info) { return info.param < 1 ? "Half" : "Double"; });

}  // namespace
