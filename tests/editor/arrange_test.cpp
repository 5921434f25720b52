// Arranging objects through the window's actions and shortcuts: alignment, equal spacing,
// equal sizes, snapping to the grid, z-order, the grid itself and the background colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTest>
#include <memory>

#include "Glyphon2.h"
#include "fresh_settings.h"
#include "main.h"

namespace {

class ArrangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TAppForm>();
    form->show();
    QCoreApplication::processEvents();
  }

  // A rectangle with the given bounds on the surface, focused or not.
  TRectangle* AddBox(int left, int top, int width, int height, bool focused = true) {
    auto* b = new TRectangle(form.get());
    b->SetParent(form->ScrollBox1);
    b->SetBounds(left, top, width, height);
    b->SetFocused(focused);
    return b;
  }
  // A straight line from a surface point to the solid, its last end attached to it.
  TLine* AttachLine(TPoint from, TSolid* to) {
    auto* l = new TLine(form.get());
    l->SetParent(form->ScrollBox1);
    l->DoBtnMove(0, from);
    l->DoBtnMove(1, to->ClientToParent(TPoint(to->Width() / 2, to->Height() / 2)));
    l->SetConnection2(to);
    return l;
  }
  static TPoint LastEnd(const TDrawObject* l) { return l->ClientToParent(l->Button(l->ButtonCount() - 1)); }

  // Presses a shortcut on the window, the way the user does.
  void Shortcut(Qt::Key key) {
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form.get(), key, Qt::ControlModifier);
    QCoreApplication::processEvents();
  }

  std::unique_ptr<TAppForm> form;
};

// Whether a surface point lies on the outline of a solid's geometry (its bounds less the
// margin), within a pixel: where an attached line's end belongs.
::testing::AssertionResult OnOutline(TPoint p, const TDrawObject* box) {
  const int m = box->Margin();
  const int l = box->Left() + m, t = box->Top() + m, r = box->Left() + box->Width() - m,
            b = box->Top() + box->Height() - m;
  const auto near = [](int v, int edge) { return std::abs(v - edge) <= 1; };
  const bool inX = p.X >= l - 1 && p.X <= r + 1, inY = p.Y >= t - 1 && p.Y <= b + 1;
  if ((inY && (near(p.X, l) || near(p.X, r))) || (inX && (near(p.Y, t) || near(p.Y, b))))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << p.X << "," << p.Y << ") is not on the outline " << l << "," << t << " - " << r << "," << b;
}

}  // namespace

TEST_F(ArrangeTest, AlignCommandsMoveEveryObjectAfterTheLowestFocusedOne) {
  struct Row {
    const char* action;
    TRect second, third;  // expected bounds as left, top, right, bottom
  };
  // Reference 50,100 60x41; the others 40x20 at 20,30 and 81x30 at 80,200.
  const Row rows[] = {
      {"actAlignLeft", {50, 30, 90, 50}, {50, 200, 131, 230}},
      {"actAlignTop", {20, 100, 60, 120}, {80, 100, 161, 130}},
      {"actAlignRight", {70, 30, 110, 50}, {29, 200, 110, 230}},
      {"actAlignBottom", {20, 121, 60, 141}, {80, 111, 161, 141}},
      {"actAlignCenterHorz", {20, 110, 60, 130}, {80, 105, 161, 135}},
      {"actAlignCenterVert", {60, 30, 100, 50}, {40, 200, 121, 230}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action);
    SetUp();
    TRectangle* bystander = AddBox(300, 300, 50, 50, false);
    TRectangle* ref = AddBox(50, 100, 60, 41);
    TRectangle* second = AddBox(20, 30, 40, 20);
    TRectangle* third = AddBox(80, 200, 81, 30);
    TLine* line = AttachLine({400, 20}, third);
    QCoreApplication::processEvents();
    ASSERT_EQ(third->BoundsRect(), TRect(80, 200, 161, 230));
    const TPoint endBefore = LastEnd(line);

    form->findChild<QAction*>(row.action)->trigger();
    QCoreApplication::processEvents();

    EXPECT_EQ(ref->BoundsRect(), TRect(50, 100, 110, 141));
    EXPECT_EQ(second->BoundsRect(), row.second);
    EXPECT_EQ(third->BoundsRect(), row.third);
    EXPECT_EQ(bystander->BoundsRect(), TRect(300, 300, 350, 350));
    // The line is not focused; its end went with the box it is attached to.
    EXPECT_NE(LastEnd(line), endBefore);
    EXPECT_TRUE(OnOutline(LastEnd(line), third));
  }
}

TEST_F(ArrangeTest, TheReferenceIsLowestInZOrderNotTheFirstSelected) {
  TRectangle* top = AddBox(200, 10, 40, 20, false);
  TRectangle* bottom = AddBox(30, 60, 40, 20, false);
  bottom->SendToBack();
  top->SetFocused(true);  // selected first, but above the other one
  bottom->SetFocused(true);
  form->actAlignLeft->trigger();
  EXPECT_EQ(bottom->Left(), 30);
  EXPECT_EQ(top->Left(), 30);
}

TEST_F(ArrangeTest, WithOneOrNoObjectSelectedNothingMoves) {
  TRectangle* only = AddBox(37, 41, 40, 20);
  TRectangle* other = AddBox(90, 95, 30, 30, false);
  for (QAction* a : {form->actAlignLeft, form->actAlignBottom, form->actAlignCenterVert, form->actSpaceHorz,
                     form->actSpaceVert, form->actEqualWidths, form->actEqualHeights}) {
    SCOPED_TRACE(a->objectName().toStdString());
    a->trigger();
    only->SetFocused(false);
    a->trigger();
    only->SetFocused(true);
    EXPECT_EQ(only->BoundsRect(), TRect(37, 41, 77, 61));
    EXPECT_EQ(other->BoundsRect(), TRect(90, 95, 120, 125));
  }
}

TEST_F(ArrangeTest, SpaceEquallyLeavesTheSameGapBetweenNeighbours) {
  struct Row {
    const char* name;
    std::vector<int> starts, sizes;  // in child order
    std::vector<int> expected;       // new starts, in child order
  };
  const Row rows[] = {
      {"spread", {0, 50, 200}, {20, 20, 20}, {0, 100, 200}},
      // Child order is not position order: the leftmost one (scrolled off) stays.
      {"negative start first", {200, -30, 50}, {20, 20, 20}, {200, -30, 85}},
      // Overlapping more than they leave free: the gap is negative.
      {"overlap", {0, 50, 60}, {100, 100, 100}, {0, 30, 60}},
      // (121 - 60) div 2 = 30: the last one ends a pixel short of the span.
      {"remainder", {0, 10, 101}, {20, 20, 20}, {0, 50, 100}},
      // Span 10..350, total 170: gap 170 div 3 = 56, the last one two pixels short.
      {"mixed sizes", {10, 300, 100, 40}, {30, 50, 70, 20}, {10, 298, 172, 96}},
  };
  for (const bool horz : {true, false}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (horz ? " across" : " down"));
      SetUp();
      std::vector<TRectangle*> boxes;
      for (size_t i = 0; i < row.starts.size(); ++i) {
        // The other axis differs per box and must not change.
        const int across = 17 + 40 * static_cast<int>(i);
        boxes.push_back(horz ? AddBox(row.starts[i], across, row.sizes[i], 30)
                             : AddBox(across, row.starts[i], 30, row.sizes[i]));
      }
      (horz ? form->actSpaceHorz : form->actSpaceVert)->trigger();
      for (size_t i = 0; i < boxes.size(); ++i) {
        const int across = 17 + 40 * static_cast<int>(i);
        EXPECT_EQ(horz ? boxes[i]->Left() : boxes[i]->Top(), row.expected[i]) << "box " << i;
        EXPECT_EQ(horz ? boxes[i]->Top() : boxes[i]->Left(), across) << "box " << i;
        EXPECT_EQ(horz ? boxes[i]->Width() : boxes[i]->Height(), row.sizes[i]) << "box " << i;
      }
    }
  }
}

TEST_F(ArrangeTest, SpacingMovesAttachedLinesToo) {
  AddBox(0, 100, 40, 40);
  TRectangle* middle = AddBox(60, 100, 40, 40);
  AddBox(300, 100, 40, 40);
  TLine* line = AttachLine({170, 400}, middle);
  const TPoint before = LastEnd(line);
  form->actSpaceHorz->trigger();
  ASSERT_EQ(middle->Left(), 150);
  EXPECT_NE(LastEnd(line), before);
  EXPECT_TRUE(OnOutline(LastEnd(line), middle));
}

TEST_F(ArrangeTest, EqualSizesTakeTheReferenceSizeAndKeepPositions) {
  for (const bool widths : {true, false}) {
    SCOPED_TRACE(widths ? "widths" : "heights");
    SetUp();
    TRectangle* ref = AddBox(50, 60, 70, 45);
    TRectangle* narrow = AddBox(200, 10, 30, 25);
    TRectangle* wide = AddBox(20, 200, 110, 90);
    TRectangle* unselected = AddBox(300, 300, 33, 33, false);
    TLine* line = AttachLine({400, 250}, wide);
    const TPoint before = LastEnd(line);
    (widths ? form->actEqualWidths : form->actEqualHeights)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(ref->BoundsRect(), TRect(50, 60, 120, 105));
    EXPECT_EQ(narrow->BoundsRect(), widths ? TRect(200, 10, 270, 35) : TRect(200, 10, 230, 55));
    EXPECT_EQ(wide->BoundsRect(), widths ? TRect(20, 200, 90, 290) : TRect(20, 200, 130, 245));
    EXPECT_EQ(unselected->BoundsRect(), TRect(300, 300, 333, 333));
    EXPECT_NE(LastEnd(line), before);
    EXPECT_TRUE(OnOutline(LastEnd(line), wide));
  }
}

TEST_F(ArrangeTest, SnapToGridPutsTheOutlineOnTheNearestMultipleOfEight) {
  // Where the outline's outer edge starts before snapping, and how far the object moves.
  struct Row {
    int edge, move;
  };
  const Row rows[] = {{16, 0}, {18, -2}, {20, -4}, {21, 3}, {23, 1}, {-3, 3}, {-6, 6}, {-1, 1}};
  for (const int penWidth : {1, 2, 5}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "pen " << penWidth << " edge " << row.edge);
      SetUp();
      TRectangle* box = AddBox(0, 0, 60, 40);
      box->Pen()->SetWidth(penWidth);
      const int inset = box->Margin() - penWidth / 2;
      // The vertical edge four grid cells further out, with a remainder of the same sign,
      // so a mix-up of the axes shows.
      const int topEdge = row.edge + (row.edge < 0 ? -32 : 32);
      box->SetBounds(row.edge - inset, topEdge - inset, 60, 40);
      form->actSnapToGrid->trigger();
      EXPECT_EQ(box->Left(), row.edge - inset + row.move);
      EXPECT_EQ(box->Top(), topEdge - inset + row.move);
      EXPECT_EQ((box->Left() + inset) % GridSize, 0);
    }
  }
}

TEST_F(ArrangeTest, SnapToGridMovesEverySelectedObjectAndTheirLines) {
  TRectangle* a = AddBox(13, 13, 60, 40);
  TRectangle* b = AddBox(117, 230, 60, 40);
  TRectangle* unselected = AddBox(301, 301, 60, 40, false);
  TLine* line = AttachLine({400, 20}, b);
  const TPoint before = LastEnd(line);
  form->actSnapToGrid->trigger();
  for (TRectangle* o : {a, b}) {
    const int inset = o->Margin() - o->Pen()->Width() / 2;
    EXPECT_EQ((o->Left() + inset) % GridSize, 0);
    EXPECT_EQ((o->Top() + inset) % GridSize, 0);
  }
  EXPECT_EQ(unselected->BoundsRect(), TRect(301, 301, 361, 341));
  EXPECT_NE(LastEnd(line), before);
  EXPECT_TRUE(OnOutline(LastEnd(line), b));
}

TEST_F(ArrangeTest, CtrlGTogglesTheGridAndSnappingNeedsItShown) {
  ASSERT_TRUE(form->actGrid->isChecked());
  TRectangle* box = AddBox(13, 13, 60, 40);

  Shortcut(Qt::Key_G);
  EXPECT_FALSE(form->actGrid->isChecked());
  EXPECT_FALSE(form->PaintBox1->Visible());
  form->actSnapToGrid->trigger();
  EXPECT_EQ(box->BoundsRect(), TRect(13, 13, 73, 53));

  // The surface no longer shows grid lines at 3 + 8k.
  form->SetColor(clWhite);
  form->PaintBox1->Pen()->SetColor(clBlack);
  QImage img = form->ScrollBox1->grab().toImage();
  EXPECT_EQ(FromQColor(img.pixelColor(200, 403)), clWhite);

  Shortcut(Qt::Key_G);
  EXPECT_TRUE(form->actGrid->isChecked());
  EXPECT_TRUE(form->PaintBox1->Visible());
  img = form->ScrollBox1->grab().toImage();
  EXPECT_EQ(FromQColor(img.pixelColor(200, 403)), clBlack);
  form->actSnapToGrid->trigger();
  EXPECT_NE(box->BoundsRect(), TRect(13, 13, 73, 53));
}

TEST_F(ArrangeTest, BringToFrontAndSendToBackMoveTheOneSelectedObject) {
  TRectangle* a = AddBox(10, 10, 40, 40, false);
  TRectangle* b = AddBox(20, 20, 40, 40, true);
  TRectangle* c = AddBox(30, 30, 40, 40, false);
  TControlHost* s = form->ScrollBox1;
  ASSERT_EQ(s->Controls(), (QList<TControl*>{form->PaintBox1, a, b, c}));

  Shortcut(Qt::Key_F);
  EXPECT_EQ(s->Controls(), (QList<TControl*>{form->PaintBox1, a, c, b}));
  Shortcut(Qt::Key_B);
  // The object goes to the bottom, and the grid below it again.
  EXPECT_EQ(s->Controls(), (QList<TControl*>{form->PaintBox1, b, a, c}));

  // The context menu's actions do the same.
  form->actBringToFront->trigger();
  EXPECT_EQ(s->Controls(), (QList<TControl*>{form->PaintBox1, a, c, b}));
}

TEST_F(ArrangeTest, ZOrderCommandsLeaveSeveralSelectedObjectsButKeepTheGridAtTheBottom) {
  TRectangle* a = AddBox(10, 10, 40, 40, true);
  TRectangle* b = AddBox(20, 20, 40, 40, false);
  TRectangle* c = AddBox(30, 30, 40, 40, true);
  TControlHost* s = form->ScrollBox1;
  form->PaintBox1->BringToFront();  // as a stray reorder might leave it

  form->actBringToFront->trigger();
  EXPECT_EQ(s->Controls(), (QList<TControl*>{a, b, c, form->PaintBox1}));
  form->actSendToBack->trigger();
  EXPECT_EQ(s->Controls(), (QList<TControl*>{form->PaintBox1, a, b, c}));

  // With nothing selected only the grid moves.
  a->SetFocused(false);
  c->SetFocused(false);
  form->PaintBox1->BringToFront();
  form->actSendToBack->trigger();
  EXPECT_EQ(s->Controls(), (QList<TControl*>{form->PaintBox1, a, b, c}));
}

TEST_F(ArrangeTest, BackgroundColourComesFromTheColourDialog) {
  form->SetColor(clBtnFace);
  QColor presetWith;
  form->ExecuteColorDialog = [&](QColorDialog* d) {
    presetWith = d->currentColor();
    d->setCurrentColor(Qt::white);
    QColorDialog::setCustomColor(5, QColor(0x12, 0x34, 0x56));
    return true;
  };
  Shortcut(Qt::Key_K);

  EXPECT_EQ(FromQColor(presetWith), ColorToRGB(clBtnFace));
  EXPECT_EQ(form->Color(), clWhite);
  EXPECT_EQ(form->PaintBox1->Pen()->Color(), RGB(247, 247, 247));
  // The colour defined in the dialog is offered to the inspector's dialogs from now on.
  ASSERT_NE(form->fCustomColors, nullptr);
  EXPECT_TRUE(form->fCustomColors->List().contains(QStringLiteral("ColorF=563412")));

  // The surface shows the new colour, with its grid a shade darker.
  const QImage img = form->ScrollBox1->grab().toImage();
  EXPECT_EQ(FromQColor(img.pixelColor(200, 400)), clWhite);
  EXPECT_EQ(FromQColor(img.pixelColor(200, 403)), RGB(247, 247, 247));
}

TEST_F(ArrangeTest, CancellingTheColourDialogChangesNothing) {
  form->SetColor(clWhite);
  form->PaintBox1->Pen()->SetColor(GridLineColor(clWhite));
  const QStringList colours = form->fCustomColors->List();
  form->ExecuteColorDialog = [](QColorDialog* d) {
    d->setCurrentColor(Qt::red);
    QColorDialog::setCustomColor(6, Qt::blue);
    return false;
  };
  form->actBackground->trigger();
  EXPECT_EQ(form->Color(), clWhite);
  EXPECT_EQ(form->PaintBox1->Pen()->Color(), RGB(247, 247, 247));
  EXPECT_EQ(form->fCustomColors->List(), colours);
}

TEST_F(ArrangeTest, TheBackgroundDialogOffersTheCustomColoursOfItsOwnLastUse) {
  std::vector<QColor> offered;  // the second custom colour at each opening
  form->ExecuteColorDialog = [&](QColorDialog*) {
    offered.push_back(QColorDialog::customColor(1));
    if (offered.size() == 1) QColorDialog::setCustomColor(1, QColor(0x12, 0x34, 0x56));
    return true;
  };
  form->actBackground->trigger();
  // Another colour dialog (an inspector's) changes the shared list meanwhile.
  QColorDialog::setCustomColor(1, Qt::green);
  form->fCustomColors->Set(1, QStringLiteral("ColorB=00FF00"));
  form->actBackground->trigger();

  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], QColor(0xFF, 0xFB, 0xF0));  // cream, set at start-up
  EXPECT_EQ(offered[1], QColor(0x12, 0x34, 0x56));  // what it held after its last use
  EXPECT_EQ(form->fCustomColors->Strings(1), QStringLiteral("ColorB=563412"));
}
