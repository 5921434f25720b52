// The layout pass: it settles every object whose layout is pending, lines below a moved
// solid included, before anything reads geometry; what it leaves is what painting shows and
// what saving writes, and with nothing pending it does nothing.
#include <gtest/gtest.h>

#include <QTest>

#include "Glyphon2.h"
#include "surface_fixture.h"

namespace {

class LayoutTest : public SurfaceTest {
 protected:
  // A straight line drawn before (so below) the solid it ends on.
  TLine* LineBelow(TSolid* to, TPoint from) {
    auto* l = new TLine(&owner);
    l->SetParent(&host);
    host.SetChildIndex(l, 0);
    l->DoBtnMove(0, from);
    l->DoBtnMove(1, to->ClientToParent(to->ObjectMidPoint()));
    l->SetConnection2(to);
    return l;
  }
  static TPoint LastEnd(const TDrawObject* l) { return l->ClientToParent(l->Button(l->ButtonCount() - 1)); }
  QString Written() { return SaveObjectsToText(DrawObjectsOf(&host)); }
};

}  // namespace

TEST_F(LayoutTest, SettlesAMovedSolidAndTheLinesBelowItInOneCall) {
  TTestBox* box = AddBox(300, 100);
  TLine* line = LineBelow(box, TPoint(20, 150));
  Paint();
  ASSERT_EQ(host.PendingLayoutCount(), 0);

  // Dragging the far corner leaves the bounds stale until something lays the drawing out.
  box->DoBtnMove(1, TPoint(194, 194));
  ASSERT_TRUE(box->IsReSizeNeeded());
  EXPECT_EQ(box->Width(), 100);
  EXPECT_EQ(host.PendingLayoutCount(), 1);

  EXPECT_TRUE(LayOutDrawing(&host));
  EXPECT_EQ(host.PendingLayoutCount(), 0);
  EXPECT_FALSE(box->IsReSizeNeeded());
  EXPECT_FALSE(line->IsReSizeNeeded());
  EXPECT_EQ(box->BoundsRect(), TRect(300, 100, 500, 300));
  // The line's end sits on the left edge of the grown box, at the line's height there.
  EXPECT_EQ(LastEnd(line).X, box->Left() + box->Margin());
  // Nothing left to do: the same call now reports no change and painting changes nothing.
  const QString laidOut = Written();
  EXPECT_FALSE(LayOutDrawing(&host));
  Paint();
  EXPECT_EQ(Written(), laidOut);
}

TEST_F(LayoutTest, HitTestsFindAnObjectWhereItsButtonsNowAre) {
  TTestBox* box = AddBox(100, 100);
  box->SetFocused(true);
  Paint();
  // Moved by its buttons only: the old bounds end at 200, the buttons now reach 294.
  box->DoBtnMove(1, TPoint(194, 94));
  EXPECT_EQ(host.ControlAtPos(TPoint(250, 150)), box);
}

TEST_F(LayoutTest, PendingCountFollowsTheObjectOffAndOntoSurfaces) {
  TControlHost other;
  const struct {
    const char* what;
    std::function<void(TTestBox*)> act;
    int here, there;
  } cases[] = {
      {"moved to another surface", [&](TTestBox* b) { b->SetParent(&other); }, 0, 1},
      {"taken off the surface", [&](TTestBox* b) { b->SetParent(nullptr); }, 0, 0},
      {"deleted", [&](TTestBox* b) { delete b; }, 0, 0},
      {"laid out alone", [&](TTestBox* b) { LayOutObjects({b}); }, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTestBox* box = AddBox(10, 10);
    box->DoBtnMove(1, TPoint(150, 150));
    ASSERT_EQ(host.PendingLayoutCount(), 1);
    c.act(box);
    EXPECT_EQ(host.PendingLayoutCount(), c.here);
    EXPECT_EQ(other.PendingLayoutCount(), c.there);
    // A pass over a surface whose count went wrong would leave work or walk for nothing.
    LayOutDrawing(&host);
    LayOutDrawing(&other);
    EXPECT_EQ(other.PendingLayoutCount(), 0);
    for (TDrawObject* o : DrawObjectsOf(&host)) delete o;
    for (TDrawObject* o : DrawObjectsOf(&other)) delete o;
  }
}

// A line whose stored points do not match the solid it is attached to: after opening, the
// layout pass puts it on the solid, and from then on painting, saving and reading again all
// agree with what the pass left.
TEST_F(LayoutTest, OpenedDocumentIsWhatPaintingAndSavingSee) {
  RegisterGlyphonClasses();
  QStringList lines;
  QString error;
  ASSERT_TRUE(
      ReadDocumentFile(SourcePath(QStringLiteral("resources/Examples/Flowchart.vlmx")), &lines, &error));
  const qsizetype at = lines.indexOf(QStringLiteral("Left=160"));
  ASSERT_GE(at, 0);
  lines[at] = QStringLiteral("Left=200");
  LoadObjectsFromStrings(lines, &owner, &host, nullptr);
  const QString asRead = Written();

  LayOutDrawing(&host);
  const QString opened = Written();
  EXPECT_NE(opened, asRead) << "the attached lines took their places";
  Paint();
  EXPECT_EQ(Written(), opened) << "painting found layout work left";

  QObject owner2;
  TControlHost host2;
  LoadObjectsFromText(opened, &owner2, &host2, nullptr);
  LayOutDrawing(&host2);
  EXPECT_EQ(SaveObjectsToText(DrawObjectsOf(&host2)), opened);
}
