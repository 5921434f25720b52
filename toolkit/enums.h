// Enumerations and sets shared by the toolkit and the shapes, visible to Qt's
// meta-object system so documents and the inspector can use their identifiers.
#pragma once
#include <QFlags>
#include <QObject>

namespace vcl {
// Registers the namespace with the meta-object system, so it must come before every Q_ENUM_NS and
// Q_FLAG_NS below.
Q_NAMESPACE

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
Q_ENUM_NS(TPenStyle)

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
Q_ENUM_NS(TBrushStyle)

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// Each style is its own bit, so styles combine: fsBold | fsUnderline is 5, and testFlag picks each
// one out.
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

enum TMouseButton { mbLeft, mbRight, mbMiddle };
Q_ENUM_NS(TMouseButton)

enum TShiftStateFlag { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
// Also single bits, so one value holds the keys together with the mouse buttons, for example
// ssCtrl | ssLeft is 12.
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_FLAG_NS(TShiftState)

enum TCursor {
  // Every cursor except the default has a negative value.
  crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12,
  crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18,
  crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22
};
Q_ENUM_NS(TCursor)

enum THelpType { htKeyword, htContext };
Q_ENUM_NS(THelpType)

}  // namespace vcl

// Gives both flag types their | operator, so combining two flags yields the flag type rather than
// an int.
Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TFontStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TShiftState)

using namespace vcl;
