// Adding objects: the sixteen "New ..." commands, the looks new objects take from the
// default line and the default solid, and the caption prompt.
#include <QFileDialog>
#include <QInputDialog>
#include <QScrollArea>
#include <QScrollBar>

#include "Glyphon2.h"
#include "document.h"
#include "main.h"
#include "registry.h"
#include "translation.h"

namespace {
// Objects are made by class name, so classes that register later are created the same way.
const char* ClassNameFor(const TAppForm& f, const QObject* sender) {
  // Finds the command by comparing action pointers; a sender not in the table, including null,
  // gives nullptr, which callers read as "make nothing".
  const std::pair<const QAction*, const char*> table[] = {{f.actRectangle, "TRectangle"},
                                                          {f.actDiamond, "TDiamond"},
                                                          {f.actEllipse, "TEllipse"},
                                                          {f.actPlainText, "TText"},
                                                          {f.actTextBezier, "TTextBezier"},
                                                          {f.actArc, "TArc"},
                                                          {f.actPolygon, "TPolygon"},
                                                          {f.actStar, "TStar"},
                                                          {f.actArrow, "TSolidArrow"},
                                                          {f.actSolidBezier, "TSolidBezier"},
                                                          {f.actSolidPoint, "TSolidPoint"},
                                                          {f.actPic, "TPic"},
                                                          {f.actLine, "TLine"},
                                                          {f.actLLine, "TLLine"},
                                                          {f.actZLine, "TZLine"},
                                                          {f.actBezier, "TBezier"}};
  for (const auto& [action, name] : table)
    if (action == sender) return name;
  return nullptr;
}

// Looks the class up in the registry; an unknown name or a class without a Create function gives
// nullptr, and a created component that is not a TDrawObject is deleted before nullptr is
// returned.
TDrawObject* CreateByClassName(const char* name, QObject* owner) {
  const TRegisteredClass* cls = FindRegisteredClass(QString::fromLatin1(name));
  if (!cls || !cls->Create) return nullptr;
  TComponent* c = cls->Create(owner);
  auto* obj = qobject_cast<TDrawObject*>(c);
  if (!obj) delete c;
  return obj;
}

}  // namespace

// Only the picture command asks for a file before creating; cancelling the dialog, or choosing no
// file, creates nothing.
TDrawObject* TAppForm::CreateObjectFor(QObject* Sender) {
  const char* name = ClassNameFor(*this, Sender);
  if (!name) return nullptr;
  if (Sender == actPic) {
    QFileDialog* dialog = OpenPictureDialog1();
    if (!ExecuteFileDialog(dialog) || dialog->selectedFiles().isEmpty()) return nullptr;
    TDrawObject* pic = CreateByClassName(name, this);
    // The picture reads the file itself; a file it cannot read leaves it without a picture.
    if (auto* p = qobject_cast<TPic*>(pic)) p->LoadPicFromFile(dialog->selectedFiles().constFirst());
    return pic;
  }
  return CreateByClassName(name, this);
}

// Serves every "New ..." command: the step takes the action's name, or "New Object" when Sender is
// not a QAction, and a null object ends the step with nothing made.
void TAppForm::NewSolidBezier1Click(QObject* Sender) {
  auto* action = qobject_cast<QAction*>(Sender);
  const TDocumentStep step(Document, action ? StepName(action) : QStringLiteral("New Object"), {});
  UnfocusAllObjects();
  TDrawObject* obj = CreateObjectFor(Sender);
  if (!obj) return;
  AssignUniqueName(obj);
  obj->SetParent(ScrollBox1);
  SetupObject(obj);
  // Only the position comes from the menu point; the object keeps the size it was created with.
  const TPoint at = NewObjectPlace();
  obj->SetBounds(at.X, at.Y, obj->Width(), obj->Height());
  // Looks come last, after the object stands on the surface, because a caption entered at the
  // prompt resizes the object to fit its text.
  CopyTemplateLooks(obj);
}

TPoint TAppForm::PopupDrawingPt() const { return ScrollBox1->GlobalToDrawing(QPoint(popupPt.X, popupPt.Y)); }

TPoint TAppForm::NewObjectPlace() const {
  // The drawing point where the menu was opened, whatever the zoom and scrolling. A menu
  // opened above the surface (the tool bar's "Add") gives the pointer's column at the top of
  // the visible area.
  TPoint at = PopupDrawingPt();
  // A negative viewport row means the menu opened above the surface; the negated surface position
  // is the visible area's top-left in surface pixels, e.g. scrolled down 300 px gives pos (0,-300)
  // and a rectangle at (0,300).
  if (ScrollBox1View->viewport()->mapFromGlobal(QPoint(popupPt.X, popupPt.Y)).y() < 0)
    at.Y = ScrollBox1->ViewToDrawing(QRect(-ScrollBox1->pos(), QSize(1, 1))).top();
  return at;
}

// The first branch whose cast matches decides, so the order of the tests picks the template; a
// missing template keeps the object's own looks apart from the fixed values set below.
void TAppForm::CopyTemplateLooks(TDrawObject* Obj) {
  const QString caption = ApplicationTitle;
  const QString prompt = Translate(QStringLiteral("Enter caption:"));
  // Clears the answer first; it returns false without showing a dialog when the caption prompt
  // option is off, or when the dialog is cancelled.
  auto askText = [&](QString& answer) {
    answer.clear();
    return UseTextDialogPrompt1->isChecked() && InputQuery(caption, prompt, answer);
  };

  // Points take their shadow and pen colour from the default line, not from the default solid.
  if (qobject_cast<TSolidPoint*>(Obj)) {
    if (tmpLine) {
      Obj->SetShadowSize(tmpLine->ShadowSize());
      Obj->SetColorShadow(tmpLine->ColorShadow());
      Obj->Pen()->SetColor(tmpLine->Pen()->Color());
    }
  } else if (auto* textBezier = qobject_cast<TTextBezier*>(Obj)) {
    if (tmpSolid) {
      Obj->SetColorShadow(tmpSolid->ColorShadow());
      Obj->SetColor(tmpSolid->Color());
      Obj->SetFont(tmpSolid->Font());
    }
    // Set after the template font is copied, so every new text curve is 26 point bold whatever the
    // template holds.
    Obj->Font()->SetSize(26);
    Obj->Font()->SetStyle(TFontStyles(fsBold));
    if (tmpSolid) Obj->SetShadowSize(tmpSolid->ShadowSize());
    QString answer;
    if (askText(answer)) textBezier->SetText(answer);
  } else if (qobject_cast<TSolid*>(Obj) || qobject_cast<TSolidBezier*>(Obj)) {
    auto* withText = qobject_cast<TSolidWithText*>(Obj);
    if (tmpSolid) {
      Obj->SetColor(tmpSolid->Color());
      Obj->SetColorShadow(tmpSolid->ColorShadow());
      if (withText) {
        withText->SetFont(tmpSolid->Font());
        if (auto* tmpText = qobject_cast<TSolidWithText*>(tmpSolid)) withText->SetPadding(tmpText->Padding());
      }
      Obj->Pen()->Assign(tmpSolid->Pen());
    }
    // Overrides the width of the pen just assigned from the template.
    if (qobject_cast<TSolidBezier*>(Obj)) Obj->Pen()->SetWidth(20);
    if (tmpSolid) Obj->SetShadowSize(tmpSolid->ShadowSize());
    QString answer;
    // Padding drops to zero only when a caption is entered, replacing the template padding set
    // above before the object is fitted to the text.
    if (withText && askText(answer)) {
      withText->SetPadding(0);
      withText->Strings()->SetText(answer);
      withText->ResizeObjectToFitText();
    }
  } else if (qobject_cast<TConnector*>(Obj)) {
    if (tmpLine) {
      Obj->SetColor(tmpLine->Color());
      Obj->SetColorShadow(tmpLine->ColorShadow());
      Obj->Pen()->Assign(tmpLine->Pen());
      Obj->SetShadowSize(tmpLine->ShadowSize());
    }
  }
}
