// The diagram object base: defaults, margins, bounds fitting, rescaling, painting,
// naming, the mouse through a real host, and the rotate/zoom transforms.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "drawobject.h"
#include "geometry.h"

namespace {

// A plain object: the base draws the polygon through its buttons (a diagonal line for two).
class TPlainShape : public TDrawObject {
 public:
  explicit TPlainShape(QObject* owner) : TDrawObject(owner) {}
  using TDrawObject::FitBoundsToBtns;
  using TDrawObject::SetBtnCount;
  void SetDistinct(bool v) { SetDistinctiveLastBtn(v); }
  // Writes the button directly and flags a refit; the bounds change only at the next paint.
  void SetBtn(int i, TPoint p) {
    BtnPoints[i] = p;
    ResizeNeeded();
  }
};

// A filled box from button 0 to button 1.
class TBoxShape : public TPlainShape {
 public:
  explicit TBoxShape(QObject* owner) : TPlainShape(owner) {}
  // A rectangle with corners at the two buttons, in client coordinates; the second parameter is
  // ignored.
  void DrawObject(TCanvas* c, bool) override {
    TPoint a = BtnPoints[0], b = BtnPoints[1];
    c->Polygon({a, TPoint(b.X, a.Y), b, TPoint(a.X, b.Y)});
  }
};

// A 400 by 300 host at the origin, so host coordinates are object Left/Top plus the client offset.
struct Surface {
  QObject owner;
  TControlHost host;
  Surface() {
    host.resize(400, 300);
    host.move(0, 0);
  }
  // Only mouse tests show the window; the others render through grab without it.
  void Show() {
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  template <class T>
  T* Add(int left = 0, int top = 0) {
    auto* o = new T(&owner);
    o->SetParent(&host);
    o->SetBounds(left, top, o->Width(), o->Height());
    return o;
  }
  // Grabbing paints the host, and painting is when pending refits happen.
  QImage Render() { return host.grab().toImage(); }
  QPoint At(TDrawObject* o, int x, int y) { return QPoint(o->Left() + x, o->Top() + y); }
};

// Drops the alpha channel and rebuilds the colour with RGB, so pixels compare with TColor
// constants.
TColor PixelAt(const QImage& img, int x, int y) {
  QRgb v = img.pixel(x, y);
  return RGB(qRed(v), qGreen(v), qBlue(v));
}

}  // namespace

TEST(DrawObjectBase, NewObjectHasTheDocumentedDefaults) {
  QObject owner;
  TPlainShape o(&owner);
  EXPECT_EQ(o.BoundsRect(), TRect(0, 0, 100, 100));
  EXPECT_EQ(o.Margin(), 6);
  EXPECT_EQ(o.ButtonCount(), 2);
  // Buttons sit one margin in from the corners: (6,6) and (100-6, 100-6).
  EXPECT_EQ(o.Button(0), TPoint(6, 6));
  EXPECT_EQ(o.Button(1), TPoint(94, 94));
  EXPECT_EQ(o.Color(), clWhite);
  EXPECT_EQ(o.Pen()->Width(), 2);
  EXPECT_EQ(o.ShadowSize(), -2);
  EXPECT_EQ(o.ColorShadow(), clWhite);
  EXPECT_EQ(o.ButtonSize(), 4);
  EXPECT_FALSE(o.Focused());
  EXPECT_TRUE(o.CanFocus());
  EXPECT_TRUE(o.UseHitTest());
  EXPECT_EQ(o.PressedBtnIdx(), -1);
  EXPECT_EQ(o.SavedSizeInfo().ZoomAsPercent, 100);
  // A new object still needs its first drawing and refit.
  EXPECT_TRUE(o.IsUpdateNeeded());
  EXPECT_TRUE(o.IsReSizeNeeded());
}

TEST(DrawObjectBase, SettersKeepTheirRangesAndTheMarginFollows) {
  struct Case {
    const char* what;
    std::function<void(TDrawObject&)> apply;
    int buttonSize, shadow, margin;
  };
  // Button sizes out of range are ignored, shadows are clamped to -50..50, and the margin grows to
  // fit: 12 for button size 10, 51 for a shadow of 50 either way, 7 for a 9-pixel pen, otherwise
  // 6.
  const Case cases[] = {
      {"button size 2 ignored", [](TDrawObject& o) { o.SetButtonSize(2); }, 4, -2, 6},
      {"button size 11 ignored", [](TDrawObject& o) { o.SetButtonSize(11); }, 4, -2, 6},
      {"button size 10", [](TDrawObject& o) { o.SetButtonSize(10); }, 10, -2, 12},
      {"shadow 75 clamped", [](TDrawObject& o) { o.SetShadowSize(75); }, 4, 50, 51},
      {"shadow -80 clamped", [](TDrawObject& o) { o.SetShadowSize(-80); }, 4, -50, 51},
      {"shadow 0 keeps button room", [](TDrawObject& o) { o.SetShadowSize(0); }, 4, 0, 6},
      {"pen width 5", [](TDrawObject& o) { o.Pen()->SetWidth(5); }, 4, -2, 6},
      {"pen width 9", [](TDrawObject& o) { o.Pen()->SetWidth(9); }, 4, -2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QObject owner;
    TPlainShape o(&owner);
    c.apply(o);
    EXPECT_EQ(o.ButtonSize(), c.buttonSize);
    EXPECT_EQ(o.ShadowSize(), c.shadow);
    EXPECT_EQ(o.Margin(), c.margin);
  }
}

TEST(DrawObjectBase, FocusRulesAndTheFocusEvent) {
  QObject owner;
  TPlainShape o(&owner);
  int calls = 0;
  o.FocusChangedEvent = [&](QObject* sender) {
    EXPECT_EQ(sender, &o);
    ++calls;
  };
  // An object that cannot take focus ignores the request and raises no event.
  o.SetCanFocus(false);
  o.SetFocused(true);
  EXPECT_FALSE(o.Focused());
  EXPECT_EQ(calls, 0);

  o.SetCanFocus(true);
  o.SetFocused(true);
  o.SetFocused(true);  // the current value changes nothing
  EXPECT_EQ(calls, 1);
  o.SetCanFocus(false);  // unfocuses, and says so
  EXPECT_FALSE(o.Focused());
  EXPECT_EQ(calls, 2);
}

TEST(DrawObjectBase, NotEnoughButtons) {
  QObject owner;
  TPlainShape o(&owner);
  try {
    o.SetBtnCount(0);
    FAIL() << "no error";
  } catch (const EToolkitError& e) {
    // The message text itself is checked, not only the exception type.
    EXPECT_EQ(e.Message(), "Not enough buttons");
  }
  // A refused count leaves the buttons as they were.
  EXPECT_EQ(o.ButtonCount(), 2);
  // Growing keeps the existing buttons and adds new ones at (0,0).
  o.SetBtnCount(4);
  EXPECT_EQ(o.Buttons().size(), 4u);
  EXPECT_EQ(o.Button(1), TPoint(94, 94));
  EXPECT_EQ(o.Button(3), TPoint(0, 0));
}

TEST(DrawObjectBase, PaintFitsTheBoundsToTheButtons) {
  Surface s;
  auto* o = s.Add<TPlainShape>();
  // Button 1 at x 194 needs width 194 + 6 = 200 once painted.
  o->SetBtn(1, TPoint(194, 94));
  s.Render();
  EXPECT_EQ(o->BoundsRect(), TRect(0, 0, 200, 100));
  EXPECT_EQ(o->Button(0), TPoint(6, 6));
  EXPECT_EQ(o->Button(1), TPoint(194, 94));

  auto* p = s.Add<TPlainShape>(0, 0);
  // Button 0 at x -4 lies left of the margin; the fit moves Left by -4 - 6 = -10, widens to 110
  // and shifts every button by 10.
  p->SetBtn(0, TPoint(-4, 6));
  s.Render();
  EXPECT_EQ(p->Left(), -10);
  EXPECT_EQ(p->Width(), 110);
  EXPECT_EQ(p->Button(0), TPoint(6, 6));
  EXPECT_EQ(p->Button(1), TPoint(104, 94));
  EXPECT_FALSE(p->IsReSizeNeeded());
  // The snapshot follows the fitted state.
  EXPECT_EQ(p->SavedSizeInfo().SavedWidth, 110);
}

TEST(DrawObjectBase, ResizingScalesTheButtonsFromTheSnapshot) {
  Surface s;
  auto* o = s.Add<TPlainShape>();
  s.Render();
  // Scaled from the 100-wide snapshot: button 1 goes from 94 to 188 - 6 = 182.
  o->SetWidth(188);
  EXPECT_EQ(o->Button(1), TPoint(182, 94));
  // A series of size changes keeps scaling from the same snapshot.
  o->SetWidth(100);
  EXPECT_EQ(o->Button(1), TPoint(94, 94));
  // Width 6 leaves the buttons and the 100-pixel bitmap as they were.
  o->SetWidth(6);
  EXPECT_EQ(o->Button(1), TPoint(94, 94));
  EXPECT_EQ(o->Bitmap()->Width(), 100);
  // A pure move does not touch the buttons.
  o->SetBounds(30, 40, 100, 100);
  EXPECT_EQ(o->Button(1), TPoint(94, 94));
}

TEST(DrawObjectBase, DrawPutsTheShadowUnderTheShape) {
  QObject owner;
  TBoxShape o(&owner);
  o.SetColor(clBlue);
  o.Pen()->SetColor(clBlack);
  o.SetColorShadow(clRed);
  o.SetShadowSize(5);
  // Reading the bitmap draws it on demand, with no host or paint needed.
  TBitmap* bmp = o.Bitmap();
  EXPECT_EQ(bmp->Pixel(50, 50), clBlue);
  EXPECT_EQ(bmp->Pixel(94 + 3, 94 + 3), clRed);  // below and right of the outline
  // The top-left corner keeps the button-face background.
  EXPECT_EQ(bmp->Pixel(3, 3), ColorToRGB(clBtnFace));  // the shadow does not go up and left
}

TEST(DrawObjectBase, FocusedObjectShowsFrameAndButtons) {
  Surface s;
  auto* o = s.Add<TBoxShape>(20, 20);
  // Marks the last button distinct, which draws it green.
  o->SetDistinct(true);
  QImage before = s.Render();
  o->SetFocused(true);
  QImage img = s.Render();
  // Button squares are outlined red, the last one green; their left edge lies ButtonSize left of the point.
  EXPECT_EQ(PixelAt(img, 20 + 6 - 4, 20 + 6), clRed);
  EXPECT_EQ(PixelAt(img, 20 + 94 - 4, 20 + 94), clGreen);
  // Raised bevel: the inner left edge in the highlight colour.
  EXPECT_EQ(PixelAt(img, 20 + 6 - 3, 20 + 6), ColorToRGB(clBtnHighlight));
  // Not focused: no frame, no buttons.
  EXPECT_NE(PixelAt(before, 20 + 6 - 4, 20 + 6), clRed);
}

TEST(DrawObjectBase, AssignUniqueNameTakesTheFirstFreeNumber) {
  QObject owner;
  TPlainShape a(&owner), b(&owner), c(&owner);
  a.SetName("PlainShape1");
  b.SetName("plainshape2");
  // The test class is a local one; its name without the leading letter is the base.
  const QString base = QString::fromLatin1(c.metaObject()->className()).mid(1);
  // c gets number 1 because no child of owner already carries base plus 1.
  EXPECT_TRUE(AssignUniqueName(&c));
  EXPECT_EQ(c.Name(), base + "1");
  TPlainShape d(&owner);
  // c now holds base plus 1, so d gets the next number.
  EXPECT_TRUE(AssignUniqueName(&d));
  EXPECT_EQ(d.Name(), base + "2");
  EXPECT_FALSE(AssignUniqueName(&d)) << "an object with a name keeps it";
  TPlainShape orphan(nullptr);
  // Without an owner there are no siblings to check, and no name is assigned.
  EXPECT_FALSE(AssignUniqueName(&orphan));
  EXPECT_FALSE(AssignUniqueName(nullptr));
}

// ---- the mouse, through real events on the host ----

TEST(DrawObjectMouse, FirstPressSelectsSecondPressMoves) {
  Surface s;
  s.Show();
  auto* o = s.Add<TBoxShape>(20, 20);
  s.Render();
  // The first press on an unselected object only focuses it; the drag that follows does not move
  // it.
  QTest::mousePress(&s.host, Qt::LeftButton, {}, s.At(o, 50, 50));
  QTest::mouseMove(&s.host, s.At(o, 70, 60));
  QTest::mouseRelease(&s.host, Qt::LeftButton, {}, s.At(o, 70, 60));
  EXPECT_TRUE(o->Focused());
  EXPECT_EQ(o->Left(), 20) << "the selecting press does not move";

  QTest::mousePress(&s.host, Qt::LeftButton, {}, QPoint(70, 70));
  EXPECT_TRUE(o->Moving());
  // A move of (20, 5) from the press shifts the bounds from (20,20) to (40,25).
  QTest::mouseMove(&s.host, QPoint(90, 75));
  EXPECT_EQ(o->BoundsRect(), TRect(40, 25, 140, 125));
  QTest::mouseRelease(&s.host, Qt::LeftButton, {}, QPoint(90, 75));
  EXPECT_FALSE(o->Moving());

  // Shift with the click removes the selection instead of dragging.
  QTest::mousePress(&s.host, Qt::LeftButton, Qt::ShiftModifier, QPoint(90, 75));
  QTest::mouseRelease(&s.host, Qt::LeftButton, Qt::ShiftModifier, QPoint(90, 75));
  EXPECT_FALSE(o->Focused()) << "shift-click deselects";
}

TEST(DrawObjectMouse, RightPressSelectsButNeverDrags) {
  Surface s;
  s.Show();
  auto* o = s.Add<TBoxShape>(20, 20);
  s.Render();
  QTest::mousePress(&s.host, Qt::RightButton, {}, s.At(o, 50, 50));
  QTest::mouseRelease(&s.host, Qt::RightButton, {}, s.At(o, 50, 50));
  EXPECT_TRUE(o->Focused());
  // A right press on a button grabs nothing.
  QTest::mousePress(&s.host, Qt::RightButton, {}, s.At(o, 94, 94));
  EXPECT_FALSE(o->Moving());
  EXPECT_EQ(o->PressedBtnIdx(), -1);
  QTest::mouseRelease(&s.host, Qt::RightButton, {}, s.At(o, 94, 94));
}

TEST(DrawObjectMouse, UnfocusableObjectNeitherMovesNorGrabs) {
  Surface s;
  s.Show();
  auto* o = s.Add<TBoxShape>(20, 20);
  o->SetCanFocus(false);
  s.Render();
  QTest::mousePress(&s.host, Qt::LeftButton, {}, s.At(o, 50, 50));
  EXPECT_FALSE(o->Moving());
  EXPECT_EQ(o->PressedBtnIdx(), -1);
  QTest::mouseMove(&s.host, s.At(o, 60, 60));
  QTest::mouseRelease(&s.host, Qt::LeftButton, {}, s.At(o, 60, 60));
  EXPECT_EQ(o->Left(), 20);
}

TEST(DrawObjectMouse, DraggingAButtonReshapes) {
  Surface s;
  s.Show();
  auto* o = s.Add<TBoxShape>(20, 20);
  o->SetFocused(true);
  s.Render();
  // The press lands on button 1 of the focused object.
  QTest::mousePress(&s.host, Qt::LeftButton, {}, s.At(o, 94, 94));
  EXPECT_EQ(o->PressedBtnIdx(), 1);
  EXPECT_EQ(o->Cursor(), crDefault);
  QTest::mouseMove(&s.host, s.At(o, 144, 114));
  EXPECT_EQ(o->Button(1), TPoint(144, 114));
  QTest::mouseRelease(&s.host, Qt::LeftButton, {}, QPoint(20 + 144, 20 + 114));
  EXPECT_EQ(o->PressedBtnIdx(), -1);
  s.Render();
  // The refit at the next paint: 144 + 6 = 150 wide, 114 + 6 = 120 high.
  EXPECT_EQ(o->BoundsRect(), TRect(20, 20, 20 + 150, 20 + 120));
}

TEST(DrawObjectMouse, PressedButtonIsDrawnSunken) {
  Surface s;
  s.Show();
  auto* o = s.Add<TBoxShape>(20, 20);
  o->SetFocused(true);
  s.Render();
  QTest::mousePress(&s.host, Qt::LeftButton, {}, s.At(o, 6, 6));
  QImage img = s.Render();
  // Pressed, the inner left edge turns to the shadow colour instead of the highlight.
  EXPECT_EQ(PixelAt(img, 20 + 6 - 3, 20 + 6), ColorToRGB(clBtnShadow));
  QTest::mouseRelease(&s.host, Qt::LeftButton, {}, s.At(o, 6, 6));
}

TEST(DrawObjectMouse, DoubleClickOnASelectedObjectStartsNothing) {
  Surface s;
  s.Show();
  auto* o = s.Add<TBoxShape>(20, 20);
  int dbl = 0;
  o->OnDblClick = [&](QObject*) { ++dbl; };
  o->SetFocused(true);
  s.Render();
  QTest::mouseDClick(&s.host, Qt::LeftButton, {}, s.At(o, 94, 94));
  EXPECT_EQ(dbl, 1);
  EXPECT_TRUE(o->Focused());
  // After the double-click, moving the mouse neither drags a button nor moves the object.
  QTest::mouseMove(&s.host, s.At(o, 120, 120));
  EXPECT_EQ(o->Button(1), TPoint(94, 94));
  EXPECT_EQ(o->Left(), 20);
  EXPECT_FALSE(o->Moving());
}

TEST(DrawObjectMouse, ButtonUnderAPoint) {
  QObject owner;
  TPlainShape o(&owner);
  o.SetBtn(0, TPoint(10, 10));
  o.SetBtn(1, TPoint(14, 10));
  // Seeded with 7, so the test sees it reset to -1 on a miss.
  int idx = 7;
  EXPECT_FALSE(o.BtnIdxFromPt(TPoint(12, 10), true, idx)) << "no buttons on an unselected object";
  EXPECT_EQ(idx, -1);
  o.SetFocused(true);
  // A button covers from 4 pixels left and above its point to 3 right and below: (6,6) and (17,13)
  // hit, (18,10) and (14,14) miss, and where both cover, as at (12,10), button 1 is reported.
  struct Case { TPoint pt; bool hit; int idx; };
  for (const Case& c : {Case{{12, 10}, true, 1}, Case{{14, 14}, false, -1}, Case{{6, 6}, true, 0}, Case{{17, 13}, true, 1},
                        Case{{18, 10}, false, -1}}) {
    SCOPED_TRACE(testing::Message() << c.pt.X << "," << c.pt.Y);
    EXPECT_EQ(o.BtnIdxFromPt(c.pt, true, idx), c.hit);
    EXPECT_EQ(idx, c.idx);
  }
}

TEST(DrawObjectMouse, CursorShowsGrabbableButtons) {
  Surface s;
  s.Show();
  auto* o = s.Add<TBoxShape>(20, 20);
  s.Render();
  QTest::mouseMove(&s.host, s.At(o, 94, 94));
  EXPECT_EQ(o->Cursor(), crDefault) << "unselected: no buttons";
  o->SetFocused(true);
  // (93,93) lies on button 1 of the focused object, so the hand cursor shows, on the host too.
  QTest::mouseMove(&s.host, s.At(o, 93, 93));
  EXPECT_EQ(o->Cursor(), crHandPoint);
  EXPECT_EQ(s.host.cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(&s.host, s.At(o, 50, 50));
  EXPECT_EQ(o->Cursor(), crDefault);
}

TEST(DrawObjectMouse, TransparentPartsLetClicksThrough) {
  Surface s;
  s.Show();
  auto* below = s.Add<TBoxShape>(20, 20);
  // Added later, so it lies above the box.
  auto* above = s.Add<TPlainShape>(20, 20);  // only its diagonal is drawn
  s.Render();
  // (80, 20) in the upper object's rectangle lies far from its diagonal but on the lower box.
  QTest::mousePress(&s.host, Qt::LeftButton, {}, s.At(above, 80, 20));
  QTest::mouseRelease(&s.host, Qt::LeftButton, {}, s.At(above, 80, 20));
  EXPECT_TRUE(below->Focused());
  EXPECT_FALSE(above->Focused());
  // On the diagonal the upper object takes it.
  QTest::mousePress(&s.host, Qt::LeftButton, {}, s.At(above, 50, 50));
  QTest::mouseRelease(&s.host, Qt::LeftButton, {}, s.At(above, 50, 50));
  EXPECT_TRUE(above->Focused());

  // Hit test: within 2 pixels of a drawn pixel counts, 3 pixels away does not.
  auto* lone = s.Add<TPlainShape>(200, 0);
  lone->Bitmap();
  int y = 50;
  while (y < 100 && lone->HitTest(50, y)) ++y;
  ASSERT_LT(y, 100);
  // The first point that misses is 3 pixels from the nearest drawn pixel.
  bool drawnAtThree = false;
  // With tolerance 0 only drawn pixels count; one of these seven columns, three rows above the
  // first miss, is on the diagonal.
  for (int x = 47; x <= 53; ++x)
    drawnAtThree |= BitmapHitTest(lone->Bitmap(), x, y - 3, 0);
  EXPECT_TRUE(drawnAtThree);
  EXPECT_TRUE(BitmapHitTest(lone->Bitmap(), 50, y - 1, 2));
  lone->SetUseHitTest(false);
  // With hit testing off, any point in the rectangle counts.
  EXPECT_TRUE(lone->HitTest(80, 10));
}

TEST(DrawObjectMouse, ButtonDraggedOutsideTheVisibleAreaRefitsAtOnce) {
  Surface s;
  s.Show();
  // Mostly off the surface: only button 1, at (4, 4) on the surface, is visible.
  auto* o = s.Add<TBoxShape>(-90, -90);
  o->SetFocused(true);
  s.Render();
  QTest::mousePress(&s.host, Qt::LeftButton, {}, QPoint(4, 4));
  ASSERT_EQ(o->PressedBtnIdx(), 1);
  // Button 1 at client (40,40); the render fits the bounds to 40 + 6 = 46, so right and bottom
  // become -44.
  QTest::mouseMove(&s.host, QPoint(-50, -50));
  s.Render();  // the last paint that reaches it: afterwards it lies wholly outside
  ASSERT_EQ(o->BoundsRect(), TRect(-90, -90, -44, -44));
  // No paint reaches the object now, yet the bounds refit at once: button at client (30,50) gives
  // 36 by 56.
  QTest::mouseMove(&s.host, QPoint(-60, -40));
  EXPECT_FALSE(o->IsReSizeNeeded());
  EXPECT_EQ(o->BoundsRect(), TRect(-90, -90, -54, -34));
  QTest::mouseRelease(&s.host, Qt::LeftButton, {}, QPoint(-60, -40));
}

TEST(DrawObjectMouse, PointOverObjectReadsTheLastDrawnBitmap) {
  Surface s;
  auto* o = s.Add<TBoxShape>(20, 20);
  s.Render();
  EXPECT_TRUE(o->PointOverObject(o->ClientToScreen(TPoint(50, 50))));
  EXPECT_FALSE(o->PointOverObject(o->ClientToScreen(TPoint(2, 2))));
  EXPECT_FALSE(o->PointOverObject(o->ClientToScreen(TPoint(150, 50))));
}

// ---- transforms ----

TEST(DrawObjectTransform, RotateNormalisesAndRebuildsFromTheSnapshot) {
  Surface s;
  auto* o = s.Add<TPlainShape>(50, 50);
  o->SetBtn(1, TPoint(94, 54));
  s.Render();
  const auto before = o->Buttons();
  o->BeginTransform();
  // Angles are stored normalised: -90 becomes 270.
  o->Rotate(-90);
  EXPECT_EQ(o->SavedSizeInfo().AngleInDegrees, 270);
  // Angles are absolute from the snapshot, so 90 after -90 is a quarter turn from the start, not a
  // return to it.
  o->Rotate(90);
  EXPECT_NE(o->Buttons(), before);
  s.Render();  // the refit moves the control; the centre stays put
  o->Rotate(0);
  s.Render();
  EXPECT_EQ(o->Buttons(), before);
  // 720 is two full turns, stored as 0.
  o->Rotate(720);
  EXPECT_EQ(o->SavedSizeInfo().AngleInDegrees, 0);
  o->EndTransform();
  EXPECT_FALSE(o->SavedSizeInfo().isTransforming);
}

TEST(DrawObjectTransform, RotateTurnsClockwiseAboutTheCentre) {
  Surface s;
  auto* o = s.Add<TPlainShape>(0, 0);
  o->SetBtn(0, TPoint(6, 50));
  o->SetBtn(1, TPoint(94, 50));
  s.Render();
  // The centre in host coordinates before rotating, to compare with the rotated line's midpoint.
  const TPoint centreOnSurface(o->Left() + o->Width() / 2, o->Top() + o->Height() / 2);
  o->BeginTransform();
  o->Rotate(90);
  s.Render();
  o->EndTransform();
  // The horizontal line is now vertical through the same centre, first button at the top.
  TPoint a = o->ClientToParent(o->Button(0)), b = o->ClientToParent(o->Button(1));
  EXPECT_EQ(a.X, b.X);
  EXPECT_LT(a.Y, b.Y);
  EXPECT_NEAR(MidPt(a, b).X, centreOnSurface.X, 1);
  EXPECT_NEAR(MidPt(a, b).Y, centreOnSurface.Y, 1);
}

TEST(DrawObjectTransform, ErrorsAndZoom) {
  Surface s;
  auto* o = s.Add<TPlainShape>(50, 50);
  auto message = [](const std::function<void()>& f) -> QString {
    try {
      f();
    } catch (const EToolkitError& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message([&] { o->Rotate(10); }), "Error: Rotate() without BeginTransform().");
  EXPECT_EQ(message([&] { o->Zoom(50); }), "Error: Zoom() without BeginTransform().");
  // Out of range, these values return without the BeginTransform error.
  EXPECT_EQ(message([&] { o->Zoom(1001); }), "");
  EXPECT_EQ(message([&] { o->Zoom(-1); }), "");
  TPlainShape orphan(&s.owner);
  orphan.BeginTransform();
  EXPECT_EQ(message([&] { orphan.Rotate(10); }), "Error: Rotate() without assigned Parent.");
  // The failed rotation leaves the stored angle at 0.
  EXPECT_EQ(orphan.SavedSizeInfo().AngleInDegrees, 0);

  o->SetBtn(1, TPoint(94, 54));
  s.Render();
  ASSERT_EQ(o->BoundsRect(), TRect(50, 50, 150, 110));
  o->BeginTransform();
  // 100 by 60 becomes 200 by 120 about the centre (100,80), giving (0,20)-(200,140).
  o->Zoom(200);
  EXPECT_EQ(o->BoundsRect(), TRect(0, 20, 200, 140));
  EXPECT_EQ(o->SavedSizeInfo().ZoomAsPercent, 200);
  o->Zoom(100);
  // Back to 100 percent from the snapshot restores the bounds and buttons exactly.
  EXPECT_EQ(o->BoundsRect(), TRect(50, 50, 150, 110));
  EXPECT_EQ(o->Button(1), TPoint(94, 54));
  o->EndTransform();
}
