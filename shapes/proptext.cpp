#include "proptext.h"

#include "drawobject.h"
#include "props.h"

QString BtnPointsToText(const std::vector<TPoint>& pts) {
  QString out;
  for (const TPoint& p : pts) out += QStringLiteral("(%1,%2) ").arg(p.X).arg(p.Y);
  return out;
}

QString ColorToPropText(int color) { return ColorToText(color); }

QString BoolToPropText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

void TDrawObject::AddPropString(const QString& Key, const QString& Value) {
  fPropStrings.append(Key.isEmpty() ? Value : QStringLiteral("%1=%2").arg(Key, Value));
}

void TDrawObject::SaveToPropStrings() {
  fPropStrings.clear();
  fPropStrings.append(QStringLiteral("[%1:%2]").arg(QString::fromLatin1(metaObject()->className()), Name()));
  AddPropString(QStringLiteral("ButtonCount"), QString::number(ButtonCount()));
  AddPropString(QStringLiteral("ButtonSize"), QString::number(ButtonSize()));
  AddPropString(QStringLiteral("BtnPoints"), BtnPointsToText(BtnPoints));
  AddPropString(QStringLiteral("Color"), ColorToPropText(Color()));
  AddPropString(QStringLiteral("ColorShadow"), ColorToPropText(ColorShadow()));
  AddPropString(QStringLiteral("Height"), QString::number(Height()));
  AddPropString(QStringLiteral("Left"), QString::number(Left()));
  AddPropString(QStringLiteral("Pen.Color"), ColorToPropText(fPen->Color()));
  TPropInfo style;
  FindPropInfo(fPen, QStringLiteral("Style"), &style);
  AddPropString(QStringLiteral("Pen.Style"), GetPropText(fPen, style));
  AddPropString(QStringLiteral("Pen.Width"), QString::number(fPen->Width()));
  AddPropString(QStringLiteral("ShadowSize"), QString::number(ShadowSize()));
  AddPropString(QStringLiteral("Top"), QString::number(Top()));
  AddPropString(QStringLiteral("Width"), QString::number(Width()));
  AddPropString(QStringLiteral("UseHitTest"), BoolToPropText(UseHitTest()));
  if (!fStreamID.isEmpty()) AddPropString(QStringLiteral("ObjId"), fStreamID);
  // The data block follows here for objects that carry binary data.
}
