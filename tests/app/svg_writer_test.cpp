// The SVG writer on its own: what it writes for text, numbers and hatch brushes, driven through
// a QPainter as every drawing reaches it.
#include "svg_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <functional>

#include "drawing_output.h"

namespace {

// What a painter draws on the writer, as a whole document.
QByteArray Painted(const std::function<void(QPainter&)>& draw, const QString& title = QStringLiteral("t")) {
  // The inner scope ends the painter and destroys the device before the footer is written, so all
  // drawing output lands between header and footer in the buffer.
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  WriteSvgHeader(out, QSize(200, 100), title);
  {
    TSvgDevice device(&out, QSize(200, 100));
    QPainter p(&device);
    draw(p);
  }
  WriteSvgFooter(out);
  return out.data();
}

// The document's parse error, empty when it is well-formed XML.
std::string XmlError(const QByteArray& svg) {
  // The reader stops at its first error, so this returns that error, or an empty string once the
  // whole document has parsed.
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) xml.readNext();
  return xml.hasError() ? xml.errorString().toStdString() : std::string();
}

// The text of every element named tag, in document order.
QStringList ElementTexts(const QByteArray& svg, const QString& tag) {
  QStringList texts;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == tag) texts << xml.readElementText();
  return texts;
}

TEST(SvgWriter, EscapesMarkupAndLeavesOutWhatXmlForbids) {
  const struct {
    QString in;
    std::string out;
  } cases[] = {
      {QStringLiteral("plain"), "plain"},
      {QStringLiteral("a & b <c> \"d\" 'e'"), "a &amp; b &lt;c&gt; &quot;d&quot; 'e'"},
      {QStringLiteral("tab\tline\ncr\r"), "tab&#9;line&#10;cr&#13;"},
      {QString::fromUtf16(u"\u0001x\u001f\u000by\u0000"), "xy"},
      {QString::fromUtf16(u"\u00e9\u20ac"), "\xc3\xa9\xe2\x82\xac"},
      {QString::fromUtf16(u"\U0001F600"), "\xf0\x9f\x98\x80"},
      // Unpaired halves of surrogate pairs and the two non-characters.
      {QString(QChar(0xD800)) + QLatin1Char('a') + QChar(0xDC00) + QChar(0xFFFE) + QChar(0xFFFF), "a"},
      {QString(QChar(0xD83D)), ""},
  };
  // Cases: markup characters become entities but the apostrophe stays; tab, newline and carriage
  // return become numeric references; other controls, NUL, lone surrogate halves and U+FFFE/U+FFFF
  // are dropped; everything else comes out as UTF-8 bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    std::string out;
    AppendXmlEscaped(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

TEST(SvgWriter, HostileTextAndTitleStayWellFormed) {
  // The control character and the lone surrogate must vanish, while "]]>" only needs its ">"
  // escaped; the expected text below is this string without those two characters.
  const QString text = QStringLiteral("a&b<c>\"d\"") + QChar(0x01) + QChar(0xD800) + QStringLiteral("]]>");
  const QByteArray svg = Painted(
      [&](QPainter& p) {
        p.setPen(Qt::red);
        p.drawText(10, 20, text);
      },
      QStringLiteral("<title> & \"more\"") + QChar(0x02));
  // This is an ASSERT because the element lookups below mean nothing on a document that does not
  // parse.
  ASSERT_EQ(XmlError(svg), "") << svg.toStdString();
  EXPECT_EQ(ElementTexts(svg, QStringLiteral("title")), QStringList{QStringLiteral("<title> & \"more\"")});
  EXPECT_EQ(ElementTexts(svg, QStringLiteral("text")).join(QString()), QStringLiteral("a&b<c>\"d\"]]>"));
}

TEST(SvgWriter, AnEmptyDrawingIsAnEmptyWellFormedDocument) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  // Default bounds give a zero-sized canvas; the writer still emits a complete svg element with no
  // groups inside.
  WriteDrawingSvg(out, {}, TDrawingBounds(), QStringLiteral("empty"));
  ASSERT_EQ(XmlError(out.data()), "") << out.data().toStdString();
  EXPECT_TRUE(out.data().contains(R"(width="0" height="0" viewBox="0 0 0 0")")) << out.data().toStdString();
  EXPECT_FALSE(out.data().contains("<g")) << out.data().toStdString();
}

TEST(SvgWriter, WholeNumbersAreIntegersAndOthersKeepTheirFraction) {
  const QByteArray svg = Painted([](QPainter& p) {
    // Expected values: -3 and 7 are whole numbers and print as integers, and 0.5 and 2.25 keep
    // their exact fractions.
    p.drawRect(QRectF(-3, 0.5, 2.25, 7));
    // Here 1234567.5 keeps its fraction past six digits, 2/3 rounds to 0.666667, 1e-7 takes
    // exponent form "1e-07", and 40000000 stays an integer rather than becoming an exponent.
    p.drawRect(QRectF(1234567.5, 2.0 / 3.0, 1e-7, 40000000));
  });
  ASSERT_EQ(XmlError(svg), "");
  EXPECT_TRUE(svg.contains(R"(<rect x="-3" y="0.5" width="2.25" height="7"/>)")) << svg.toStdString();
  EXPECT_TRUE(svg.contains(R"(<rect x="1234567.5" y="0.666667" width="1e-07" height="40000000"/>)"))
      << svg.toStdString();
}

TEST(SvgWriter, NumbersThatAreNotFiniteNeverReachTheFile) {
  const double nan = std::nan(""), inf = INFINITY;
  const QByteArray svg = Painted([&](QPainter& p) {
    // NaN and infinite coordinates may drop a shape or be replaced, but no text form of them may
    // appear; the rectangle alone is expected to reach the writer.
    p.drawRect(QRectF(nan, 1, inf, 2));
    p.drawEllipse(QRectF(-inf, 0, 4, nan));
  });
  ASSERT_EQ(XmlError(svg), "");
  EXPECT_EQ(svg.count("<rect"), 1) << "the rectangle reaches the writer";
  EXPECT_FALSE(svg.contains("nan") || svg.contains("inf")) << svg.toStdString();
}

TEST(SvgWriter, StyleGoesOnAGroupOnlyWhenItChanges) {
  const QByteArray svg = Painted([](QPainter& p) {
    p.setPen(QPen(Qt::blue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::yellow);
    // The rectangle and the ellipse share one pen and brush, so both sit in a single group that
    // carries the style.
    p.drawRect(QRect(0, 0, 10, 10));
    p.drawEllipse(QRectF(0, 0, 10, 20));
    p.setBrush(Qt::NoBrush);
    // Removing the brush and translating opens a second group carrying the transform; the line is
    // written as a polyline with its own fill="none".
    p.translate(5, 6);
    p.drawLine(0, 0, 9, 9);
  });
  ASSERT_EQ(XmlError(svg), "");
  EXPECT_EQ(svg.count("<g"), 2) << svg.toStdString();
  EXPECT_TRUE(svg.contains(R"(<g fill="#ffff00" stroke="#0000ff" stroke-width="3" stroke-linecap="round")"
                           R"( stroke-linejoin="round">)"))
      << svg.toStdString();
  EXPECT_TRUE(svg.contains(R"x(transform="translate(5,6)">)x"
                           "\n"
                           R"x(<polyline fill="none" points="0,0 9,9"/>)x"))
      << svg.toStdString();
}

TEST(SvgWriter, HatchBrushesFillWithATileDefinedOncePerColour) {
  const QByteArray svg = Painted([](QPainter& p) {
    p.setPen(Qt::NoPen);
    // Four fills use three distinct colour and hatch pairs, so three tiles are expected, and the
    // first and last fills refer to the same one.
    p.fillRect(QRect(0, 0, 20, 20), QBrush(Qt::red, Qt::HorPattern));
    p.fillRect(QRect(20, 0, 20, 20), QBrush(Qt::red, Qt::CrossPattern));
    p.fillRect(QRect(40, 0, 20, 20), QBrush(Qt::green, Qt::HorPattern));
    p.fillRect(QRect(60, 0, 20, 20), QBrush(Qt::red, Qt::HorPattern));
  });
  ASSERT_EQ(XmlError(svg), "");
  QSet<QString> defined;
  QStringList used;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("pattern")) {
      EXPECT_FALSE(defined.contains(xml.attributes().value("id").toString()));
      defined << xml.attributes().value("id").toString();
    }
    // Every start element is checked, including rects inside the tiles; mid(5).chopped(1) strips
    // "url(#" and ")" to leave the id.
    const QString fill = xml.attributes().value("fill").toString();
    if (fill.startsWith(QLatin1String("url(#"))) {
      EXPECT_TRUE(defined.contains(fill.mid(5).chopped(1))) << "defined before use: " << fill.toStdString();
      used << fill;
    }
  }
  EXPECT_EQ(defined.size(), 3);
  ASSERT_EQ(used.size(), 4);
  EXPECT_EQ(used[0], used[3]);
  // A horizontal hatch is one full row of the 8 x 8 tile; a cross adds one pixel in each other row.
  const QRegularExpression pattern(QStringLiteral("<pattern [^>]*>(.*?)</pattern>"));
  QStringList tiles;
  for (auto it = pattern.globalMatch(QString::fromUtf8(svg)); it.hasNext();) tiles << it.next().captured(1);
  ASSERT_EQ(tiles.size(), 3);
  EXPECT_EQ(tiles[0].count(QStringLiteral("<rect")), 1);
  EXPECT_TRUE(tiles[0].contains(QStringLiteral("width=\"8\" height=\"1\""))) << tiles[0].toStdString();
  // A cross hatch is the full row plus one pixel in each of the other seven rows, 1 + 7 = 8 rects.
  EXPECT_EQ(tiles[1].count(QStringLiteral("<rect")), 8);
}

}  // namespace
