// Bold and italic text look bold and italic in every output, at every size: bold puts
// clearly more ink on the page than the same text regular, and italic leans to the right.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <climits>
#include <functional>
#include <memory>

#include "Glyphon2.h"
#include "drawing_output.h"
#include "graphics.h"
#include "layout.h"
#include "tstrings.h"

namespace {

// Starts with a tall upright stem, so that a slant shows as the first glyph's top standing
// right of its foot.
const QString kSample = QStringLiteral("lHIl Managing Director");

// One text object in black on white, without a shadow.
std::unique_ptr<TText> MakeText(QObject* owner, int points, TFontStyles style) {
  auto t = std::make_unique<TText>(owner);
  t->SetShadowSize(0);
  t->Font()->SetColor(clBlack);
  t->Font()->SetSize(points);
  t->Font()->SetStyle(style);
  TStrings lines;
  lines.SetText(kSample);
  t->SetStrings(&lines);
  LayOutObjects({t.get()});
  return t;
}

// How dark pixels lie in a picture: their number, and how far the leftmost ink of the top row
// stands right of the leftmost ink of the first glyph's foot (its last row near the left edge;
// rows further down belong to descenders further right).
struct TInk {
  int Count = 0;
  int Lean = 0;
};

TInk InkOf(const QImage& image, int lineHeight) {
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  TInk ink;
  // The top is taken over a few rows: a stem's rounded or antialiased tip may be lighter than
  // another glyph's.
  const int topRows = std::max(2, lineHeight / 10);
  int firstRow = -1, top = INT_MAX, foot = -1;
  for (int y = 0; y < gray.height(); ++y) {
    int left = -1;
    for (int x = 0; x < gray.width(); ++x)
      if (gray.constScanLine(y)[x] < 128) {
        ++ink.Count;
        if (left < 0) left = x;
      }
    if (left < 0) continue;
    if (firstRow < 0) firstRow = y;
    if (y < firstRow + topRows) top = std::min(top, left);
    if (left <= top + lineHeight / 3) foot = left;
  }
  ink.Lean = top - foot;
  return ink;
}

using TRender = std::function<QImage(TDrawObject*)>;

QImage RenderPng(TDrawObject* o) {
  QBuffer png;
  png.open(QIODevice::WriteOnly);
  QString reason;
  EXPECT_TRUE(WriteDrawingPng(png, {o}, DrawingBounds({o}), clWhite, &reason)) << reason.toStdString();
  return QImage::fromData(png.data(), "PNG");
}

// The weight and slant the SVG export gives the text: a viewer picks the face from them.
QStringList SvgTextStyle(TDrawObject* o) {
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  WriteDrawingSvg(svg, {o}, DrawingBounds({o}), QStringLiteral("style"));
  QXmlStreamReader xml(svg.data());
  while (xml.readNextStartElement() || !xml.atEnd()) {
    if (xml.isStartElement() && xml.name() == QStringLiteral("text"))
      return {xml.attributes().value(QStringLiteral("font-weight")).toString(),
              xml.attributes().value(QStringLiteral("font-style")).toString()};
    if (xml.isStartElement() && xml.name() != QStringLiteral("svg") && xml.name() != QStringLiteral("g"))
      xml.skipCurrentElement();
  }
  return {};
}

// The PDF export as a reader shows it: rasterised by pdftoppm at the drawing's own resolution.
QImage RenderPdf(TDrawObject* o) {
  QTemporaryDir dir;
  const QString pdfPath = dir.filePath(QStringLiteral("text.pdf"));
  {
    QFile pdf(pdfPath);
    EXPECT_TRUE(pdf.open(QIODevice::WriteOnly));
    WriteDrawingPdf(pdf, {o}, DrawingBounds({o}), QStringLiteral("style"));
  }
  const QString prefix = dir.filePath(QStringLiteral("page"));
  const int status = QProcess::execute(
      QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(TFont::PixelsPerInch),
                                   QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfPath, prefix});
  EXPECT_EQ(status, 0) << "pdftoppm (poppler-utils) did not run";
  return QImage(prefix + QStringLiteral(".png"));
}

struct TOutput {
  const char* Name;
  TRender Render;
};

const TOutput kOutputs[] = {{"PNG", RenderPng}, {"PDF", RenderPdf}};

TEST(TextStyleOutput, BoldHasMoreInkAndItalicLeansInEveryOutputAtEverySize) {
  for (const TOutput& out : kOutputs)
    for (const int points : {8, 9, 10, 12, 14, 18, 24, 36}) {
      SCOPED_TRACE(testing::Message() << out.Name << " at " << points << " points");
      QObject owner;
      const int lineHeight = points * TFont::PixelsPerInch / 72;
      auto inkOf = [&](TFontStyles style) {
        return InkOf(out.Render(MakeText(&owner, points, style).get()), lineHeight);
      };
      const TInk regular = inkOf({}), bold = inkOf(fsBold), italic = inkOf(fsItalic);
      const TInk both = inkOf(TFontStyles(fsBold) | fsItalic);
      ASSERT_GT(regular.Count, 0);
      // Bold stems are wider by a good part of their width.
      EXPECT_GT(bold.Count, regular.Count * 1.2) << "bold " << bold.Count << " vs regular " << regular.Count;
      EXPECT_GT(both.Count, italic.Count * 1.2)
          << "bold italic " << both.Count << " vs italic " << italic.Count;
      // Upright stems stand straight; slanted ones lean by a fair part of their height.
      EXPECT_LE(std::abs(regular.Lean), 1);
      EXPECT_LE(std::abs(bold.Lean), 1);
      EXPECT_GE(italic.Lean, std::max(1, lineHeight / 8)) << "italic does not lean";
      EXPECT_GE(both.Lean, std::max(1, lineHeight / 8)) << "bold italic does not lean";
      EXPECT_GT(italic.Lean, regular.Lean);
      EXPECT_GT(both.Lean, bold.Lean);
    }
}

// Qt's own SVG renderer does not embolden a face that has no bold variant, so the SVG export
// is checked for what it says rather than by its ink.
TEST(TextStyleOutput, SvgTextSaysItsWeightAndSlant) {
  QObject owner;
  EXPECT_EQ(SvgTextStyle(MakeText(&owner, 14, {}).get()), QStringList({"400", "normal"}));
  EXPECT_EQ(SvgTextStyle(MakeText(&owner, 14, fsBold).get()), QStringList({"700", "normal"}));
  EXPECT_EQ(SvgTextStyle(MakeText(&owner, 14, fsItalic).get()), QStringList({"400", "italic"}));
  EXPECT_EQ(SvgTextStyle(MakeText(&owner, 14, TFontStyles(fsBold) | fsItalic).get()),
            QStringList({"700", "italic"}));
}

// What the layout measures is what is drawn: a bold line's ink ends where its measured width
// says, so text fitted into a box stays inside it.
TEST(TextStyleOutput, BoldTextFitsTheBoxMeasuredForIt) {
  for (const int points : {8, 14, 36}) {
    SCOPED_TRACE(points);
    QObject owner;
    auto text = MakeText(&owner, points, fsBold);
    TCanvas measure;
    measure.Font()->Assign(text->Font());
    const int width = measure.TextWidth(kSample);
    const QImage image = RenderPng(text.get());
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, 0);
    // The ink spans the measured width, give or take the side bearings of the end glyphs.
    EXPECT_NEAR(right - left + 1, width, 2 + points / 6) << "measured " << width;
  }
}

}  // namespace
