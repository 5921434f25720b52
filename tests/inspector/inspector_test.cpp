// The object inspector, driven as a user drives it: clicks and keys on the grid's own
// editors, dialogs answered through their runners, objects on a real drawing surface.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QToolButton>

#include "Glyphon2.h"
#include "controls.h"
#include "objInspector.h"

namespace {

// The lists the editor passes for a selected object.
const QStringList kSolidIgnore = {"Action",     "ButtonSize",  "CanFocus",    "CanMove",  "Cursor",
                                  "Focused",    "HelpContext", "HelpKeyword", "HelpType", "Hint",
                                  "ParentFont", "PopupMenu",   "Tag"};
// A line hides everything a solid hides and UseHitTest as well, which is why the box row lists
// below include UseHitTest and the line row lists do not.
const QStringList kLineIgnore = kSolidIgnore + QStringList{"UseHitTest"};
// Template lists also hide position, size and Name. "Canfocus" still hides CanFocus because ignore
// names match without regard to case, as IgnoreListHidesExactlyItsNamesWithoutRegardToCase checks.
const QStringList kLineTemplateIgnore = {"Action",   "Arrow1",  "Arrow2",      "ButtonSize",  "ButtonCount",
                                         "Canfocus", "CanMove", "Connection1", "Connection2", "Cursor",
                                         "Focused",  "Height",  "HelpContext", "HelpKeyword", "HelpType",
                                         "Hint",     "Left",    "Name",        "PopupMenu",   "Tag",
                                         "Top",      "Width"};
// On top of the template names for lines, this hides Angle, Centered, Rounded and Strings, so the
// template rectangle case lists only ten rows once the pen rows are spliced in.
const QStringList kSolidTemplateIgnore = {
    "Action",    "Angle",       "ButtonSize",  "Canfocus", "CanMove", "Centered", "Cursor", "Focused",
    "Height",    "HelpContext", "HelpKeyword", "HelpType", "Hint",    "Left",     "Name",   "ParentFont",
    "PopupMenu", "Rounded",     "Strings",     "Tag",      "Top",     "Width"};
// The three sub-rows WithPen splices in where a row list holds the "P" entry, in this order.
const QStringList kPenRows = {"Pen : Color", "Pen : Style", "Pen : Width"};

// Each test gets a fresh owner, drawing surface and main window. Shapes made by Add or AddLine
// belong to owner and are drawn on host. Inspectors are children of mainWindow and are tracked in
// forms so the fixture can free them.
class InspectorTest : public ::testing::Test {
 protected:
  // The surface is shown at once so that SurfaceAt's grab() paints real pixels at known surface
  // coordinates.
  InspectorTest() {
    host.resize(700, 500);
    host.show();
  }
  // A null QPointer means the window has already freed itself, as the closing tests require, so
  // only windows still alive are deleted here.
  ~InspectorTest() override {
    for (auto& f : forms)
      if (f) delete f.data();
  }

  // Sets the parent before the bounds and sets the name last. The width and height defaults of 100
  // by 60 apply when a test gives only a position.
  template <class T>
  T* Add(const QString& name, int left, int top, int width = 100, int height = 60) {
    auto* o = new T(&owner);
    o->SetParent(&host);
    o->SetBounds(left, top, width, height);
    o->SetName(name);
    return o;
  }
  // Places the line by calling DoBtnMove with indexes 0 and 1 and the two points, where Add uses
  // SetBounds.
  TLine* AddLine(const QString& name, TPoint from, TPoint to) {
    auto* l = new TLine(&owner);
    l->SetParent(&host);
    l->DoBtnMove(0, from);
    l->DoBtnMove(1, to);
    l->SetName(name);
    return l;
  }

  // AssignObj runs before show, and the window goes into forms so it is freed with the fixture.
  TObjInspectForm* Open(TComponent* obj, const QStringList& ignore) {
    auto* f = new TObjInspectForm(&mainWindow);
    f->AssignObj(obj, ignore);
    f->show();
    forms.append(f);
    return f;
  }

  // Focus moves between rows only in the active window.
  static void Activate(TObjInspectForm* f) {
    // An ASSERT inside a void helper returns only from the helper, so the calling test keeps
    // running after the recorded failure.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  }

  // Row keys in the grid's own order, so whole lists can be compared, order included.
  static QStringList Keys(TObjInspectForm* f) {
    QStringList out;
    for (int i = 0; i < f->vle->RowCount(); ++i) out << f->vle->Key(i);
    return out;
  }
  // A missing key gives -1 and also records a failure through EXPECT. Callers then pass -1 on to
  // the grid.
  static int Row(TObjInspectForm* f, const QString& key) {
    const int row = static_cast<int>(Keys(f).indexOf(key));
    EXPECT_GE(row, 0) << key.toStdString();
    return row;
  }
  // The value text the grid shows, not the value read from the object.
  static QString Cell(TObjInspectForm* f, const QString& key) { return f->vle->Value(Row(f, key)); }

  // Clicks into a typed row, replaces its text by keys, and ends with the given key.
  static void Type(TObjInspectForm* f, const QString& key, const QString& text,
                   Qt::Key end = Qt::Key_Return) {
    // Ctrl+A selects the old text so the typed keys replace it. The end key decides the outcome:
    // Return commits, End only moves the caret and leaves the edit pending, and Escape takes it
    // back.
    QLineEdit* e = f->vle->LineEditor(Row(f, key));
    ASSERT_NE(e, nullptr);
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, end);
  }
  // Focuses a pick list by a click and moves its choice by keys; the pick commits once
  // the posted message is handled.
  static void Pick(TObjInspectForm* f, const QString& key, const QString& entry) {
    // The target index comes from the combo's own entries, so a name it does not offer fails here
    // rather than picking something else.
    QComboBox* c = f->vle->ComboEditor(Row(f, key));
    ASSERT_NE(c, nullptr);
    const int target = c->findText(entry);
    ASSERT_GE(target, 0) << entry.toStdString();
    QTest::mouseClick(c, Qt::LeftButton);
    // A click opens the drop-down; Escape closes it without choosing.
    if (c->view()->isVisible()) QTest::keyClick(c->view(), Qt::Key_Escape);
    while (c->currentIndex() < target) QTest::keyClick(c, Qt::Key_Down);
    while (c->currentIndex() > target) QTest::keyClick(c, Qt::Key_Up);
    // Delivers the posted message, so the object already holds the pick when Pick returns.
    QCoreApplication::processEvents();
  }
  // Presses the row's button. Any dialog it opens is answered by whatever TDialogRunnerGuard the
  // caller holds in scope.
  static void ClickEllipsis(TObjInspectForm* f, const QString& key) {
    QToolButton* b = f->vle->EditButton(Row(f, key));
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // The colour of the surface at a point, after a paint.
  QColor SurfaceAt(int x, int y) { return host.grab().toImage().pixelColor(x, y); }

  // Declared first, so it is destroyed last: after forms, the inspectors' parent window and the
  // surface.
  QObject owner;
  TControlHost host;
  // Parent of every inspector. Activating it closes them, as
  // ClosesWhenAnotherWindowOfTheProgramIsActivated shows.
  QWidget mainWindow;
  QList<QPointer<TObjInspectForm>> forms;
};

// Replaces the "P" entry with the three pen rows at the same place. For boxRows, "P" is at index
// 12, so Pen : Color lands at 12, Style at 13 and Width at 14, and Rounded moves to 15. Every list
// passed in holds "P".
QStringList WithPen(QStringList rows) {
  const int at = static_cast<int>(rows.indexOf("P"));
  rows.removeAt(at);
  for (int i = 0; i < kPenRows.size(); ++i) rows.insert(at + i, kPenRows[i]);
  return rows;
}

// What each class lists with the editor's ignore lists, sorted without regard to case.
TEST_F(InspectorTest, ListsTheRowsOfEachClassWithTheEditorsIgnoreLists) {
  // The rows a plain line lists, with "P" where the pen rows sort.
  const QStringList lineRows = {"AlignWithMargins",
                                "Arrow1",
                                "Arrow2",
                                "ButtonCount",
                                "Color",
                                "ColorShadow",
                                "Connection1",
                                "Connection2",
                                "CustomHint",
                                "Height",
                                "Left",
                                "Name",
                                "ParentCustomHint",
                                "P",
                                "ShadowSize",
                                "Top",
                                "Width"};
  // Orientation sorts just before ParentCustomHint, so it goes in at that index.
  QStringList llineRows = lineRows;
  llineRows.insert(llineRows.indexOf("ParentCustomHint"), "Orientation");
  // Both entries go in at index 3. AutoOrientation goes in first, then AutoCenter pushes it to 4,
  // giving Arrow2, AutoCenter, AutoOrientation, ButtonCount in sorted order.
  QStringList zlineRows = lineRows;
  zlineRows.insert(3, "AutoOrientation");
  zlineRows.insert(3, "AutoCenter");
  zlineRows.insert(zlineRows.indexOf("ParentCustomHint"), "Orientation");
  // Shared by the rectangle and text cases, which list the same rows.
  const QStringList boxRows = {
      "AlignWithMargins", "Angle",      "Centered", "Color",   "ColorShadow",      "CustomHint", "Font",
      "Height",           "Left",       "Name",     "Padding", "ParentCustomHint", "P",
      "Rounded",          "ShadowSize", "Strings",  "Top",     "UseHitTest",       "Width"};
  QStringList diamondRows = boxRows;
  diamondRows.removeAll("Centered");
  diamondRows.removeAll("Rounded");
  // After the diamond removals, index 2 is Color, so BalloonPoint falls between Angle and Color.
  // Regular goes just before ShadowSize.
  QStringList ellipseRows = diamondRows;
  ellipseRows.insert(2, "BalloonPoint");
  ellipseRows.insert(ellipseRows.indexOf("ShadowSize"), "Regular");

  // info is both the expected window title and the message printed when the row check fails.
  struct Case {
    TComponent* obj;
    QStringList ignore;
    QStringList rows;
    const char* info;
  } cases[] = {
      {AddLine("Line1", {10, 10}, {90, 90}), kLineIgnore, WithPen(lineRows), "TLine : Line1"},
      {Add<TLLine>("LLine1", 10, 10), kLineIgnore, WithPen(llineRows), "TLLine : LLine1"},
      {Add<TZLine>("ZLine1", 10, 10), kLineIgnore, WithPen(zlineRows), "TZLine : ZLine1"},
      {Add<TRectangle>("Rectangle1", 10, 10), kSolidIgnore, WithPen(boxRows), "TRectangle : Rectangle1"},
      {Add<TText>("Text1", 10, 10), kSolidIgnore, WithPen(boxRows), "TText : Text1"},
      {Add<TDiamond>("Diamond1", 10, 10), kSolidIgnore, WithPen(diamondRows), "TDiamond : Diamond1"},
      {Add<TEllipse>("Ellipse1", 10, 10), kSolidIgnore, WithPen(ellipseRows), "TEllipse : Ellipse1"},
      {new TLine(&owner), kLineTemplateIgnore,
       WithPen(
           {"AlignWithMargins", "Color", "ColorShadow", "CustomHint", "ParentCustomHint", "P", "ShadowSize",
            "UseHitTest"}),
       "TLine : "},
      {new TRectangle(&owner), kSolidTemplateIgnore,
       WithPen({"AlignWithMargins", "Color", "ColorShadow", "CustomHint", "Font", "Padding", "ParentCustomHint", "P",
                "ShadowSize", "UseHitTest"}),
       "TRectangle : "},
  };
  // Each case opens its own window, and all of them stay open until the fixture frees them.
  for (const Case& c : cases) {
    TObjInspectForm* f = Open(c.obj, c.ignore);
    EXPECT_EQ(Keys(f), c.rows) << c.info;
    // The title is the class name, " : " and the object name. The unnamed template objects end in
    // an empty name.
    EXPECT_EQ(f->eComponentInfo->text(), QString::fromLatin1(c.info));
  }
}

// The full window's PropList is the reference. The second window must show it minus exactly the
// three known names, while the unknown name is passed over.
TEST_F(InspectorTest, IgnoreListHidesExactlyItsNamesWithoutRegardToCase) {
  auto* r = Add<TRectangle>("Rectangle1", 10, 10);
  TObjInspectForm* all = Open(r, {});
  TObjInspectForm* some = Open(r, {"canfocus", "WIDTH", "Pen", "NoSuchProperty"});
  QStringList expected = all->PropList();
  // removeOne is true only when the name was present, so each hidden property must have been
  // listed by the full window.
  for (const char* gone : {"CanFocus", "Width", "Pen"}) EXPECT_TRUE(expected.removeOne(gone)) << gone;
  EXPECT_EQ(some->PropList(), expected);
  EXPECT_FALSE(Keys(some).contains("Pen : Color"));
  EXPECT_TRUE(Keys(all).contains("Pen : Color"));
  // Names sort without regard to case: the lower-case entries fall among the others.
  QStringList sorted = all->PropList();
  // Sorting a copy without regard to case and comparing it shows the list was already in that
  // order.
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(all->PropList(), sorted);
}

TEST_F(InspectorTest, ShowsEveryKindOfValueAsText) {
  auto* r = Add<TRectangle>("Rectangle1", 10, 10, 120, 60);
  r->SetColor(RGB(10, 20, 30));
  r->SetColorShadow(clBtnFace);
  r->Pen()->SetStyle(psDashDot);
  r->Pen()->SetWidth(3);
  r->Strings()->SetList({"first", "second", ""});
  TObjInspectForm* f = Open(r, kSolidIgnore);

  // clBtnFace is turned into concrete RGB first, so the expected text is built from its three
  // components.
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(Cell(f, "Color"), "R:10 G:20 B:30");
  EXPECT_EQ(Cell(f, "ColorShadow"),
            QString("R:%1 G:%2 B:%3").arg(GetRValue(face)).arg(GetGValue(face)).arg(GetBValue(face)));
  EXPECT_EQ(f->vle->Swatch(Row(f, "Color"))->isVisibleTo(f), true);
  EXPECT_EQ(Cell(f, "Pen : Style"), "psDashDot");
  EXPECT_EQ(Cell(f, "Pen : Width"), "3");
  EXPECT_EQ(Cell(f, "Width"), QString::number(r->Width()));
  EXPECT_EQ(Cell(f, "Rounded"), "False");
  EXPECT_EQ(Cell(f, "Name"), "Rectangle1");
  // The list ends with an empty entry, yet the expected text has no break after "second".
  EXPECT_EQ(Cell(f, "Strings"), "first\r\nsecond");

  // Colours, the font and the pen colour are edited through a dialog, while the pen width is
  // typed.
  EXPECT_EQ(f->vle->Style(Row(f, "Color")), TEditStyle::esEllipsis);
  EXPECT_EQ(f->vle->Style(Row(f, "Font")), TEditStyle::esEllipsis);
  EXPECT_EQ(f->vle->Style(Row(f, "Pen : Color")), TEditStyle::esEllipsis);
  EXPECT_EQ(f->vle->Style(Row(f, "Pen : Width")), TEditStyle::esSimple);
  EXPECT_EQ(f->vle->PickList(Row(f, "Rounded")), QStringList({"False", "True"}));
  EXPECT_EQ(f->vle->PickList(Row(f, "Pen : Style")),
            QStringList({"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
                         "psInsideFrame", "psUserStyle", "psAlternate"}));

  // The flags are written in a fixed order whatever order they were combined in. The last case ORs
  // fsItalic first but expects fsBold first, and the empty set shows as "[ ]" with a space.
  struct {
    TFontStyles style;
    const char* flags;
  } fonts[] = {{{}, "[ ]"},
               {fsBold, "[fsBold]"},
               {fsBold | fsItalic, "[fsBold,fsItalic]"},
               {fsItalic | fsUnderline | fsStrikeOut | fsBold, "[fsBold,fsItalic,fsUnderline,fsStrikeOut]"}};
  for (const auto& c : fonts) {
    r->Font()->SetName("Tahoma");
    r->Font()->SetSize(9);
    r->Font()->SetStyle(c.style);
    // The font was changed on the object directly, so the grid must be told to read its values
    // again.
    f->RefreshValues();
    EXPECT_EQ(Cell(f, "Font"), QString("Tahoma, 9, ") + c.flags);
  }
}

TEST_F(InspectorTest, TypedIntegerAppliesOnEnterAndOnLeavingTheRow) {
  auto* r = Add<TRectangle>("Rectangle1", 10, 10, 100, 60);
  TObjInspectForm* f = Open(r, kSolidIgnore);
  Activate(f);
  Type(f, "Left", "150");
  EXPECT_EQ(r->Left(), 150);
  EXPECT_EQ(Cell(f, "Left"), "150");

  // Leaving the row for another commits too.
  Type(f, "Top", "77", Qt::Key_End);
  // End only moved the caret, so Top is untouched until the row is left.
  EXPECT_EQ(r->Top(), 10);
  // Clicking another row's editor leaves Top's row and commits the pending 77.
  QTest::mouseClick(f->vle->LineEditor(Row(f, "ShadowSize")), Qt::LeftButton);
  EXPECT_EQ(r->Top(), 77);

  // A setter that clamps shows the value it kept.
  Type(f, "ShadowSize", "99");
  // 99 went in and 50 came back, so the cell shows the object's value after the setter, not the
  // typed text.
  EXPECT_EQ(r->ShadowSize(), 50);
  EXPECT_EQ(Cell(f, "ShadowSize"), "50");
  // The inspector window is still there: Enter never reached a default button.
  EXPECT_TRUE(f->isVisible());

  // A click on a row's name puts the caret into its value.
  const int top = Row(f, "Top");
  // Clicks the centre of the key cell in column 0, not the value editor.
  QTest::mouseClick(f->vle->viewport(), Qt::LeftButton, {},
                    f->vle->visualItemRect(f->vle->item(top, 0)).center());
  EXPECT_TRUE(f->vle->LineEditor(top)->hasFocus());
  EXPECT_EQ(f->vle->CurrentRow(), top);
}

TEST_F(InspectorTest, BadValuesPutTheRowBackAndLeaveTheObjectAlone) {
  auto* r = Add<TRectangle>("Rectangle1", 10, 10, 100, 60);
  // A second rectangle makes "rectangle2" a clash that differs from an existing name only in case.
  Add<TRectangle>("Rectangle2", 200, 10);
  TObjInspectForm* f = Open(r, kSolidIgnore);
  Activate(f);
  const int width = r->Width();
  // The cases are: not a number, empty, beyond a 32-bit int (its maximum is 2147483647), a name
  // starting with a digit, a clash, and a name with a space.
  struct {
    const char* key;
    const char* text;
  } bad[] = {{"Width", "abc"}, {"Width", ""},          {"Width", "99999999999"},
             {"Name", "1st"},  {"Name", "rectangle2"}, {"Name", "has space"}};
  for (const auto& c : bad) {
    const QString before = Cell(f, c.key);
    Type(f, c.key, c.text);
    // Both the editor text and the cell must return to what they were before the typing.
    EXPECT_EQ(f->vle->EditText(Row(f, c.key)), before) << c.key << " " << c.text;
    EXPECT_EQ(Cell(f, c.key), before);
  }
  EXPECT_EQ(r->Width(), width);
  EXPECT_EQ(r->Name(), "Rectangle1");

  // The same on leaving the row instead of Enter.
  Type(f, "Height", "x1", Qt::Key_End);
  // Leaving Height for Left commits "x1", which fails and restores the object's height.
  QTest::mouseClick(f->vle->LineEditor(Row(f, "Left")), Qt::LeftButton);
  EXPECT_EQ(Cell(f, "Height"), QString::number(r->Height()));
  EXPECT_EQ(f->vle->EditText(Row(f, "Height")), QString::number(r->Height()));

  // Escape takes typing back without committing it.
  Type(f, "Left", "300", Qt::Key_Escape);
  // Escape leaves the object at 10 and puts "10" back in the editor.
  EXPECT_EQ(r->Left(), 10);
  EXPECT_EQ(f->vle->EditText(Row(f, "Left")), "10");
  // Leaving the row after Escape must not commit the discarded text either.
  QTest::mouseClick(f->vle->LineEditor(Row(f, "Top")), Qt::LeftButton);
  EXPECT_EQ(r->Left(), 10);

  // A valid rename goes through and the title follows.
  Type(f, "Name", "Box");
  // The title text is rebuilt from the new name.
  EXPECT_EQ(r->Name(), "Box");
  EXPECT_EQ(f->eComponentInfo->text(), "TRectangle : Box");
}

TEST_F(InspectorTest, ColourComesFromTheDialogAndRepaintsTheObject) {
  auto* r = Add<TRectangle>("Rectangle1", 10, 10, 100, 60);
  r->SetColor(clWhite);
  TObjInspectForm* f = Open(r, kSolidIgnore);
  // The form's own dialog holds the custom colours between runs. They are handed to the answer and
  // stored back afterwards.
  f->ColorDialog1.CustomColors = QStringList{"ColorA=123456"};
  // For a rectangle at 10,10 that is 100 wide, this is x 60, y 18: inside the shape near its top.
  const QPoint inside(r->Left() + r->Width() / 2, r->Top() + 8);
  EXPECT_EQ(SurfaceAt(inside.x(), inside.y()), QColor(Qt::white));

  TColor offered = -1;
  QStringList customSeen;
  {
    // The lambda sees the dialog's fields as the form filled them and changes them; returning true
    // takes the answer as accepted. The braces end the guard before the checks.
    TDialogRunnerGuard<TColorDialog> answer([&](TColorDialog& d, QWidget*) {
      offered = d.Color;
      customSeen = d.CustomColors;
      d.Color = RGB(200, 0, 0);
      d.CustomColors << "ColorB=0000FF";
      return true;
    });
    ClickEllipsis(f, "Color");
  }
  EXPECT_EQ(offered, clWhite);
  EXPECT_EQ(customSeen, QStringList{"ColorA=123456"});
  // The entry the answer appended survives on the form for the next run.
  EXPECT_EQ(f->ColorDialog1.CustomColors, QStringList({"ColorA=123456", "ColorB=0000FF"}));
  EXPECT_EQ(r->Color(), RGB(200, 0, 0));
  EXPECT_EQ(Cell(f, "Color"), "R:200 G:0 B:0");
  // The new fill reaches the surface's pixels, not only the object's property.
  EXPECT_EQ(SurfaceAt(inside.x(), inside.y()), QColor(200, 0, 0));

  // The pen's colour is a row of its own and reaches the object through the pen.
  {
    TDialogRunnerGuard<TColorDialog> answer([](TColorDialog& d, QWidget*) {
      d.Color = RGB(0, 0, 255);
      return true;
    });
    // The value goes into the pen's colour rather than the object's fill.
    ClickEllipsis(f, "Pen : Color");
  }
  EXPECT_EQ(r->Pen()->Color(), RGB(0, 0, 255));
  EXPECT_EQ(Cell(f, "Pen : Color"), "R:0 G:0 B:255");

  // Cancelling changes nothing but still re-reads every row.
  r->SetLeft(40);
  {
    // Returning false is a cancel. Left was changed behind the grid's back first, so the checks
    // show that rows are still re-read.
    TDialogRunnerGuard<TColorDialog> cancel([](TColorDialog& d, QWidget*) {
      d.Color = clBlack;
      return false;
    });
    ClickEllipsis(f, "Color");
  }
  EXPECT_EQ(r->Color(), RGB(200, 0, 0));
  EXPECT_EQ(Cell(f, "Left"), "40");

  // Enter on a dialog row neither commits nor opens anything.
  int opened = 0;
  // This guard stays in scope to the end of the test. The comma expression counts the call and
  // then returns true.
  TDialogRunnerGuard<TColorDialog> count([&](TColorDialog&, QWidget*) { return ++opened, true; });
  QLineEdit* e = f->vle->LineEditor(Row(f, "Color"));
  QTest::mouseClick(e, Qt::LeftButton);
  QTest::keyClick(e, Qt::Key_Return);
  // Return on a dialog row opened no dialog, changed no colour and did not close the window.
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(r->Color(), RGB(200, 0, 0));
  EXPECT_TRUE(f->isVisible());
}

TEST_F(InspectorTest, FontComesFromTheDialog) {
  auto* t = Add<TText>("Text1", 10, 10, 140, 60);
  t->Font()->SetName("Tahoma");
  t->Font()->SetSize(8);
  t->Font()->SetStyle({});
  TObjInspectForm* f = Open(t, kSolidIgnore);
  EXPECT_EQ(Cell(f, "Font"), "Tahoma, 8, [ ]");
  QString offered;
  {
    TDialogRunnerGuard<TFontDialog> answer([&](TFontDialog& d, QWidget*) {
      // The answer receives the object's current font, then changes only size and style.
      offered = d.Font.Name();
      d.Font.SetSize(14);
      d.Font.SetStyle(fsBold | fsItalic);
      return true;
    });
    ClickEllipsis(f, "Font");
  }
  EXPECT_EQ(offered, "Tahoma");
  EXPECT_EQ(t->Font()->Size(), 14);
  EXPECT_EQ(t->Font()->Style(), fsBold | fsItalic);
  EXPECT_EQ(Cell(f, "Font"), "Tahoma, 14, [fsBold,fsItalic]");
  {
    // A cancelled answer discards its size of 30.
    TDialogRunnerGuard<TFontDialog> cancel([](TFontDialog& d, QWidget*) {
      d.Font.SetSize(30);
      return false;
    });
    ClickEllipsis(f, "Font");
  }
  EXPECT_EQ(t->Font()->Size(), 14);
}

TEST_F(InspectorTest, PickListsCommitAfterTheGridIsDone) {
  auto* e = Add<TEllipse>("Ellipse1", 10, 10, 120, 80);
  TObjInspectForm* f = Open(e, kSolidIgnore);
  EXPECT_EQ(f->vle->PickList(Row(f, "BalloonPoint")),
            QStringList({"bpNone", "bpTopLeft", "bpTopRight", "bpBottomLeft", "bpBottomRight"}));

  QComboBox* c = f->vle->ComboEditor(Row(f, "BalloonPoint"));
  QTest::mouseClick(c, Qt::LeftButton);
  if (c->view()->isVisible()) QTest::keyClick(c->view(), Qt::Key_Escape);
  // Down moves from bpNone, index 0, to bpTopLeft, index 1.
  QTest::keyClick(c, Qt::Key_Down);
  // The pick is posted, not applied inside the key event.
  EXPECT_EQ(e->BalloonPoint(), TEllipse::bpNone);
  // Handling the posted message is what applies the pick.
  QCoreApplication::processEvents();
  EXPECT_EQ(e->BalloonPoint(), TEllipse::bpTopLeft);

  Pick(f, "Regular", "True");
  EXPECT_TRUE(e->Regular());
  EXPECT_EQ(Cell(f, "Regular"), "True");
  Pick(f, "Pen : Style", "psDot");
  EXPECT_EQ(e->Pen()->Style(), psDot);

  // Enter on a pick list commits what it shows.
  e->SetRegular(false);
  // Shows False again after the direct change, so index 1 is a real change that Return must commit
  // without any posted pick.
  f->RefreshValues();
  QComboBox* reg = f->vle->ComboEditor(Row(f, "Regular"));
  reg->setCurrentIndex(1);
  QTest::keyClick(reg, Qt::Key_Return);
  EXPECT_TRUE(e->Regular());
}

TEST_F(InspectorTest, ConnectionPicksAmongTheSolidsOnTheSurface) {
  auto* a = Add<TRectangle>("Rectangle1", 10, 10);
  auto* b = Add<TEllipse>("Ellipse1", 300, 200);
  // A named shape with no surface must not be offered.
  auto* template_ = new TRectangle(&owner);  // named but on no surface: not offered
  template_->SetName("Template");
  new TRectangle(&owner);  // on no surface and unnamed
  // A line on the surface, used to show that only solids are offered.
  auto* other = AddLine("Line2", {10, 300}, {100, 300});
  TLine* line = AddLine("Line1", {200, 100}, {250, 150});
  TObjInspectForm* f = Open(line, kLineIgnore);
  // The empty entry, meaning no connection, comes first.
  EXPECT_EQ(f->vle->PickList(Row(f, "Connection1")), QStringList({"", "Rectangle1", "Ellipse1"}));
  (void)other;

  line->SetShadowSize(5);  // behind the inspector's back
  Pick(f, "Connection2", "Ellipse1");
  EXPECT_EQ(line->Connection2(), b);
  EXPECT_EQ(Cell(f, "Connection2"), "Ellipse1");
  // A successful pick reads every row again.
  EXPECT_EQ(Cell(f, "ShadowSize"), "5");

  Pick(f, "Connection1", "Rectangle1");
  EXPECT_EQ(line->Connection1(), a);
  // Picking the empty entry clears Connection1 and leaves Connection2 as it was.
  Pick(f, "Connection1", "");
  EXPECT_EQ(line->Connection1(), nullptr);
  EXPECT_EQ(Cell(f, "Connection1"), "");
  EXPECT_EQ(line->Connection2(), b);
}

TEST_F(InspectorTest, UnnamedConnectionShowsItsAddressAndIsKeptOnEnter) {
  auto* unnamed = new TRectangle(&owner);
  unnamed->SetParent(&host);
  unnamed->SetBounds(300, 10, 100, 60);
  TLine* line = AddLine("Line1", {10, 200}, {100, 250});
  line->SetConnection1(unnamed);
  TObjInspectForm* f = Open(line, kLineIgnore);
  const QString shown = Cell(f, "Connection1");
  // Braces around 8 to 16 upper-case hex digits, which covers both 32-bit and 64-bit addresses.
  EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8,16}\\}$").match(shown).hasMatch()) << shown.toStdString();
  // Only the empty entry is offered: the single solid on the surface has no name.
  EXPECT_EQ(f->vle->PickList(Row(f, "Connection1")), QStringList{""});
  // Enter commits what the row shows: no component bears that name, so nothing changes.
  QComboBox* c = f->vle->ComboEditor(Row(f, "Connection1"));
  // Return goes to the combo without a click first.
  QTest::keyClick(c, Qt::Key_Return);
  EXPECT_EQ(line->Connection1(), unnamed);
  EXPECT_EQ(f->vle->EditText(Row(f, "Connection1")), shown);
}

TEST_F(InspectorTest, StringListIsTypedOrEditedInItsDialog) {
  auto* r = Add<TRectangle>("Rectangle1", 10, 10, 160, 80);
  TObjInspectForm* f = Open(r, kSolidIgnore);
  // A single typed line becomes a one-entry list.
  Type(f, "Strings", "Hello");
  EXPECT_EQ(r->Strings()->List(), QStringList{"Hello"});
  {
    TDialogRunnerGuard<TStringsDialog> answer([](TStringsDialog& d, QWidget*) {
      EXPECT_EQ(d.Lines, QStringList{"Hello"});
      d.Lines = {"one", "two"};
      return true;
    });
    ClickEllipsis(f, "Strings");
  }
  EXPECT_EQ(r->Strings()->List(), QStringList({"one", "two"}));
  EXPECT_EQ(Cell(f, "Strings"), "one\r\ntwo");
  // Typing into the row keeps the line breaks it already shows.
  QLineEdit* e = f->vle->LineEditor(Row(f, "Strings"));
  // End then "s" appends to "one\r\ntwo". The committed text splits at the break again, so only
  // the last line changes: "two" becomes "twos".
  QTest::mouseClick(e, Qt::LeftButton);
  QTest::keyClick(e, Qt::Key_End);
  QTest::keyClicks(e, "s");
  QTest::keyClick(e, Qt::Key_Return);
  EXPECT_EQ(r->Strings()->List(), QStringList({"one", "twos"}));
}

TEST_F(InspectorTest, TwoInspectorsEditTheirOwnObjects) {
  auto* a = Add<TRectangle>("Rectangle1", 10, 10);
  auto* b = Add<TDiamond>("Diamond1", 300, 10);
  TObjInspectForm* fa = Open(a, kSolidIgnore);
  // This window hides only Width, so Tag, which kSolidIgnore hides, is listed here.
  TObjInspectForm* fb = Open(b, {"Width"});
  Type(fa, "ShadowSize", "7");
  // The shadow refits the box, which may move its edge; the other window's edits leave it.
  const int aLeft = a->Left();
  Type(fb, "ShadowSize", "12");
  Type(fb, "Left", "320");
  EXPECT_EQ(a->ShadowSize(), 7);
  EXPECT_EQ(b->ShadowSize(), 12);
  EXPECT_EQ(a->Left(), aLeft);
  EXPECT_EQ(b->Left(), 320);
  EXPECT_EQ(Cell(fa, "ShadowSize"), "7");
  EXPECT_EQ(Cell(fb, "ShadowSize"), "12");
  // Each window keeps its own ignore list.
  EXPECT_TRUE(Keys(fa).contains("Width"));
  EXPECT_FALSE(Keys(fb).contains("Width"));
  EXPECT_TRUE(Keys(fb).contains("Tag"));
}

TEST_F(InspectorTest, WindowHeightFollowsTheRowsUpTo540) {
  TLine* line = AddLine("Line1", {10, 10}, {90, 90});
  TObjInspectForm* small = Open(line, kLineTemplateIgnore);
  const int rows = small->vle->RowCount();
  // With 10 rows this is 200 + 36 + 7 + 4 = 247.
  EXPECT_EQ(small->height(), rows * 20 + 36 + 7 + 4);

  // This window is never shown. The panel is fixed at 60 before AssignObj, and its height takes
  // the place of the 7 in the formula, so that term follows the bottom panel.
  TObjInspectForm* preview = new TObjInspectForm(&mainWindow);
  forms.append(preview);
  preview->pnlBottom->setFixedHeight(60);
  preview->AssignObj(line, kLineTemplateIgnore);
  EXPECT_EQ(preview->height(), rows * 20 + 36 + 60 + 4);

  // Every property of a rectangle is more than fits: the window stops at 540.
  TObjInspectForm* big = Open(Add<TRectangle>("Rectangle1", 10, 10), {});
  // Makes sure the rectangle's full list really would exceed 540, so the cap is what sets the
  // height.
  EXPECT_GT(big->vle->RowCount() * 20 + 47, 540);
  EXPECT_EQ(big->height(), 540);

  // No object: nothing listed, the window as it was.
  TObjInspectForm* none = Open(nullptr, {"Tag"});
  EXPECT_EQ(none->vle->RowCount(), 0);
  EXPECT_EQ(none->height(), 612);
}

TEST_F(InspectorTest, WheelOverAPickListScrollsTheGridAndChangesNothing) {
  auto* r = Add<TRectangle>("Rectangle1", 10, 10);
  TObjInspectForm* f = Open(r, {});
  // Lets the grid lay out, so the scroll bar has a range before the wheel.
  QCoreApplication::processEvents();
  QScrollBar* bar = f->vle->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  QComboBox* c = f->vle->ComboEditor(Row(f, "AlignWithMargins"));
  const QPoint at(c->width() / 2, c->height() / 2);
  // An angle delta of -120 is one wheel notch toward the end of the list.
  QWheelEvent wheel(at, c->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // Sent straight to the combo, as if the pointer were over it.
  QCoreApplication::sendEvent(c, &wheel);
  QCoreApplication::processEvents();
  // The grid scrolled, while the combo and the object kept False.
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(c->currentText(), "False");
  EXPECT_FALSE(r->AlignWithMargins());
}

TEST_F(InspectorTest, TemplateOnTheBottomPanelShowsEveryChangeAtOnce) {
  auto* tmpSolid = new TRectangle(&owner);
  tmpSolid->SetColor(clWhite);
  auto* f = new TObjInspectForm(&mainWindow);
  forms.append(f);
  f->pnlBottom->setFixedHeight(80);
  f->AssignObj(tmpSolid, kSolidTemplateIgnore);
  f->show();
  // Lays out the bottom panel so that its width is real before bounds are derived from it.
  QCoreApplication::processEvents();
  // The object is put on the panel after AssignObj, with a 10-pixel margin on each side and 60
  // high, so mid at y 40 is inside it.
  tmpSolid->SetParent(f->pnlBottom);
  tmpSolid->SetBounds(10, 10, f->pnlBottom->width() - 20, 60);
  const QPoint mid(f->pnlBottom->width() / 2, 40);
  EXPECT_EQ(f->pnlBottom->grab().toImage().pixelColor(mid), QColor(Qt::white));
  TDialogRunnerGuard<TColorDialog> answer([](TColorDialog& d, QWidget*) {
    d.Color = RGB(0, 128, 0);
    return true;
  });
  ClickEllipsis(f, "Color");
  // The panel repaints in the new colour as soon as the dialog answers.
  EXPECT_EQ(f->pnlBottom->grab().toImage().pixelColor(mid), QColor(0, 128, 0));
}

TEST_F(InspectorTest, ClosingCallsOnClosingAndFreesTheWindow) {
  auto* r = Add<TRectangle>("Rectangle1", 10, 10);
  TObjInspectForm* f = Open(r, kSolidIgnore);
  f->ColorDialog1.CustomColors = {"ColorA=00FF00"};
  QStringList handedBack;
  int calls = 0;
  f->OnClosing = [&](TObjInspectForm* w) {
    ++calls;
    handedBack = w->ColorDialog1.CustomColors;
  };
  QPointer<TObjInspectForm> alive(f);
  // The callback runs once and still sees the form's custom colours.
  QTest::mouseClick(f->btnClose, Qt::LeftButton);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(handedBack, QStringList{"ColorA=00FF00"});
  // Runs pending deleteLater requests now; the null QPointer then proves the window freed itself.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST_F(InspectorTest, ClosesWhenAnotherWindowOfTheProgramIsActivated) {
  auto* r = Add<TRectangle>("Rectangle1", 10, 10);
  mainWindow.show();
  TObjInspectForm* f = Open(r, kSolidIgnore);
  f->activateWindow();
  QCoreApplication::processEvents();
  // The inspector must hold the focus first, or the later activation would prove nothing.
  ASSERT_EQ(QGuiApplication::focusWindow(), f->windowHandle());
  QPointer<TObjInspectForm> alive(f);

  // A dialog of its own taking the activation does not count.
  QWidget dialogStandIn;
  {
    // Inside the answer, dialogStandIn is activated while the dialog runs. That activation must
    // not close the inspector.
    TDialogRunnerGuard<TColorDialog> answer([&](TColorDialog&, QWidget*) {
      dialogStandIn.show();
      dialogStandIn.activateWindow();
      QCoreApplication::processEvents();
      return false;
    });
    ClickEllipsis(f, "Color");
  }
  dialogStandIn.hide();
  f->activateWindow();
  QCoreApplication::processEvents();
  ASSERT_FALSE(alive.isNull());
  EXPECT_TRUE(f->isVisible());

  int closing = 0;
  f->OnClosing = [&](TObjInspectForm*) { ++closing; };
  // Activating the main window calls OnClosing once and frees the inspector.
  mainWindow.activateWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(closing, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST_F(InspectorTest, FreeingTheObjectClosesItsInspector) {
  auto* r = Add<TRectangle>("Rectangle1", 10, 10);
  TObjInspectForm* f = Open(r, kSolidIgnore);
  QPointer<TObjInspectForm> alive(f);
  QLineEdit* e = f->vle->LineEditor(Row(f, "Left"));
  QTest::mouseClick(e, Qt::LeftButton);
  QTest::keyClicks(e, "5");
  // The object goes away with "5" still pending in the Left editor.
  delete r;
  // Typing that is still pending must not reach the freed object.
  QTest::keyClick(e, Qt::Key_Return);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

}  // namespace
