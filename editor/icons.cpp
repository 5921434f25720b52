/*
 * Draws the toolbar's icons as QPainter shapes on a 24 x 24 design grid, scaled to whatever size
 * is asked for. MakeToolIcon wraps a TDrawnIconEngine that holds only which icon to draw. Each
 * pixmap request starts from a transparent pixmap, scales the painter from the grid to that size
 * and calls DrawIcon. Disabled icons are the style's greyed version of the drawn pixmap.
 */
#include "icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace {

const QColor kOutline(0x40, 0x40, 0x48);
const QColor kPaper(0xFF, 0xFF, 0xFF);

void DrawPage(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(kPaper);
  p.drawRect(r);
  p.setPen(QPen(QColor(0x90, 0x98, 0xA8), 1));
  for (double y = r.top() + 3; y < r.bottom() - 2; y += 3)
    p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
}

// Every icon is drawn on a 24 x 24 design grid.
void DrawIcon(QPainter& p, TToolIcon which) {
  // Coordinates ending in .5 put 1-unit pens in the middle of a grid cell, so at 24 pixels those
  // lines cover whole pixels.
  p.setRenderHint(QPainter::Antialiasing);
  switch (which) {
    case TToolIcon::Open: {
      p.setPen(QPen(QColor(0x8A, 0x62, 0x10), 1));
      p.setBrush(QColor(0xE0, 0xB0, 0x40));
      QPainterPath back;
      back.moveTo(2.5, 5.5);
      back.lineTo(9, 5.5);
      back.lineTo(11, 7.5);
      back.lineTo(19.5, 7.5);
      back.lineTo(19.5, 19.5);
      back.lineTo(2.5, 19.5);
      back.closeSubpath();
      p.drawPath(back);
      p.setBrush(QColor(0xF6, 0xD0, 0x60));
      // The front flap is drawn after the back so that it covers the back's lower part, which is
      // what makes the folder look open.
      QPainterPath front;
      front.moveTo(5.5, 11.5);
      front.lineTo(22.5, 11.5);
      front.lineTo(19.5, 19.5);
      front.lineTo(2.5, 19.5);
      front.closeSubpath();
      p.drawPath(front);
      break;
    }
    case TToolIcon::Save:
      p.setPen(QPen(QColor(0x1C, 0x3A, 0x78), 1));
      p.setBrush(QColor(0x3A, 0x6E, 0xC8));
      p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
      p.setBrush(kPaper);
      p.drawRect(QRectF(6.5, 3.5, 11, 7));
      p.setBrush(QColor(0x20, 0x30, 0x50));
      p.drawRect(QRectF(7.5, 14.5, 9, 6));
      break;
    case TToolIcon::Add:
      p.setPen(QPen(kOutline, 1));
      p.setBrush(QColor(0xFF, 0xF0, 0x90));
      p.drawRect(QRectF(2.5, 4.5, 11, 8));
      p.setBrush(QColor(0xA8, 0xD0, 0xF8));
      p.drawEllipse(QRectF(6.5, 10.5, 10, 8));
      // Flat caps keep each 3-wide bar exactly 11 units long. Both bars are centred on (18.5,
      // 17.5), so the plus overlaps the ellipse's corner.
      p.setPen(QPen(QColor(0x10, 0x80, 0x20), 3, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(18.5, 12), QPointF(18.5, 23));
      p.drawLine(QPointF(13, 17.5), QPointF(24, 17.5));
      break;
    case TToolIcon::Cut:
      p.setPen(QPen(QColor(0x70, 0x78, 0x88), 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(8, 3), QPointF(15, 15));
      p.drawLine(QPointF(16, 3), QPointF(9, 15));
      p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(4, 15, 6, 6));
      p.drawEllipse(QRectF(14, 15, 6, 6));
      break;
    case TToolIcon::Copy:
      DrawPage(p, QRectF(3.5, 2.5, 11, 14));
      DrawPage(p, QRectF(9.5, 7.5, 11, 14));
      break;
    case TToolIcon::Paste:
      p.setPen(QPen(QColor(0x60, 0x40, 0x18), 1));
      p.setBrush(QColor(0xB8, 0x88, 0x48));
      p.drawRoundedRect(QRectF(3.5, 4.5, 14, 17), 1.5, 1.5);
      p.setBrush(QColor(0xC8, 0xC8, 0xD0));
      p.drawRect(QRectF(7.5, 2.5, 6, 4));
      DrawPage(p, QRectF(10.5, 9.5, 11, 13));
      break;
    case TToolIcon::Properties: {
      p.setPen(QPen(kOutline, 1));
      p.setBrush(kPaper);
      p.drawRect(QRectF(3.5, 3.5, 17, 17));
      p.setBrush(QColor(0xD8, 0xDC, 0xE8));
      p.drawRect(QRectF(3.5, 3.5, 7, 17));
      // Rows start at y = 7.5, 11.5, 15.5 and 19.5. Each row has a grey rule 1 unit below y and a
      // blue value bar 1 unit above it. The last rule lands on the frame's bottom edge at 20.5.
      for (double y = 7.5; y < 20; y += 4) {
        p.setPen(QPen(QColor(0x90, 0x98, 0xA8), 1));
        p.drawLine(QPointF(3.5, y + 1), QPointF(20.5, y + 1));
        p.setPen(QPen(QColor(0x30, 0x50, 0xA0), 1.5));
        p.drawLine(QPointF(12.5, y - 1), QPointF(18.5, y - 1));
      }
      break;
    }
    case TToolIcon::PrintPreview:
      DrawPage(p, QRectF(3.5, 2.5, 13, 17));
      p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(17, 17), QPointF(21.5, 21.5));
      p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
      // The lens is drawn after the handle so that it lies on top. Its fill is partly transparent,
      // so the page's rules show through it.
      p.setBrush(QColor(0xC8, 0xE4, 0xFF, 0xD0));
      p.drawEllipse(QRectF(9, 9, 9, 9));
      break;
  }
}

class TDrawnIconEngine : public QIconEngine {
 public:
  explicit TDrawnIconEngine(TToolIcon which) : fWhich(which) {}
  // Painting goes through pixmap(), so painted icons and pixmaps look the same in every mode.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    QPixmap pm(size);
    // A new pixmap's contents are undefined, so it is cleared first and only the drawing shows.
    pm.fill(Qt::transparent);
    {
      QPainter p(&pm);
      // At 16 pixels, for example, the scale is 2/3, so the grid's 24 units fill the pixmap. A
      // size that is not square stretches the icon.
      p.scale(size.width() / 24.0, size.height() / 24.0);
      DrawIcon(p, fWhich);
    }
    if (mode == QIcon::Disabled) {
      QStyleOption opt;
      pm = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &opt);
    }
    return pm;
  }
  // The engine holds only fWhich, so a copy is simply a new engine for the same icon.
  QIconEngine* clone() const override { return new TDrawnIconEngine(fWhich); }

 private:
  TToolIcon fWhich;
};

}  // namespace

// The QIcon takes ownership of the engine.
QIcon MakeToolIcon(TToolIcon which) { return QIcon(new TDrawnIconEngine(which)); }
