// Documents of real diagram classes: the example sections read and written back, lines
// attached to solids through the document reader, and pasting into a drawing.
#include <gtest/gtest.h>

#include "Glyphon1.h"
#include "Glyphon2.h"

namespace {

// A straight connector with an arrow head at its last button, attached to two solids that are
// not in the text.
const QStringList kLineSection = {
    "[TLine:Line1]",       "ButtonCount=2",      "ButtonSize=4",         "BtnPoints=(7,7) (107,23) ",
    "Color=$00FFFFFF",     "ColorShadow=$00FFFFFF", "Height=30",         "Left=153",
    "Pen.Color=$00000000", "Pen.Style=psSolid",  "Pen.Width=2",          "ShadowSize=-2",
    "Top=40",              "Width=114",          "UseHitTest=True",      "ObjId=0281C4E0",
    "Arrow2=True",         "Connection1=0281B2A0", "Connection2=0281BD10",
};

// A rectangle with two lines of 10-point bold Tahoma text.
QStringList RectangleSection(const QString& name, int left, int top, const QString& id) {
  // Keys follow the order the writer emits them, so the same list serves as input and as the
  // expected written section; name, position and ObjId vary per call.
  return {QStringLiteral("[TRectangle:%1]").arg(name),
          "ButtonCount=6",
          "ButtonSize=4",
          "BtnPoints=(6,6) (94,54) (6,6) (94,6) (94,54) (6,54) ",
          "Color=$00FFFFFF",
          "ColorShadow=$00FFFFFF",
          "Height=60",
          QStringLiteral("Left=%1").arg(left),
          "Pen.Color=$00000000",
          "Pen.Style=psSolid",
          "Pen.Width=2",
          "ShadowSize=-2",
          QStringLiteral("Top=%1").arg(top),
          "Width=100",
          "UseHitTest=True",
          QStringLiteral("ObjId=%1").arg(id),
          "Strings={",
          "  Start",
          "  of process",
          "}",
          "Padding=4",
          "Font.Charset=1",
          "Font.Color=$00000000",
          "Font.Name=Tahoma",
          "Font.Size=10",
          "Font.Style=fsBold",
          "Angle=0",
          "Centered=True"};
}

// Replaces the value of one key in a section.
QStringList WithValue(QStringList section, const QString& key, const QString& value) {
  // Matches the key followed by = at the start of a line, so Connection1 does not also catch
  // Connection2; a key that is absent leaves the section unchanged instead of adding it.
  for (QString& line : section)
    if (line.startsWith(key + QLatin1Char('='))) line = key + QLatin1Char('=') + value;
  return section;
}

class DocumentTest : public ::testing::Test {
 protected:
  // Runs once for the suite, before any section is loaded.
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }

  // Joins the sections with an empty line after each, the separator Written also splits on, and
  // collects each created object in document order through the callback.
  QList<TDrawObject*> Load(const QList<QStringList>& sections) {
    QStringList doc;
    for (const QStringList& s : sections) doc << s << QString();
    QList<TDrawObject*> got;
    // Every Load in a test uses the same owner and host, so later loads see the objects of earlier
    // ones; the paste test relies on this.
    LoadObjectsFromStrings(doc, &owner, &host, [&](TDrawObject* o) { got << o; });
    return got;
  }

  // The section an object writes, identifiers and all, as part of a document of these objects.
  static QStringList Written(const QList<TDrawObject*>& objects, int index) {
    QStringList doc;
    SaveObjectsToStrings(objects, doc);
    // Splits at empty lines; a section is kept only once the empty line after it is seen, so lines
    // after the last empty line are dropped.
    const QList<QStringList> sections = [&] {
      QList<QStringList> out;
      QStringList cur;
      for (const QString& line : doc) {
        if (line.isEmpty()) {
          out << cur;
          cur.clear();
        } else {
          cur << line;
        }
      }
      return out;
    }();
    // value returns an empty list for a missing index, so a missing section compares unequal
    // instead of crashing.
    return sections.value(index);
  }

  // Buttons are in client coordinates; ClientToParent turns them into host coordinates, so ends of
  // different objects and loads compare directly.
  static TPoint End(const TConnector* line, int i) { return line->ClientToParent(line->Button(i)); }

  QObject owner;
  TControlHost host;
};

TEST_F(DocumentTest, ALinePastedWithoutItsSolidsStaysFreeAndWritesBackTheSame) {
  const QList<TDrawObject*> got = Load({kLineSection});
  ASSERT_EQ(got.size(), 1);
  auto* line = qobject_cast<TLine*>(got[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Name(), QStringLiteral("Line1"));
  EXPECT_EQ(line->Connection1(), nullptr);
  EXPECT_EQ(line->Connection2(), nullptr);
  EXPECT_TRUE(line->Arrow2());
  // Left 153, Top 40, Width 114 and Height 30 give right 267 and bottom 70.
  EXPECT_EQ(line->BoundsRect(), TRect(153, 40, 267, 70));
  EXPECT_EQ(line->Buttons(), (std::vector<TPoint>{{7, 7}, {107, 23}}));

  // Written back: the same lines, with this document's identifier and no references (the ends are free).
  QStringList expected = kLineSection.mid(0, 17);
  // Index 15 is ObjId; the only object of the written document is numbered 00000001.
  expected[15] = QStringLiteral("ObjId=00000001");
  EXPECT_EQ(Written({line}, 0), expected);
}

TEST_F(DocumentTest, ATextSolidReadsAndWritesBackItsSection) {
  // Identifier 00000001 is what the writer gives a lone object, so the written section can equal
  // the input.
  const QStringList section = RectangleSection(QStringLiteral("Rectangle1"), 40, 30, QStringLiteral("00000001"));
  const QList<TDrawObject*> got = Load({section});
  ASSERT_EQ(got.size(), 1);
  auto* box = qobject_cast<TRectangle*>(got[0]);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Strings()->List(), (QStringList{"Start", "of process"}));
  EXPECT_EQ(box->Font()->Style(), TFontStyles(fsBold));
  EXPECT_EQ(box->Font()->Size(), 10);
  EXPECT_EQ(Written({box}, 0), section);
}

TEST_F(DocumentTest, ALineAttachedToTwoSolidsLandsOnTheirOutlinesWhateverItsButtonsSaid) {
  const QStringList r1 = RectangleSection(QStringLiteral("Rectangle1"), 40, 30, QStringLiteral("0281B2A0"));
  const QStringList r2 = RectangleSection(QStringLiteral("Rectangle2"), 300, 190, QStringLiteral("0281BD10"));
  QList<TPoint> firstEnds;
  // Sensible and absurd button positions: attachment recomputes both ends, so the two rounds must
  // end at the same points.
  for (const char* buttons : {"(7,7) (107,23) ", "(500,-40) (-3,9000) "}) {
    SCOPED_TRACE(buttons);
    const QList<TDrawObject*> got = Load({r1, r2, WithValue(kLineSection, "BtnPoints", QLatin1String(buttons))});
    ASSERT_EQ(got.size(), 3);
    auto* a = qobject_cast<TRectangle*>(got[0]);
    auto* b = qobject_cast<TRectangle*>(got[1]);
    auto* line = qobject_cast<TLine*>(got[2]);
    ASSERT_TRUE(a && b && line);
    EXPECT_EQ(line->Connection1(), a);
    EXPECT_EQ(line->Connection2(), b);
    // Each end is where the line towards the other solid's centre leaves the outline.
    EXPECT_EQ(line->ClientToScreen(line->Button(0)), a->ClosestScreenPt(b->ClientToScreen(b->ObjectMidPoint())));
    EXPECT_EQ(line->ClientToScreen(line->Button(1)), b->ClosestScreenPt(a->ClientToScreen(a->ObjectMidPoint())));
    // The first box spans 46..134 x 36..84 on the surface; the line leaves it through its right
    // or bottom edge, towards the second box.
    const TPoint e0 = End(line, 0), e1 = End(line, 1);
    EXPECT_TRUE((e0.X == 134 && e0.Y >= 36 && e0.Y <= 84) || (e0.Y == 84 && e0.X >= 46 && e0.X <= 134))
        << e0.X << "," << e0.Y;
    // The second box spans 306..394 x 196..244; the end lies on its left edge or top edge, facing
    // the first box.
    EXPECT_TRUE((e1.X == 306 && e1.Y >= 196 && e1.Y <= 244) || (e1.Y == 196 && e1.X >= 306 && e1.X <= 394))
        << e1.X << "," << e1.Y;
    firstEnds << e0 << e1;
    // Deleted each round so the second load starts on an empty host, as the first did.
    for (TDrawObject* o : got) delete o;
  }
  // The first round's ends, at indices 0 and 1, must equal the second round's, at 2 and 3.
  EXPECT_EQ(firstEnds[0], firstEnds[2]);
  EXPECT_EQ(firstEnds[1], firstEnds[3]);
}

TEST_F(DocumentTest, PastingRenamesTakenNamesAndAttachesOnlyToPastedSolids) {
  // The drawing already holds the rectangle a copied line was attached to.
  const QList<TDrawObject*> first =
      Load({RectangleSection(QStringLiteral("Rectangle1"), 40, 30, QStringLiteral("0281B2A0"))});
  ASSERT_EQ(first.size(), 1);
  const QList<TDrawObject*> pasted =
      Load({RectangleSection(QStringLiteral("Rectangle1"), 300, 190, QStringLiteral("0281BD10")), kLineSection});
  ASSERT_EQ(pasted.size(), 2);
  // Rectangle1 is taken on the host, so the pasted rectangle gets the next free number.
  EXPECT_EQ(pasted[0]->Name(), QStringLiteral("Rectangle2"));
  EXPECT_EQ(pasted[1]->Name(), QStringLiteral("Line1"));
  auto* line = qobject_cast<TLine*>(pasted[1]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Connection1(), nullptr) << "the solid on the surface is not part of the paste";
  EXPECT_EQ(line->Connection2(), pasted[0]);
  // All three sit on the host, in load order.
  EXPECT_EQ(DrawObjectsOf(&host), (QList<TDrawObject*>{first[0], pasted[0], pasted[1]}));
}

TEST_F(DocumentTest, ReferencesPickTheFirstMatchAndOnlySolids) {
  // A and B share 0000000A; the first line points Connection2 at it, and the second line points
  // Connection1 at the first line.
  const QList<TDrawObject*> got =
      Load({RectangleSection(QStringLiteral("A"), 40, 30, QStringLiteral("0000000A")),
            RectangleSection(QStringLiteral("B"), 300, 30, QStringLiteral("0000000A")),
            WithValue(WithValue(kLineSection, "ObjId", "0000000C"), "Connection2", "0000000A"),
            WithValue(WithValue(WithValue(kLineSection, "ObjId", "0000000D"), "Connection1", "0000000C"),
                      "Connection2", "00000000")});
  ASSERT_EQ(got.size(), 4);
  auto* first = qobject_cast<TLine*>(got[2]);
  auto* second = qobject_cast<TLine*>(got[3]);
  ASSERT_TRUE(first && second);
  // The first matching solid in the document, A, is chosen.
  EXPECT_EQ(first->Connection2(), got[0]);
  // 0281B2A0 from the unchanged section matches no object in this document.
  EXPECT_EQ(first->Connection1(), nullptr);
  EXPECT_EQ(second->Connection1(), nullptr) << "a line is not a solid";
  EXPECT_EQ(second->Connection2(), nullptr);
}

TEST_F(DocumentTest, CloneOfAnAttachedLineIsFree) {
  const QList<TDrawObject*> got = Load({RectangleSection(QStringLiteral("A"), 40, 30, QStringLiteral("1")),
                                        RectangleSection(QStringLiteral("B"), 300, 190, QStringLiteral("2")),
                                        WithValue(WithValue(kLineSection, "Connection1", "1"), "Connection2", "2")});
  ASSERT_EQ(got.size(), 3);
  auto* line = qobject_cast<TLine*>(got[2]);
  ASSERT_TRUE(line && line->Connection1() && line->Connection2());
  // The copy is returned as a TDrawObject and cast back to a line.
  auto* copy = qobject_cast<TLine*>(line->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Connection1(), nullptr);
  EXPECT_EQ(copy->Connection2(), nullptr);
  // The copy sits 10 pixels right and down of the original and keeps no attachment.
  EXPECT_EQ(End(copy, 0), TPoint(End(line, 0).X + 10, End(line, 0).Y + 10));
  EXPECT_EQ(End(copy, 1), TPoint(End(line, 1).X + 10, End(line, 1).Y + 10));
}

}  // namespace
