/*
 * Draws the named service pictures with QPainter into transparent pixmaps sized for the device
 * pixel ratio, and builds the Tahoma font the windows use. ServiceImage picks a drawing by name
 * and hands it the logical rectangle, so every drawing scales with the size asked for.
 */
#include "service_images.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

void DrawEnvelope(QPainter& p, QRectF r) {
  // Pen width grows with size: for 48 px it is 3.
  p.setPen(QPen(QColor(40, 70, 140), r.width() / 16));
  p.setBrush(QColor(250, 250, 235));
  // The body is inset 5% at the sides and 20% at the top and bottom. The flap runs from its top
  // corners to a point 10% of its height below the centre.
  const QRectF body = r.adjusted(r.width() * 0.05, r.height() * 0.2, -r.width() * 0.05, -r.height() * 0.2);
  p.drawRect(body);
  p.drawPolyline(
      QPolygonF({body.topLeft(), QPointF(body.center().x(), body.center().y() + body.height() * 0.1),
                 body.topRight()}));
}

void DrawFace(QPainter& p, QRectF r, bool happy) {
  const QRectF face = r.adjusted(1, 1, -1, -1);
  p.setPen(QPen(Qt::black, r.width() / 20));
  // Yellow for "like", orange for "dislike".
  p.setBrush(happy ? QColor(255, 214, 0) : QColor(255, 150, 60));
  p.drawEllipse(face);
  p.setBrush(Qt::black);
  // Eye radius is a twelfth of the width: 2 for a 24 px face.
  const qreal eye = r.width() / 12;
  p.drawEllipse(QPointF(face.left() + face.width() * 0.33, face.top() + face.height() * 0.38), eye, eye);
  p.drawEllipse(QPointF(face.left() + face.width() * 0.67, face.top() + face.height() * 0.38), eye, eye);
  p.setBrush(Qt::NoBrush);
  // The smile's rectangle sits higher, 40% down, than the frown's at 62%, so each arc lands in the
  // middle of the face.
  const QRectF mouth(face.left() + face.width() * 0.28, face.top() + face.height() * (happy ? 0.4 : 0.62),
                     face.width() * 0.44, face.height() * 0.3);
  // Angles in sixteenths of a degree: the lower half of the ellipse smiles, the upper frowns.
  p.drawArc(mouth, happy ? 200 * 16 : 20 * 16, 140 * 16);
}

void DrawCat(QPainter& p, QRectF r) {
  const qreal w = r.width(), h = r.height();
  p.setPen(QPen(Qt::black, w / 80));
  p.setBrush(QColor(230, 150, 60));
  QPainterPath head;
  // The head is an ellipse plus two ear triangles whose tips touch the top edge.
  head.addEllipse(QRectF(r.left() + w * 0.2, r.top() + h * 0.25, w * 0.6, h * 0.7));
  QPolygonF leftEar({QPointF(r.left() + w * 0.24, r.top() + h * 0.45), QPointF(r.left() + w * 0.28, r.top()),
                     QPointF(r.left() + w * 0.45, r.top() + h * 0.28)});
  QPolygonF rightEar({QPointF(r.right() - w * 0.24, r.top() + h * 0.45),
                      QPointF(r.right() - w * 0.28, r.top()),
                      QPointF(r.right() - w * 0.45, r.top() + h * 0.28)});
  head.addPolygon(leftEar);
  head.addPolygon(rightEar);
  // Merging the shapes into one outline draws the head without seams where the ears overlap it.
  p.drawPath(head.simplified());
  p.setBrush(QColor(90, 200, 90));
  p.drawEllipse(QRectF(r.left() + w * 0.35, r.top() + h * 0.45, w * 0.1, h * 0.12));
  p.drawEllipse(QRectF(r.right() - w * 0.45, r.top() + h * 0.45, w * 0.1, h * 0.12));
  p.setBrush(QColor(240, 120, 140));
  p.drawPolygon(QPolygonF({QPointF(r.center().x() - w * 0.04, r.top() + h * 0.65),
                           QPointF(r.center().x() + w * 0.04, r.top() + h * 0.65),
                           QPointF(r.center().x(), r.top() + h * 0.7)}));
  // Three whiskers per side. Their inner ends sit at 70%, 73% and 76% of the height and their
  // outer ends at 64%, 70% and 76%, so they fan out.
  for (int side : {-1, 1})
    for (int i = 0; i < 3; ++i)
      p.drawLine(QPointF(r.center().x() + side * w * 0.08, r.top() + h * (0.7 + i * 0.03)),
                 QPointF(r.center().x() + side * w * 0.3, r.top() + h * (0.64 + i * 0.06)));
}

void DrawLogo(QPainter& p, QRectF r) {
  QFont font(QStringLiteral("Tahoma"));
  font.setBold(true);
  // Both text sizes follow the height: for 100 px the name is 42 px and the line below it 14 px,
  // starting 62% down.
  font.setPixelSize(int(r.height() * 0.42));
  font.setLetterSpacing(QFont::PercentageSpacing, 112);
  p.setFont(font);
  p.setPen(QColor(0, 200, 255));
  p.drawText(r.adjusted(0, 0, 0, -r.height() * 0.25), Qt::AlignCenter, QStringLiteral("QUORVANE"));
  font.setBold(false);
  font.setPixelSize(int(r.height() * 0.14));
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(r.adjusted(0, r.height() * 0.62, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
             QStringLiteral("S O F T W A R E"));
}

void DrawAppIcon(QPainter& p, QRectF r) {
  // Every measure comes from the width alone, so a non-square size keeps the shape's proportions
  // and can run past the bottom edge.
  const qreal w = r.width();
  p.setPen(QPen(QColor(20, 20, 90), w / 16));
  p.setBrush(QColor(255, 255, 160));
  p.drawRect(QRectF(r.left() + w * 0.06, r.top() + w * 0.1, w * 0.4, w * 0.3));
  p.setBrush(QColor(160, 220, 255));
  p.drawEllipse(QRectF(r.left() + w * 0.5, r.top() + w * 0.55, w * 0.44, w * 0.36));
  // An elbow line from the middle of the rectangle's bottom, down to 73% and right to the
  // ellipse's left edge at 50%.
  p.drawLine(QPointF(r.left() + w * 0.26, r.top() + w * 0.4),
             QPointF(r.left() + w * 0.26, r.top() + w * 0.73));
  p.drawLine(QPointF(r.left() + w * 0.26, r.top() + w * 0.73),
             QPointF(r.left() + w * 0.5, r.top() + w * 0.73));
}

}  // namespace

QPixmap ServiceImage(const QString& name, QSize size, qreal devicePixelRatio) {
  // Device pixels are size times ratio: 48x48 at 2.0 gives 96x96, painted in 48 logical units.
  QPixmap pixmap(size * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  // The transparent fill is what an unknown name returns, since no branch draws anything for it.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0, 0, size.width(), size.height());
  if (name == u"feedback") {
    DrawEnvelope(p, r);
  } else if (name == u"arrow") {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(
        QPolygonF({QPointF(r.width() * 0.2, r.height() * 0.35), QPointF(r.width() * 0.8, r.height() * 0.35),
                   QPointF(r.width() * 0.5, r.height() * 0.7)}));
  } else if (name == u"close") {
    // The pen is at least 1.5 wide. For the 14 px close icon it is 1.75, and the 28% margin puts
    // the cross between about 3.9 and 10.1.
    p.setPen(QPen(QColor(60, 60, 60), std::max(1.5, r.width() / 8), Qt::SolidLine, Qt::RoundCap));
    const qreal m = r.width() * 0.28;
    p.drawLine(QPointF(m, m), QPointF(r.width() - m, r.height() - m));
    p.drawLine(QPointF(r.width() - m, m), QPointF(m, r.height() - m));
  } else if (name == u"cat") {
    DrawCat(p, r);
  } else if (name == u"logo") {
    DrawLogo(p, r);
  } else if (name == u"like" || name == u"dislike") {
    DrawFace(p, r, name == u"like");
  } else if (name == u"app") {
    DrawAppIcon(p, r);
  }
  return pixmap;
}

QFont TahomaFont(int pixels, bool bold, bool underline) {
  QFont font(QStringLiteral("Tahoma"));
  // Pixel size, not point size, so the windows' text has the same pixel height on every screen.
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}
