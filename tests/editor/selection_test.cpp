// Creating, selecting, dragging and deleting objects in the main window, driven by real
// mouse and key events on the surface and by triggering the window's actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <memory>

#include "Glyphon2.h"
#include "layout.h"
#include "main.h"
#include "objInspector.h"

namespace {

// Each test gets an 800×600 window that is shown and settled, and works on its scrolling surface
// ScrollBox1.
class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGlyphonClasses();
    form = std::make_unique<TAppForm>();
    form->resize(800, 600);
    form->show();
    QCoreApplication::processEvents();
    surface = form->ScrollBox1;
  }

  // Runs a creation action as if its menu had been opened with the pointer where an object
  // lands at (left, top) on the unscrolled surface.
  TDrawObject* Add(QAction* action, int left, int top) {
    // popupPt stands for where the menu opened. Mapping (left, top) from the viewport to global
    // coordinates makes the object land at exactly those coordinates. The method answers null when
    // no control was added, otherwise the last control, which is where a new object goes.
    form->popupPt = TPoint::fromQPoint(form->ScrollBox1View->viewport()->mapToGlobal(QPoint(left, top)));
    const int before = surface->ControlCount();
    action->trigger();
    if (surface->ControlCount() == before) return nullptr;
    return qobject_cast<TDrawObject*>(surface->Control(surface->ControlCount() - 1));
  }
  TRectangle* AddRect(int left, int top) {
    return qobject_cast<TRectangle*>(Add(form->actRectangle, left, top));
  }

  // Integer halves: left 20 with width 101 gives x 70.
  static QPoint Centre(const TControl* c) {
    return QPoint(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2);
  }
  void Press(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mousePress(surface, b, mods, p);
  }
  void Release(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseRelease(surface, b, mods, p);
  }
  void Click(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton) {
    Press(p, mods, b);
    Release(p, mods, b);
    // Far enough apart in time that the next press is never taken for a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    Press(from, mods);
    // Two moves through the midpoint, so the surface sees movement between the press and the
    // release.
    QTest::mouseMove(surface, (from + to) / 2);
    QTest::mouseMove(surface, to);
    Release(to, mods);
    QTest::qWait(QApplication::doubleClickInterval() + 20);
  }
  // One paint, so objects fit their bounds and draw the bitmaps that hit tests read.
  void Paint() { surface->grab(); }

  // Keeps only TDrawObject controls, in stacking order from bottom to top. Other controls, such as
  // the grid layer, are left out.
  QList<TDrawObject*> Objects() const {
    QList<TDrawObject*> out;
    for (TControl* c : surface->Controls())
      if (auto* o = qobject_cast<TDrawObject*>(c)) out << o;
    return out;
  }
  // Follows stacking order, not click order, so expected lists are written in creation order.
  QList<TDrawObject*> Focused() const {
    QList<TDrawObject*> out;
    for (TDrawObject* o : Objects())
      if (o->Focused()) out << o;
    return out;
  }
  // A TRubberBandShape control is present only while a band is being dragged.
  bool HasBand() const {
    for (TControl* c : surface->Controls())
      if (qobject_cast<TRubberBandShape*>(c)) return true;
    return false;
  }

  // Templates with looks unlike any class default, whether or not start-up made them.
  void MakeTemplates() {
    // Templates that already exist are reused. The values are set so each later expectation shows
    // which template a property came from.
    if (!form->tmpSolid) form->tmpSolid = new TRectangle(form.get());
    if (!form->tmpLine) form->tmpLine = new TLine(form.get());
    TDrawObject* s = form->tmpSolid;
    s->SetColor(0x123456);
    s->SetColorShadow(0x654321);
    s->SetShadowSize(7);
    s->Pen()->SetColor(0x0000AA);
    s->Pen()->SetWidth(5);
    s->Pen()->SetStyle(psDash);
    s->Font()->SetName(QStringLiteral("Tahoma"));
    s->Font()->SetSize(15);
    // Padding is set only when the solid template carries text.
    if (auto* t = qobject_cast<TSolidWithText*>(s)) t->SetPadding(9);
    TDrawObject* l = form->tmpLine;
    l->SetColor(0x00BB00);
    l->SetColorShadow(0x333333);
    l->SetShadowSize(3);
    l->Pen()->SetColor(0xAA0000);
    l->Pen()->SetWidth(2);
    l->Pen()->SetStyle(psDot);
  }

  std::unique_ptr<TAppForm> form;
  // Borrowed from the window, which owns it.
  TControlHost* surface = nullptr;
};

// ---- Creating ----

TEST_F(SelectionTest, NewObjectIsNamedPlacedOnTopAndAloneSelected) {
  // Names are counted per class: Rectangle1, then Ellipse1, then Rectangle2. The newest object
  // sits on top and is the only one selected, and the window owns every object.
  EXPECT_FALSE(form->HasObjects());
  TDrawObject* first = AddRect(40, 50);
  ASSERT_NE(first, nullptr);
  TDrawObject* second = Add(form->actEllipse, 200, 120);
  ASSERT_NE(second, nullptr);
  TDrawObject* third = AddRect(300, 60);

  EXPECT_EQ(first->Name(), "Rectangle1");
  EXPECT_EQ(second->Name(), "Ellipse1");
  EXPECT_EQ(third->Name(), "Rectangle2");
  EXPECT_EQ(surface->Controls().last(), third);
  EXPECT_EQ(Focused(), QList<TDrawObject*>{third});
  EXPECT_EQ(first->Owner(), form.get());
  EXPECT_EQ(QPoint(second->Left(), second->Top()), QPoint(200, 120));
}

TEST_F(SelectionTest, EachCreationActionCreatesItsClass) {
  const std::pair<QAction*, const char*> rows[] = {
      {form->actLine, "TLine"},       {form->actLLine, "TLLine"},    {form->actZLine, "TZLine"},
      {form->actPolygon, "TPolygon"}, {form->actStar, "TStar"},      {form->actArrow, "TSolidArrow"},
      {form->actPlainText, "TText"},  {form->actDiamond, "TDiamond"}};
  for (const auto& [action, cls] : rows) {
    SCOPED_TRACE(cls);
    // All rows share one spot, which is fine because only the class is checked.
    TDrawObject* o = Add(action, 10, 10);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->metaObject()->className(), cls);
  }
}

TEST_F(SelectionTest, NewObjectLandsWhereTheMenuOpenedOnAScrolledSurface) {
  // An object far out enlarges the surface so both scroll bars can move.
  AddRect(1500, 1200);  // makes the surface scroll
  QCoreApplication::processEvents();
  form->ScrollBox1View->horizontalScrollBar()->setValue(300);
  form->ScrollBox1View->verticalScrollBar()->setValue(200);
  ASSERT_EQ(form->ScrollBox1View->horizontalScrollBar()->value(), 300);
  ASSERT_EQ(form->ScrollBox1View->verticalScrollBar()->value(), 200);

  TDrawObject* o = AddRect(40, 50);
  // Scrolled by 300 and 200, a menu opened at viewport point (40, 50) places the object at (340,
  // 250) on the surface.
  EXPECT_EQ(QPoint(o->Left(), o->Top()), QPoint(340, 250));
}

TEST_F(SelectionTest, CreatingFromTheAddMenuPlacesTheObjectUnderTheToolBar) {
  // The pointer is over the "Add" button when its menu opens: the object lands at the
  // pointer's column, within the tool bar's height of the surface's top edge.
  const QPoint overButton = form->toolButtonNew->mapToGlobal(form->toolButtonNew->rect().center());
  form->popupPt = TPoint::fromQPoint(overButton);
  form->actRectangle->trigger();
  auto* o = qobject_cast<TDrawObject*>(surface->Controls().last());
  ASSERT_NE(o, nullptr);
  // The x matches the pointer's column; the y is clamped into the band from 0 to the tool bar's
  // height.
  EXPECT_EQ(o->Left(), surface->mapFromGlobal(overButton).x());
  EXPECT_GE(o->Top(), 0);
  EXPECT_LT(o->Top(), form->ToolBar1->height());
}

TEST_F(SelectionTest, NewSolidsTakeTheDefaultSolidsLooks) {
  MakeTemplates();
  auto* r = qobject_cast<TRectangle*>(AddRect(20, 20));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Color(), 0x123456);
  EXPECT_EQ(r->ColorShadow(), 0x654321);
  EXPECT_EQ(r->ShadowSize(), 7);
  EXPECT_EQ(r->Pen()->Color(), 0x0000AA);
  EXPECT_EQ(r->Pen()->Width(), 5);
  EXPECT_EQ(r->Pen()->Style(), psDash);
  EXPECT_EQ(r->Font()->Size(), 15);
  EXPECT_EQ(r->Padding(), 9);

  // A solid without text takes the colours and pen but has no font or padding to take.
  TDrawObject* star = Add(form->actStar, 100, 100);
  EXPECT_EQ(star->Color(), 0x123456);
  EXPECT_EQ(star->Pen()->Width(), 5);
  EXPECT_EQ(star->ShadowSize(), 7);
}

TEST_F(SelectionTest, NewLinesTakeTheDefaultLinesLooks) {
  MakeTemplates();
  for (QAction* a : {form->actLine, form->actLLine, form->actZLine}) {
    SCOPED_TRACE(a->objectName().toStdString());
    TDrawObject* l = Add(a, 30, 30);
    EXPECT_EQ(l->Color(), 0x00BB00);
    EXPECT_EQ(l->ColorShadow(), 0x333333);
    EXPECT_EQ(l->ShadowSize(), 3);
    EXPECT_EQ(l->Pen()->Color(), 0xAA0000);
    EXPECT_EQ(l->Pen()->Width(), 2);
    EXPECT_EQ(l->Pen()->Style(), psDot);
  }
}

// A solid point takes the line template's shadow and pen colour, never the solid template's pen
// width or fill.
TEST_F(SelectionTest, SolidPointTakesTheDefaultLinesShadowAndPenColour) {
  MakeTemplates();
  TDrawObject* p = Add(form->actSolidPoint, 30, 30);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ShadowSize(), 3);
  EXPECT_EQ(p->ColorShadow(), 0x333333);
  EXPECT_EQ(p->Pen()->Color(), 0xAA0000);
  EXPECT_NE(p->Pen()->Width(), 5);  // nothing of the default solid
  EXPECT_NE(p->Color(), 0x123456);
}

// The pen width of 20 wins over the template's 5, while the pen colour and fill still come from
// the solid template.
TEST_F(SelectionTest, SolidBezierHasPenWidthTwentyWhateverTheDefaultSolid) {
  MakeTemplates();
  TDrawObject* b = Add(form->actSolidBezier, 30, 30);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Pen()->Width(), 20);
  EXPECT_EQ(b->Pen()->Color(), 0x0000AA);
  EXPECT_EQ(b->Color(), 0x123456);
}

TEST_F(SelectionTest, TextPromptSetsTheTextAndFitsTheBox) {
  MakeTemplates();
  QStringList asked;
  QString answer = QStringLiteral("Start");
  bool confirm = true;
  // The hook records the caption, the prompt and the starting value, then answers `answer` and
  // confirms according to `confirm`.
  form->InputQuery = [&](const QString& caption, const QString& prompt, QString& value) {
    asked << caption << prompt << value;
    value = answer;
    return confirm;
  };
  form->UseTextDialogPrompt1->trigger();
  ASSERT_TRUE(form->UseTextDialogPrompt1->isChecked());

  auto* r = qobject_cast<TRectangle*>(AddRect(20, 20));
  // The starting value is empty, and the answer becomes the only line of text, with padding 0.
  EXPECT_EQ(asked, (QStringList{"Vellumo", "Enter caption:", ""}));
  EXPECT_EQ(r->Strings()->Text().trimmed(), "Start");
  EXPECT_EQ(r->Strings()->Count(), 1);
  EXPECT_EQ(r->Padding(), 0);
  // The same box fitted by hand has the same size.
  TRectangle reference(nullptr);
  reference.SetFont(r->Font());
  reference.Pen()->Assign(r->Pen());
  reference.SetShadowSize(r->ShadowSize());
  reference.SetPadding(0);
  reference.Strings()->SetText(QStringLiteral("Start"));
  reference.ResizeObjectToFitText();
  // Both settled: the command lays the drawing out when it is done.
  LayOutObjects({&reference});
  EXPECT_EQ(QSize(r->Width(), r->Height()), QSize(reference.Width(), reference.Height()));
  // The fitted size must also differ from a fresh rectangle's, so the fit is shown to have changed
  // something.
  EXPECT_NE(QSize(r->Width(), r->Height()), QSize(TRectangle(nullptr).Width(), TRectangle(nullptr).Height()));

  // Cancelling keeps the constructor's text and the default solid's padding.
  confirm = false;
  // With `confirm` false, the text stays the constructor's and the padding is the template's 9.
  auto* kept = qobject_cast<TRectangle*>(AddRect(200, 20));
  EXPECT_EQ(kept->Strings()->Text(), TRectangle(nullptr).Strings()->Text());
  EXPECT_EQ(kept->Padding(), 9);

  // Lines are never asked for a caption.
  asked.clear();
  Add(form->actLine, 10, 200);
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(SelectionTest, WithoutThePromptNoQuestionIsAsked) {
  bool asked = false;
  // The hook answers true and marks itself reached if it is ever called.
  form->InputQuery = [&](const QString&, const QString&, QString&) { return asked = true; };
  ASSERT_FALSE(form->UseTextDialogPrompt1->isChecked());
  AddRect(20, 20);
  EXPECT_FALSE(asked);
}

TEST_F(SelectionTest, CancellingThePictureDialogAddsNothing) {
  AddRect(10, 10);
  form->ExecuteFileDialog = [](QFileDialog*) { return false; };
  const int before = surface->ControlCount();
  // The dialog is cancelled: no control is added, and the selection cleared before the dialog
  // stays empty.
  form->actPic->trigger();
  EXPECT_EQ(surface->ControlCount(), before);
  EXPECT_TRUE(Focused().isEmpty());  // the selection stays cleared
}

TEST_F(SelectionTest, BezierTextTakesTheSolidsColoursAndABigBoldFontAndThePromptedText) {
  MakeTemplates();
  form->UseTextDialogPrompt1->trigger();
  form->InputQuery = [](const QString&, const QString&, QString& value) {
    value = QStringLiteral("Along");
    return true;
  };
  // Bezier text takes the solid template's colours, shadow and font name, but at size 26 in bold,
  // and keeps its class's own pen.
  auto* t = qobject_cast<TTextBezier*>(Add(form->actTextBezier, 30, 30));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Text(), "Along");
  EXPECT_EQ(t->Color(), 0x123456);
  EXPECT_EQ(t->ColorShadow(), 0x654321);
  EXPECT_EQ(t->ShadowSize(), 7);
  EXPECT_EQ(t->Font()->Name(), "Tahoma");
  EXPECT_EQ(t->Font()->Size(), 26);
  EXPECT_EQ(t->Font()->Style(), TFontStyles(fsBold));
  EXPECT_NE(t->Pen()->Width(), 5);  // the pen stays the class's own
}

TEST_F(SelectionTest, PictureCommandLoadsTheChosenFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("dot.bmp"));
  QImage img(7, 5, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(file, "BMP"));
  QString offered;
  // Records the dialog's object name and picks the 7×5 bitmap made above.
  form->ExecuteFileDialog = [&](QFileDialog* d) {
    offered = d->objectName();
    d->selectFile(file);
    return true;
  };
  auto* pic = qobject_cast<TPic*>(Add(form->actPic, 30, 30));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(offered, "OpenPictureDialog1");
  EXPECT_EQ(pic->Name(), "Pic1");
  // A width of 7 shows the file was actually loaded.
  EXPECT_EQ(pic->Picture().width(), 7);
  EXPECT_TRUE(pic->Focused());

  // A file that is no picture still adds the object, without a picture.
  const QString junk = dir.filePath(QStringLiteral("junk.bmp"));
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a bitmap");
  f.close();
  form->ExecuteFileDialog = [&](QFileDialog* d) {
    d->selectFile(junk);
    return true;
  };
  // The bytes are no bitmap, yet a TPic is still added.
  EXPECT_NE(qobject_cast<TPic*>(Add(form->actPic, 100, 30)), nullptr);
}

TEST_F(SelectionTest, DisabledDesigningCreatesUnselectableObjects) {
  TDrawObject* before = AddRect(20, 20);
  // Toggling the option unselects existing objects and makes them and new ones unfocusable, so a
  // band over everything selects nothing. Toggling it again makes both objects selectable.
  form->DisableDesigning1->trigger();
  EXPECT_FALSE(before->Focused());
  EXPECT_FALSE(before->CanFocus());
  TDrawObject* o = AddRect(200, 20);
  EXPECT_FALSE(o->Focused());
  EXPECT_FALSE(o->CanFocus());
  Drag(QPoint(5, 5), QPoint(400, 300));
  EXPECT_TRUE(Focused().isEmpty());

  form->DisableDesigning1->trigger();
  Drag(QPoint(5, 5), QPoint(400, 300));
  EXPECT_EQ(Focused().size(), 2);
}

TEST_F(SelectionTest, HitTestOptionReachesLinesAtCreationAndEveryObjectWhenToggled) {
  ASSERT_TRUE(form->UseHitTest1->isChecked());
  TDrawObject* rect = AddRect(20, 20);
  const bool rectDefault = rect->UseHitTest();
  // Switching it off reaches existing objects and new lines, while a new solid keeps its class
  // default. Switching it on again sets it on every object.
  form->UseHitTest1->trigger();  // off
  TDrawObject* line = Add(form->actLine, 200, 20);
  TDrawObject* rect2 = AddRect(300, 20);
  EXPECT_FALSE(line->UseHitTest());
  EXPECT_EQ(rect2->UseHitTest(), rectDefault);  // solids keep their own
  EXPECT_FALSE(rect->UseHitTest());
  form->UseHitTest1->trigger();  // on again
  for (TDrawObject* o : Objects()) EXPECT_TRUE(o->UseHitTest()) << o->Name().toStdString();
}

// ---- Selecting ----

TEST_F(SelectionTest, ShiftAddsAndRemovesAndAPlainPressSelectsAlone) {
  TDrawObject* a = AddRect(20, 20);
  TDrawObject* b = AddRect(200, 20);
  TDrawObject* c = AddRect(400, 20);
  // One paint first, so hit tests on the objects work.
  Paint();

  Click(Centre(a));
  EXPECT_EQ(Focused(), QList<TDrawObject*>{a});
  Click(Centre(b), Qt::ShiftModifier);
  // The order is a then b because the list follows stacking order.
  EXPECT_EQ(Focused(), (QList<TDrawObject*>{a, b}));
  Click(Centre(a), Qt::ShiftModifier);
  EXPECT_EQ(Focused(), QList<TDrawObject*>{b});
  Click(Centre(c), Qt::ShiftModifier);
  EXPECT_EQ(Focused(), (QList<TDrawObject*>{b, c}));

  // A right press on an unselected object selects it alone.
  form->PopupMenu = [](QMenu*, const QPoint&) {};
  Click(Centre(a), {}, Qt::RightButton);
  EXPECT_EQ(Focused(), QList<TDrawObject*>{a});

  // GetFocusedObjects reports the count and the last selected object. A click on the bare surface
  // clears both, and Last becomes null.
  EXPECT_EQ(form->GetFocusedObjects().Count, 1);
  EXPECT_EQ(form->GetFocusedObjects().Last, a);
  Click(QPoint(700, 450));  // the bare surface
  EXPECT_TRUE(Focused().isEmpty());
  EXPECT_EQ(form->GetFocusedObjects().Last, nullptr);
}

// ---- Dragging ----

struct DragFixture {
  TDrawObject *a, *b, *c;
  TConnector* line;
};

class GroupDragTest : public SelectionTest {
 protected:
  // Three rectangles and a line whose first end is attached to a and whose second end is attached
  // to b, painted so hit tests work.
  DragFixture Build() {
    DragFixture f{};
    f.a = AddRect(20, 40);
    f.b = AddRect(300, 40);
    f.c = AddRect(20, 300);
    f.line = qobject_cast<TConnector*>(Add(form->actLine, 150, 200));
    f.line->SetConnection1(qobject_cast<TSolid*>(f.a));
    f.line->SetConnection2(qobject_cast<TSolid*>(f.b));
    Paint();
    return f;
  }
  static QPoint Pos(const TControl* c) { return QPoint(c->Left(), c->Top()); }
};

TEST_F(GroupDragTest, DraggingASelectedObjectMovesTheWholeSelection) {
  DragFixture f = Build();
  // The band from (5, 5) to (700, 500) covers all four objects.
  Drag(QPoint(5, 5), QPoint(700, 500));  // the band selects all four
  ASSERT_EQ(Focused().size(), 4);
  const QPoint a = Pos(f.a), b = Pos(f.b), c = Pos(f.c), line = Pos(f.line);

  // Dragging c by (30, 17) moves every selected object by the same offset and keeps all four
  // selected.
  Drag(Centre(f.c), Centre(f.c) + QPoint(30, 17));
  EXPECT_EQ(Pos(f.a), a + QPoint(30, 17));
  EXPECT_EQ(Pos(f.b), b + QPoint(30, 17));
  EXPECT_EQ(Pos(f.c), c + QPoint(30, 17));
  EXPECT_EQ(Pos(f.line), line + QPoint(30, 17));
  EXPECT_EQ(Focused().size(), 4);
}

TEST_F(GroupDragTest, ALineAttachedToAnUnselectedSolidFollowsItsEndsInstead) {
  DragFixture f = Build();
  Click(Centre(f.a));
  Click(Centre(f.line), Qt::ShiftModifier);
  ASSERT_EQ(Focused(), (QList<TDrawObject*>{f.a, f.line}));
  const QPoint a = Pos(f.a), b = Pos(f.b);
  // Button(0) is the end on a and the last button is the end on b, both in surface coordinates.
  const TPoint endOnB = f.line->ClientToParent(f.line->Button(f.line->ButtonCount() - 1));
  const TPoint endOnA = f.line->ClientToParent(f.line->Button(0));

  Drag(Centre(f.a), Centre(f.a) + QPoint(0, 60));
  EXPECT_EQ(Pos(f.a), a + QPoint(0, 60));
  EXPECT_EQ(Pos(f.b), b);
  // The end on the moved solid went with it; the end on the other one only slid along b's
  // outline to face it, where the editor moving the line would have taken it down by 60.
  const TPoint nowOnA = f.line->ClientToParent(f.line->Button(0));
  const TPoint nowOnB = f.line->ClientToParent(f.line->Button(f.line->ButtonCount() - 1));
  EXPECT_GT(nowOnA.Y, endOnA.Y + 30);
  EXPECT_EQ(nowOnB.X, endOnB.X);
  EXPECT_LT(nowOnB.Y, endOnB.Y + 30);
  EXPECT_EQ(f.line->Connection1(), f.a);
}

TEST_F(GroupDragTest, ShiftDraggingAnUnselectedObjectMovesItWithTheSelection) {
  DragFixture f = Build();
  Click(Centre(f.a));
  const QPoint a = Pos(f.a), c = Pos(f.c), b = Pos(f.b);
  // A Shift drag on an unselected c adds it to the selection and moves a and c by (25, 10)
  // together; b stays put.
  Drag(Centre(f.c), Centre(f.c) + QPoint(25, 10), Qt::ShiftModifier);
  EXPECT_EQ(Focused(), (QList<TDrawObject*>{f.a, f.c}));
  EXPECT_EQ(Pos(f.a), a + QPoint(25, 10));
  EXPECT_EQ(Pos(f.c), c + QPoint(25, 10));
  EXPECT_EQ(Pos(f.b), b);
}

TEST_F(GroupDragTest, ShiftDraggingASelectedObjectDeselectsItAndMovesNothing) {
  DragFixture f = Build();
  Click(Centre(f.a));
  Click(Centre(f.c), Qt::ShiftModifier);
  const QPoint a = Pos(f.a), c = Pos(f.c);
  // A Shift drag on an already selected a only removes it from the selection; nothing moves.
  Drag(Centre(f.a), Centre(f.a) + QPoint(25, 10), Qt::ShiftModifier);
  EXPECT_EQ(Focused(), QList<TDrawObject*>{f.c});
  EXPECT_EQ(Pos(f.a), a);
  EXPECT_EQ(Pos(f.c), c);
}

TEST_F(GroupDragTest, APressOnAnUnselectedObjectSelectsWithoutMoving) {
  DragFixture f = Build();
  Click(Centre(f.a));
  Click(Centre(f.b), Qt::ShiftModifier);
  const QPoint a = Pos(f.a), b = Pos(f.b), c = Pos(f.c);
  // A plain press on an unselected c makes it the only selection, and the drag that follows moves
  // nothing.
  Drag(Centre(f.c), Centre(f.c) + QPoint(40, 40));
  EXPECT_EQ(Focused(), QList<TDrawObject*>{f.c});
  EXPECT_EQ(Pos(f.a), a);
  EXPECT_EQ(Pos(f.b), b);
  EXPECT_EQ(Pos(f.c), c);
}

// ---- The rubber band ----

TEST_F(SelectionTest, RubberBandSelectsWhatItOverlapsInEitherDirection) {
  TDrawObject* a = AddRect(40, 40);
  TDrawObject* b = AddRect(240, 40);
  TDrawObject* c = AddRect(40, 260);
  Paint();
  const QPoint aTopLeft(a->Left(), a->Top());
  // The band's end points in the rows below are derived from these two corners.
  const QPoint bBottomRight(b->Left() + b->Width(), b->Top() + b->Height());
  struct Row {
    const char* what;
    QPoint from, to;
    QList<TDrawObject*> selected;
  };
  // Two pixels into a's top-left and b's bottom-right corners select both; ending exactly on
  // an edge only touches it.
  const Row rows[] = {
      {"left to right", aTopLeft - QPoint(20, 20), bBottomRight - QPoint(2, 2), {a, b}},
      {"right to left", bBottomRight + QPoint(20, 20), aTopLeft + QPoint(2, 2), {a, b}},
      {"bottom-left to top-right",
       QPoint(aTopLeft.x() - 10, c->Top() + c->Height() + 10),
       QPoint(bBottomRight.x() + 10, 5),
       {a, b, c}},
      {"two pixels into a corner", aTopLeft - QPoint(20, 20), aTopLeft + QPoint(2, 2), {a}},
      {"touching edges only", aTopLeft - QPoint(30, 30), aTopLeft, {}},
      {"a click without movement", QPoint(200, 200), QPoint(200, 200), {}},
  };
  // Every row runs with the grid on and off. Each starts with c selected and must end with exactly
  // the row's set and no band left behind.
  for (bool grid : {true, false}) {
    form->actGrid->setChecked(grid);
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (grid ? " over the grid" : " on the bare surface"));
      Click(Centre(c));  // something selected beforehand
      Drag(r.from, r.to);
      EXPECT_EQ(Focused(), r.selected);
      EXPECT_FALSE(HasBand());
    }
  }
}

TEST_F(SelectionTest, EscapeDropsTheBandAndItsReleaseSelectsNothing) {
  TDrawObject* a = AddRect(40, 40);
  Paint();
  // A click on the bare surface first clears any selection.
  Click(QPoint(500, 400));
  ASSERT_FALSE(a->Focused());
  // A press and a move with no release leave a band on the surface.
  Press(QPoint(10, 10));
  QTest::mouseMove(surface, QPoint(300, 300));
  ASSERT_TRUE(HasBand());
  // Sent to a widget inside the window: the window previews its keys.
  QTest::keyClick(form->ScrollBox1View, Qt::Key_Escape);
  EXPECT_FALSE(HasBand());
  // The release after Escape selects nothing and brings no band back.
  Release(QPoint(300, 300));
  EXPECT_FALSE(a->Focused());
  EXPECT_FALSE(HasBand());
}

// ---- Double-click ----

TEST_F(SelectionTest, DoubleClickOnALineEndOverASolidAttachesThatEnd) {
  auto* rect = qobject_cast<TSolid*>(AddRect(250, 150));
  auto* line = qobject_cast<TConnector*>(Add(form->actLine, 40, 40));
  ASSERT_TRUE(rect && line);
  Paint();
  bool inspected = false;
  // Records whether the properties action fires. A double click on a line end over a solid must
  // attach that end, not open the inspector.
  QObject::connect(form->actProperties, &QAction::triggered, [&] { inspected = true; });

  // Drag the line's first button onto the rectangle, then double-click it there.
  const TPoint first = line->ClientToParent(line->Button(0));
  const QPoint target = Centre(rect);
  // Drags the line's first button onto the rectangle's centre; the assertion checks it landed
  // there.
  Drag(first.toQPoint(), target);
  ASSERT_EQ(line->ClientToParent(line->Button(0)).toQPoint(), target);
  Paint();
  QTest::mouseDClick(surface, Qt::LeftButton, {}, target);
  // Only the first end is attached; the second stays free.
  EXPECT_EQ(line->Connection1(), rect);
  EXPECT_EQ(line->Connection2(), nullptr);
  EXPECT_FALSE(inspected);
}

// ---- Deleting ----

TEST_F(SelectionTest, DeleteRemovesTheSelectionAndKeepsTheRestInOrder) {
  QList<TDrawObject*> all;
  // Five rectangles spaced 130 pixels apart, starting at x 20.
  for (int i = 0; i < 5; ++i) all << AddRect(20 + 130 * i, 40);
  Paint();
  Click(Centre(all[0]));
  Click(Centre(all[2]), Qt::ShiftModifier);
  Click(Centre(all[3]), Qt::ShiftModifier);
  ASSERT_EQ(Focused().size(), 3);
  // The pointer becomes null when the object is deleted.
  QPointer<TDrawObject> gone = all[2];

  form->actDelete->trigger();
  // Deleting objects 0, 2 and 3 leaves 1 and 4 in their original order.
  EXPECT_EQ(Objects(), (QList<TDrawObject*>{all[1], all[4]}));
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(surface->Control(0), form->PaintBox1);  // the grid layer stays at the bottom
  EXPECT_TRUE(form->HasObjects());

  Click(QPoint(700, 400));
  // The click above cleared the selection, so this delete must remove nothing.
  form->actDelete->trigger();  // nothing selected: nothing goes
  EXPECT_EQ(Objects().size(), 2);
}

TEST_F(SelectionTest, DeletingASolidDetachesItsLine) {
  auto* rect = qobject_cast<TSolid*>(AddRect(250, 150));
  auto* line = qobject_cast<TConnector*>(Add(form->actLine, 40, 40));
  // The line's second end is attached to the rectangle; deleting the rectangle clears that
  // connection and leaves only the line.
  line->SetConnection2(rect);
  Paint();
  Click(Centre(rect));
  form->actDelete->trigger();
  EXPECT_EQ(line->Connection2(), nullptr);
  EXPECT_EQ(Objects(), QList<TDrawObject*>{line});
}

// ---- The inspector ----

class InspectorTest : public SelectionTest {
 protected:
  // Inspectors are children of the window and are found by type.
  QList<TObjInspectForm*> Inspectors() const { return form->findChildren<TObjInspectForm*>(); }
};

TEST_F(InspectorTest, OpensForExactlyOneSelectedObjectBesideIt) {
  TDrawObject* a = AddRect(40, 60);
  TDrawObject* b = AddRect(300, 60);
  Click(QPoint(700, 450));
  // With nothing selected, and later with two selected, no inspector opens.
  form->actProperties->trigger();  // nothing selected
  EXPECT_TRUE(Inspectors().isEmpty());
  Paint();
  Click(Centre(a));
  Click(Centre(b), Qt::ShiftModifier);
  form->actProperties->trigger();  // two selected
  EXPECT_TRUE(Inspectors().isEmpty());

  Click(QPoint(700, 450));
  Click(Centre(a));
  form->actProperties->trigger();
  ASSERT_EQ(Inspectors().size(), 1);
  TObjInspectForm* f = Inspectors().constFirst();
  EXPECT_EQ(f->Obj(), a);
  EXPECT_TRUE(f->isVisible());
  // The expected top-left is 10 pixels right of the object's right edge and 10 above its top, in
  // screen coordinates.
  const TPoint want = form->ClientToScreen(TPoint(a->Left() + a->Width() + 10, a->Top() - 10));
  EXPECT_EQ(f->frameGeometry().topLeft(), want.toQPoint());

  // Several may be open at once.
  Click(Centre(b));
  form->actProperties->trigger();
  // Selecting b alone and triggering again opens a second inspector beside the first.
  EXPECT_EQ(Inspectors().size(), 2);
}

TEST_F(InspectorTest, StaysAboveTheBottomOfTheWorkArea) {
  const int workHeight = form->screen()->availableGeometry().height();
  // The object sits 40 pixels above the work area's bottom. The inspector is moved up until its
  // bottom meets that edge, while its x is still 10 pixels right of the object.
  TDrawObject* low = AddRect(40, workHeight - 40);
  form->actProperties->trigger();
  ASSERT_EQ(Inspectors().size(), 1);
  const QRect g = Inspectors().constFirst()->frameGeometry();
  EXPECT_EQ(g.top(), workHeight - g.height());
  EXPECT_EQ(g.left(), form->ClientToScreen(TPoint(low->Left() + low->Width() + 10, 0)).X);
}

TEST_F(InspectorTest, HidesWhatTheObjectsKindDoesNotEdit) {
  struct Row {
    QAction* action;
    bool showsHitTest;
    bool showsConnections;
  };
  // Only the rectangle shows UseHitTest and only the line shows the connections; neither Bezier
  // kind shows either.
  const Row rows[] = {{form->actRectangle, true, false},
                      {form->actLine, false, true},
                      {form->actSolidBezier, false, false},
                      {form->actTextBezier, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.action->objectName().toStdString());
    TDrawObject* o = Add(r.action, 40, 40);
    form->actProperties->trigger();
    TObjInspectForm* f = nullptr;
    // Picks the inspector for this row's object, since inspectors from earlier rows stay open.
    for (TObjInspectForm* i : Inspectors())
      if (i->Obj() == o) f = i;
    ASSERT_NE(f, nullptr);
    const QStringList& props = f->PropList();
    EXPECT_EQ(props.contains("UseHitTest"), r.showsHitTest);
    EXPECT_EQ(props.contains("Connection1"), r.showsConnections);
    // These properties are hidden for every kind of object, while Name and Color are always
    // listed.
    for (const char* hidden : {"Tag", "Hint", "Focused", "CanFocus", "ButtonSize", "Cursor", "PopupMenu"})
      EXPECT_FALSE(props.contains(hidden)) << hidden;
    EXPECT_TRUE(props.contains("Name"));
    EXPECT_TRUE(props.contains("Color"));
  }
}

TEST_F(InspectorTest, DoubleClickOnALineAwayFromSolidsOpensIt) {
  auto* line = qobject_cast<TConnector*>(Add(form->actLine, 40, 40));
  Paint();
  // The midpoint of the first and last buttons, in surface coordinates, lies away from any solid.
  // The double click there opens the inspector and attaches nothing.
  const TPoint mid = line->ClientToParent(MidPt(line->Button(0), line->Button(line->ButtonCount() - 1)));
  QTest::mouseDClick(surface, Qt::LeftButton, {}, mid.toQPoint());
  ASSERT_EQ(Inspectors().size(), 1);
  EXPECT_EQ(Inspectors().constFirst()->Obj(), line);
  EXPECT_EQ(line->Connection1(), nullptr);
}

TEST_F(InspectorTest, CustomColoursTravelFromOneInspectorToTheNext) {
  TDrawObject* a = AddRect(40, 40);
  form->actProperties->trigger();
  ASSERT_EQ(Inspectors().size(), 1);
  TObjInspectForm* first = Inspectors().constFirst();
  // The first inspector starts with the window's custom colours.
  EXPECT_EQ(first->ColorDialog1.CustomColors, form->fCustomColors->List());
  first->ColorDialog1.CustomColors = QStringList{"ColorA=0000FF", "ColorB=00FF00"};
  // A template shown on the inspector's panel goes back off it when the window closes.
  form->tmpSolid->SetParent(first->pnlBottom);
  first->close();
  // close() only schedules deletion. Delivering DeferredDelete destroys the inspector, which
  // copies its colours back to the window and takes the template off its panel.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(Inspectors().isEmpty());
  EXPECT_EQ(form->fCustomColors->List(), (QStringList{"ColorA=0000FF", "ColorB=00FF00"}));
  EXPECT_EQ(form->tmpSolid->Parent(), nullptr);

  // Selecting through SetFocused, the next inspector must start with the colours the first one
  // left.
  a->SetFocused(true);
  form->actProperties->trigger();
  ASSERT_EQ(Inspectors().size(), 1);
  EXPECT_EQ(Inspectors().constFirst()->ColorDialog1.CustomColors,
            (QStringList{"ColorA=0000FF", "ColorB=00FF00"}));
}

}  // namespace

// The context menu opens with the right press and takes the mouse, so the surface never sees
// that button's release. Presses after it must still reach the objects under them.
TEST_F(SelectionTest, ObjectsTakePressesAgainAfterTheContextMenu) {
  // Events go through the window, so the popup's mouse grab acts as it would in use.
  QWindow* window = form->windowHandle();
  ASSERT_TRUE(window);
  const auto inWindow = [&](QPoint p) { return surface->mapTo(form.get(), p); };
  const QPoint at(150, 150);
  // The cursor is placed first because the new object lands where the menu opens.
  QCursor::setPos(surface->mapToGlobal(at));  // where the menu opens is where the object lands
  QTest::mousePress(window, Qt::RightButton, {}, inWindow(at));
  // The right press must open PopupMenuDiagram as the active popup.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_EQ(menu, form->PopupMenuDiagram);
  QTest::qWait(50);
  const QPoint item = menu->actionGeometry(form->actRectangle).center();
  // The right release goes to the open menu (here just outside it), never to the surface.
  QTest::mouseRelease(menu->windowHandle(), Qt::RightButton, {}, QPoint(-4, -4));
  // Clicking the Rectangle item must create exactly one object.
  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, item);
  QCoreApplication::processEvents();
  ASSERT_EQ(Objects().size(), 1);
  TDrawObject* rect = Objects()[0];
  Paint();

  // Select it, then drag it with the window's own mouse events.
  const QPoint from = Centre(rect);
  const QPoint start(rect->Left(), rect->Top());
  // A click on the bare surface first, then a click on the object through the window, must select
  // it.
  Click(QPoint(400, 400));
  QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(from));
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  EXPECT_TRUE(rect->Focused());
  // Dragging by (40, 30) with window events must move the object by exactly that offset, without
  // starting a band. This shows the surface takes presses again after the menu.
  QTest::mousePress(window, Qt::LeftButton, {}, inWindow(from));
  QTest::mouseMove(window, inWindow(from + QPoint(20, 15)));
  QTest::mouseMove(window, inWindow(from + QPoint(40, 30)));
  QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(from + QPoint(40, 30)));
  EXPECT_FALSE(HasBand());
  EXPECT_EQ(QPoint(rect->Left(), rect->Top()), start + QPoint(40, 30));
  EXPECT_TRUE(rect->Focused());
}
