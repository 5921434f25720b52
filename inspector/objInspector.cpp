/*
 * Implements a property inspector window for one component. It lists the component's properties
 * that are not excluded, sorted by name, one row each in a TValueListEditor. Pen properties are
 * expanded into "Pen : Color", "Pen : Style" and "Pen : Width" rows, and properties of no known
 * kind get no row. Rows hold only text: each key is resolved back to a target and a property
 * through ResolveKey whenever it is read or written. Edits arrive through the grid's callbacks and
 * are written inside an OnBeginEdit/OnEndEdit bracket, after which every row is re-read; the
 * window closes when its object is destroyed or when activation moves elsewhere in the program.
 */
#include "objInspector.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "component.h"
#include "controls.h"
#include "drawobject.h"
#include "layout.h"
#include "tstrings.h"

namespace {

// Joins a pen property and its sub-property in row keys; AppendRows builds keys with it and
// SplitKey takes them apart with it.
const QString kSeparator = QStringLiteral(" : ");
// Posted by vleSetEditText and handled in event().
const QEvent::Type kDeferredCommitEvent = static_cast<QEvent::Type>(TObjInspectForm::WM_DEFERRED_COMMIT);

// How a property is shown. Fonts, pens and string lists are told by the object held;
// references by the class the property declares.
enum class TRowKind { None, Integer, Color, Enumeration, Text, Reference, StringList, Font, Pen };

// Booleans share the enumeration row so they get a pick list. Font, pen, string-list and object
// properties are all judged by the object they hold, so an Object property holding a TFont gets a
// font row, and one holding nothing known gets None and thus no row.
TRowKind RowKindOf(TPropTarget instance, const TPropInfo& info) {
  switch (info.Kind) {
    case TPropKind::Integer:
      return TRowKind::Integer;
    case TPropKind::Color:
      return TRowKind::Color;
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
      return TRowKind::Enumeration;
    case TPropKind::String:
      return TRowKind::Text;
    case TPropKind::Reference:
      return TRowKind::Reference;
    case TPropKind::Font:
    case TPropKind::Pen:
    case TPropKind::StringList:
    case TPropKind::Object: {
      const TPropTarget held = GetHeldProp(instance, info);
      if (held.As<TFont>()) return TRowKind::Font;
      if (held.As<TPen>()) return TRowKind::Pen;
      if (held.As<TStrings>()) return TRowKind::StringList;
      return TRowKind::None;
    }
    default:
      return TRowKind::None;
  }
}

// Only characters below 32 at the end are removed, such as the CR LF that ends a string list's
// text; inner line breaks stay.
QString RemoveTrailingControls(QString s) {
  while (!s.isEmpty() && s.back().unicode() < 32) s.chop(1);
  return s;
}

// ColorToRGB comes first so that system colours show the components they stand for rather than
// their code.
QString ColorRowText(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QStringLiteral("R:%1 G:%2 B:%3").arg(GetRValue(rgb)).arg(GetGValue(rgb)).arg(GetBValue(rgb));
}

// With no styles the brackets hold a single space: "Arial, 10, [ ]".
QString FontRowText(const TFont* f) {
  QStringList flags;
  const TFontStyles s = f->Style();
  if (s & fsBold) flags << QStringLiteral("fsBold");
  if (s & fsItalic) flags << QStringLiteral("fsItalic");
  if (s & fsUnderline) flags << QStringLiteral("fsUnderline");
  if (s & fsStrikeOut) flags << QStringLiteral("fsStrikeOut");
  const QString inside = flags.isEmpty() ? QStringLiteral(" ") : flags.join(QLatin1Char(','));
  return QStringLiteral("%1, %2, [%3]").arg(f->Name()).arg(f->Size()).arg(inside);
}

// Falls back from the component name to objectName, and then to the address in upper-case hex
// padded to 8 digits, so unnamed objects still show distinct text. A null reference gives empty
// text, which matches the empty first pick-list entry.
QString ReferenceRowText(const QObject* o) {
  if (!o) return QString();
  const auto* c = qobject_cast<const TComponent*>(o);
  const QString name = c ? c->Name() : o->objectName();
  if (!name.isEmpty()) return name;
  return QStringLiteral("{%1}").arg(
      QString::number(reinterpret_cast<quintptr>(o), 16).toUpper().rightJustified(8, QLatin1Char('0')));
}

QString StringListRowText(const TStrings* s) {
  return RemoveTrailingControls(s->List().join(QStringLiteral("\r\n")));
}

// The names of an enumeration from the lowest to the highest value.
QStringList OrderedEnumNames(const TPropInfo& info) {
  // Kinds other than Enumeration (Booleans) take EnumNames as it stands. The stable sort keeps
  // keys that share a value in declaration order: keys declared C=2, A=0, B=1 come out A, B, C.
  if (info.Kind != TPropKind::Enumeration) return EnumNames(info);
  const QMetaEnum me = info.Prop.enumerator();
  QList<QPair<int, QString>> keys;
  for (int i = 0; i < me.keyCount(); ++i) keys.append({me.value(i), QString::fromLatin1(me.key(i))});
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList out;
  for (const auto& k : keys) out << k.second;
  return out;
}

// The text a row shows for a property; the style it is edited with.
QString RowText(TPropTarget instance, const TPropInfo& info, TRowKind kind) {
  switch (kind) {
    case TRowKind::Integer:
      return QString::number(ReadProp(instance, info).toInt());
    case TRowKind::Color:
      return ColorRowText(ReadProp(instance, info).toInt());
    case TRowKind::Enumeration:
    case TRowKind::Text:
      return GetPropText(instance, info);
    case TRowKind::Reference:
      return ReferenceRowText(GetHeldProp(instance, info).Object());
    case TRowKind::StringList:
      return StringListRowText(GetHeldProp(instance, info).As<TStrings>());
    case TRowKind::Font:
      return FontRowText(GetHeldProp(instance, info).As<TFont>());
    default:
      return QString();
  }
}

// Splits "Pen : Color" into its property and sub-property; a key without the separator
// gives an empty second part. The second part is cut at 255 characters.
void SplitKey(const QString& key, QString* first, QString* second) {
  // "Pen : Color" gives "Pen" and "Color", and "Brush" gives "Brush" and "". Only the first
  // separator splits the key.
  const int at = key.indexOf(kSeparator);
  if (at < 0) {
    *first = key;
    second->clear();
    return;
  }
  *first = key.left(at);
  *second = key.mid(at + kSeparator.size(), 255);
}

}  // namespace

TObjInspectForm::TObjInspectForm(QWidget* owner) : QWidget(owner) {
  // A window of its own above its owner, with only the close box on its border.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // The form deletes itself once closed, so a pointer to it must not be used after close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Object Inspector"));
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(12);
  setFont(f);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  pnlTop->setFixedHeight(36);
  auto* top = new QHBoxLayout(pnlTop);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  eComponentInfo = new QLineEdit(pnlTop);
  eComponentInfo->setObjectName(QStringLiteral("eComponentInfo"));
  eComponentInfo->setReadOnly(true);
  eComponentInfo->setFocusPolicy(Qt::NoFocus);
  btnClose = new QPushButton(QStringLiteral("&Close"), pnlTop);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setFixedSize(60, 30);
  btnClose->setAutoDefault(false);
  auto* infoBox = new QVBoxLayout();
  infoBox->setContentsMargins(0, 5, 0, 5);
  infoBox->addWidget(eComponentInfo);
  top->addLayout(infoBox, 1);
  top->addWidget(btnClose, 0, Qt::AlignVCenter);
  connect(btnClose, &QPushButton::clicked, this, &TObjInspectForm::btnCloseClick);

  vle = new TValueListEditor(this);
  vle->setObjectName(QStringLiteral("vle"));
  vle->verticalHeader()->setMinimumSectionSize(DefaultRowHeight);
  // Qt counts the grid line inside the row, so the pitch is the row height plus the line.
  vle->verticalHeader()->setDefaultSectionSize(DefaultRowHeight + GridLineWidth);
  vle->setColumnWidth(0, 160);
  QPalette pal = vle->palette();
  // Value cells get clBtnFace as their background, like the panels around them.
  pal.setColor(QPalette::Base, ToQColor(clBtnFace));
  vle->setPalette(pal);
  // The lambdas capture this, which is why the destructor clears OnValidate before the rows are
  // removed.
  vle->OnValidate = [this](int row, const QString& key, const QString& value) {
    return vleValidate(row, key, value);
  };
  vle->OnEditButtonClick = [this](int row) { vleEditButtonClick(row); };
  vle->OnKeyPress = [this](int row, QChar ch) { return vleKeyPress(row, ch); };
  vle->OnSetEditText = [this](int row, const QString& text) { vleSetEditText(row, text); };

  pnlBottom = new TControlHost(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  pnlBottom->setFixedHeight(7);

  outer->addWidget(pnlTop);
  outer->addWidget(vle, 1);
  outer->addWidget(pnlBottom);
  resize(310, 612);

  // Each change of focus window goes to FormDeactivate, which may close the form.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &TObjInspectForm::FormDeactivate);
}

TObjInspectForm::~TObjInspectForm() {
  // Rows must not commit while their editors are torn down.
  vle->OnValidate = nullptr;
  vle->ClearRows();
}

int TObjInspectForm::PanelHeight(const QWidget* w) const {
  // A panel with a fixed height may not have been laid out yet.
  return w->minimumHeight() == w->maximumHeight() ? w->minimumHeight() : w->height();
}

bool TObjInspectForm::IsExcluded(const QString& name) const {
  return fExcludList.contains(name, Qt::CaseInsensitive);
}

// The previous object's connections to this form are dropped, so its later destruction no longer
// closes the form. A null object only clears fObj and leaves the rows as they are. Ignored names
// add to the exclusion list, which is never emptied, so names from earlier calls stay hidden.
void TObjInspectForm::AssignObj(TComponent* Obj, const QStringList& IgnoreProperties) {
  if (fObj) disconnect(fObj, nullptr, this, nullptr);
  fObj = Obj;
  if (!Obj) return;
  for (const QString& n : IgnoreProperties)
    if (!IsExcluded(n)) fExcludList.append(n);
  fExcludList.sort(Qt::CaseInsensitive);
  // The rows would speak of an object that is gone.
  connect(Obj, &QObject::destroyed, this, &QWidget::close, Qt::QueuedConnection);
  FillRows();
  // The height fits every row: n rows need n times the row pitch, plus the 36-pixel top panel, the
  // 7-pixel bottom panel and 4 more. The result is capped at MaxClientHeight.
  const int rows =
      vle->RowCount() * (DefaultRowHeight + GridLineWidth) + PanelHeight(pnlTop) + PanelHeight(pnlBottom) + 4;
  resize(width(), std::min(MaxClientHeight, rows));
}

void TObjInspectForm::SetComponentInfo() {
  if (fObj)
    eComponentInfo->setText(QString::fromLatin1(fObj->metaObject()->className()) + kSeparator + fObj->Name());
}

// Clears and rebuilds every row. The sort compares case-folded names with locale rules, and it is
// stable, so names that fold to the same text keep GetPropList's order.
void TObjInspectForm::FillRows() {
  SetComponentInfo();
  vle->ClearRows();
  fPropList.clear();
  for (const TPropInfo& p : GetPropList(fObj.data()))
    if (!IsExcluded(p.Name)) fPropList << p.Name;
  std::stable_sort(fPropList.begin(), fPropList.end(), [](const QString& a, const QString& b) {
    return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded()) < 0;
  });
  for (const QString& name : fPropList) AppendRows(name);
}

// A name that no longer resolves adds no row. A pen adds a row only for each of its three
// sub-properties it actually has.
void TObjInspectForm::AppendRows(const QString& name) {
  TPropInfo info;
  if (!FindPropInfo(fObj.data(), name, &info)) return;
  if (RowKindOf(fObj.data(), info) != TRowKind::Pen) {
    AppendRow(name, fObj.data(), info);
    return;
  }
  const TPropTarget pen = GetHeldProp(fObj.data(), info);
  for (const char* sub : {"Color", "Style", "Width"}) {
    TPropInfo subInfo;
    if (FindPropInfo(pen, QLatin1String(sub), &subInfo))
      AppendRow(name + kSeparator + QLatin1String(sub), pen, subInfo);
  }
}

// Integer and text rows are typed, and string-list rows are typed with the extra flag set. Colour
// and font rows use an ellipsis button, enumeration and reference rows a pick list, and kind None
// adds nothing. The swatch is painted from the raw colour value.
void TObjInspectForm::AppendRow(const QString& key, TPropTarget instance, const TPropInfo& info) {
  const TRowKind kind = RowKindOf(instance, info);
  const QString text = RowText(instance, info, kind);
  switch (kind) {
    case TRowKind::Integer:
    case TRowKind::Text:
      vle->InsertRow(key, text, TEditStyle::esSimple);
      break;
    case TRowKind::StringList:
      vle->InsertRow(key, text, TEditStyle::esSimple, {}, true);
      break;
    case TRowKind::Color: {
      const int row = vle->InsertRow(key, text, TEditStyle::esEllipsis);
      vle->SetSwatch(row, ToQColor(ReadProp(instance, info).toInt()));
      break;
    }
    case TRowKind::Font:
      vle->InsertRow(key, text, TEditStyle::esEllipsis);
      break;
    case TRowKind::Enumeration:
      vle->InsertRow(key, text, TEditStyle::esPickList, OrderedEnumNames(info));
      break;
    case TRowKind::Reference:
      vle->InsertRow(key, text, TEditStyle::esPickList, ReferencePickList(info));
      break;
    default:
      break;
  }
}

// The empty first entry lets a reference be cleared. The candidates are the named components of
// the same owner that are of the declared class, other than the object itself. With no object or
// no declared class, only the empty entry is offered.
QStringList TObjInspectForm::ReferencePickList(const TPropInfo& info) const {
  QStringList out{QString()};
  const QMetaObject* cls = PropObjectClass(info);
  if (!fObj || !cls) return out;
  for (TComponent* c : TComponent::ComponentsOf(fObj->Owner())) {
    if (c == fObj || !c->metaObject()->inherits(cls) || c->Name().isEmpty()) continue;
    // Templates and other controls that are on no surface are not offered.
    if (auto* ctl = qobject_cast<TControl*>(c); ctl && !ctl->Parent()) continue;
    out << c->Name();
  }
  return out;
}

// The first case-insensitive name match decides: if it is of the wrong class the result is null,
// even when a later component would fit.
TComponent* TObjInspectForm::FindReferenceTarget(const TPropInfo& info, const QString& name) const {
  const QMetaObject* cls = PropObjectClass(info);
  if (!fObj || !cls) return nullptr;
  for (TComponent* c : TComponent::ComponentsOf(fObj->Owner()))
    if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
      return c->metaObject()->inherits(cls) ? c : nullptr;
  return nullptr;
}

// A key without the separator names a property of the object. One with the separator names a
// sub-property of the object held by the first part, and it fails when nothing is held.
bool TObjInspectForm::ResolveKey(const QString& key, TPropTarget* instance, TPropInfo* info) const {
  if (!fObj) return false;
  QString first, second;
  SplitKey(key, &first, &second);
  if (second.isEmpty()) {
    *instance = fObj.data();
    return FindPropInfo(fObj.data(), first, info);
  }
  TPropInfo holder;
  if (!FindPropInfo(fObj.data(), first, &holder)) return false;
  const TPropTarget sub = GetHeldProp(fObj.data(), holder);
  if (!sub) return false;
  *instance = sub;
  return FindPropInfo(sub, second, info);
}

// Rows whose key no longer resolves keep their old text.
void TObjInspectForm::RefreshValues() {
  if (!fObj) return;
  // Objects settle their size lazily; the rows show them settled.
  if (auto* o = qobject_cast<TDrawObject*>(fObj.data()); o && o->Parent()) LayOutDrawing(o->Parent());
  SetComponentInfo();
  for (int row = 0; row < vle->RowCount(); ++row) {
    TPropTarget instance;
    TPropInfo info;
    if (!ResolveKey(vle->Key(row), &instance, &info)) continue;
    const TRowKind kind = RowKindOf(instance, info);
    vle->SetValue(row, RowText(instance, info, kind));
    if (kind == TRowKind::Color) vle->SetSwatch(row, ToQColor(ReadProp(instance, info).toInt()));
  }
}

namespace {
// Brackets one change the window writes to its object.
class TEditScope {
 public:
  // Calls OnBeginEdit with the object before the change, and OnEndEdit from the destructor on
  // every exit, early returns and caught exceptions included.
  explicit TEditScope(TObjInspectForm* f) : fForm(f) {
    if (fForm->OnBeginEdit) fForm->OnBeginEdit(fForm->Obj());
  }
  ~TEditScope() {
    if (fForm->OnEndEdit) fForm->OnEndEdit();
  }
  TEditScope(const TEditScope&) = delete;
  TEditScope& operator=(const TEditScope&) = delete;

 private:
  TObjInspectForm* fForm;
};
}  // namespace

// Returning false makes the grid refuse the value, and true follows a successful write and
// refresh.
bool TObjInspectForm::vleValidate(int row, const QString& key, const QString& value) {
  const QString text = RemoveTrailingControls(value);
  TPropTarget instance;
  TPropInfo info;
  if (!ResolveKey(key, &instance, &info)) return false;
  const TEditScope edit(this);
  try {
    switch (RowKindOf(instance, info)) {
      case TRowKind::Integer:
      case TRowKind::Color: {
        int n;
        // Colour rows take a plain integer here, not the "R: G: B:" text they show; text that does
        // not parse is refused.
        if (!ParseIntText(text, &n)) return false;
        if (!WriteProp(instance, info, n)) return false;
        break;
      }
      case TRowKind::Enumeration:
        // An empty pick is refused rather than written.
        if (text.isEmpty()) return false;
        SetPropText(instance, info, text);
        break;
      case TRowKind::Text:
        SetPropText(instance, info, text);
        break;
      case TRowKind::Reference: {
        // An empty pick clears the reference and blanks the row directly, returning without a full
        // refresh.
        if (text.isEmpty()) {
          if (!instance.Object()) return false;
          SetObjectProp(instance.Object(), info, nullptr);
          vle->SetValue(row, QString());
          return true;
        }
        TComponent* target = FindReferenceTarget(info, text);
        if (!target || !instance.Object()) return false;
        SetObjectProp(instance.Object(), info, target);
        break;
      }
      case TRowKind::StringList:
        GetHeldProp(instance, info).As<TStrings>()->SetText(text);
        break;
      default:
        return false;
    }
  } catch (const std::exception&) {
    // A setter that refuses the value: the row goes back to what it showed.
    return false;
  }
  RefreshValues();
  return true;
}

void TObjInspectForm::vleEditButtonClick(int row) {
  TPropTarget instance;
  TPropInfo info;
  if (!ResolveKey(vle->Key(row), &instance, &info)) return;
  // While the count is above zero, FormDeactivate does not close the form because a dialog has
  // taken activation. It is decremented after the catch, so a refused value still balances it.
  ++fDialogDepth;
  const TEditScope edit(this);
  try {
    switch (RowKindOf(instance, info)) {
      case TRowKind::Color:
        ColorDialog1.Color = ReadProp(instance, info).toInt();
        if (ColorDialog1.Execute(this)) WriteProp(instance, info, static_cast<int>(ColorDialog1.Color));
        break;
      case TRowKind::Font: {
        auto* font = GetHeldProp(instance, info).As<TFont>();
        // The dialog edits a copy; the held font changes only when the dialog is confirmed.
        FontDialog1.Font.Assign(font);
        if (FontDialog1.Execute(this)) font->Assign(&FontDialog1.Font);
        break;
      }
      case TRowKind::StringList: {
        auto* strings = GetHeldProp(instance, info).As<TStrings>();
        StringsDialog1.Lines = strings->List();
        if (StringsDialog1.Execute(this)) strings->SetList(StringsDialog1.Lines);
        break;
      }
      default:
        break;
    }
  } catch (const std::exception&) {
    // A refused value leaves the object as it was; the rows are re-read below.
  }
  --fDialogDepth;
  RefreshValues();
}

bool TObjInspectForm::vleKeyPress(int row, QChar key) {
  // Only Enter is handled and reported as consumed. Ellipsis rows are not validated on Enter,
  // since their value comes from a dialog.
  if (key.unicode() != 13) return false;
  if (vle->Style(row) != TEditStyle::esEllipsis) vle->Validate(row, vle->EditText(row));
  return true;
}

void TObjInspectForm::vleSetEditText(int row, const QString& text) {
  // Only pick-list rows commit on change. Text equal to the current value posts nothing, so
  // showing the current value again writes nothing.
  if (vle->Style(row) != TEditStyle::esPickList) return;
  TPropTarget instance;
  TPropInfo info;
  if (!ResolveKey(vle->Key(row), &instance, &info)) return;
  const TRowKind kind = RowKindOf(instance, info);
  QString current;
  if (kind == TRowKind::Reference) {
    const auto* held = qobject_cast<const TComponent*>(GetHeldProp(instance, info).Object());
    current = held ? held->Name() : QString();
  } else {
    current = GetPropText(instance, info);
  }
  // The pick is committed once the grid has finished with the event that made it.
  if (text != current) QCoreApplication::postEvent(this, new QEvent(kDeferredCommitEvent));
}

// Commits whichever row is current when the event arrives, and only if that row still uses a pick
// list.
void TObjInspectForm::DeferredCommit() {
  const int row = vle->CurrentRow();
  if (row < 0 || vle->Style(row) != TEditStyle::esPickList) return;
  vle->Validate(row, vle->EditText(row));
}

bool TObjInspectForm::event(QEvent* e) {
  if (e->type() == kDeferredCommitEvent) {
    DeferredCommit();
    return true;
  }
  return QWidget::event(e);
}

void TObjInspectForm::FormDeactivate(QWindow* nowActive) {
  QWindow* mine = windowHandle();
  // Nothing happens while closing, when activation leaves the program, or before the native window
  // exists.
  if (fClosing || !nowActive || !mine) return;
  // Our own dialogs and pop-ups (a pick list's drop-down) do not take us away.
  for (QWindow* w = nowActive; w; w = w->transientParent())
    if (w == mine) {
      fActive = true;
      return;
    }
  // Pop-ups and tooltips of other windows neither mark the form inactive nor close it.
  if (nowActive->type() == Qt::Popup || nowActive->type() == Qt::ToolTip) return;
  const bool wasActive = fActive;
  fActive = false;
  // Activation that leaves the program (no focus window) does not close the window.
  if (wasActive && fDialogDepth == 0 && isVisible()) close();
}

void TObjInspectForm::btnCloseClick() { close(); }

void TObjInspectForm::closeEvent(QCloseEvent* e) {
  if (fClosing) {
    e->accept();
    return;
  }
  // Setting the flag once means OnClosing runs only on the first close and FormDeactivate stops
  // reacting.
  fClosing = true;
  if (OnClosing) OnClosing(this);
  e->accept();
}
