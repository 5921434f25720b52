// TObjInspectForm: the object inspector window. It lists the published properties of one
// component as name/value rows, read from the toolkit's property table, and writes every
// edit back through the property's setter at once. Several may be open at a time.
#pragma once
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "component.h"
#include "dialogs.h"
#include "props.h"
#include "valuelist.h"

class QLineEdit;
class QPushButton;

class TControlHost;

class TObjInspectForm : public QWidget {
  Q_OBJECT
 public:
  // The window message the inspector posts itself to commit a pick after the grid has
  // finished handling it (the first user message number plus 100).
  static constexpr int WM_DEFERRED_COMMIT = 0x0464;
  static constexpr int DefaultRowHeight = 19;
  static constexpr int GridLineWidth = 1;
  static constexpr int MaxClientHeight = 540;

  // The owner (usually the editor window) frees the window with itself; closing the
  // window frees it earlier.
  explicit TObjInspectForm(QWidget* owner = nullptr);
  ~TObjInspectForm() override;

  // Inspects Obj, hiding the properties named in IgnoreProperties (case ignored). The
  // ignore list only grows: one window serves one object. A null Obj lists nothing.
  // Sets the window's client height to fit the rows, at most 540 pixels.
  void AssignObj(TComponent* Obj, const QStringList& IgnoreProperties);
  TComponent* Obj() const { return fObj; }
  // Re-reads every row from the object.
  void RefreshValues();

  // Called with the window when it closes, before it is destroyed.
  std::function<void(TObjInspectForm*)> OnClosing;
  // Called around every change the window writes to its object (a committed row, a colour,
  // a font or a text chosen in a dialog), so the editor can record it as one step.
  std::function<void(TComponent*)> OnBeginEdit;
  std::function<void()> OnEndEdit;

  QWidget* pnlTop = nullptr;
  QLineEdit* eComponentInfo = nullptr;
  QPushButton* btnClose = nullptr;
  TValueListEditor* vle = nullptr;
  // The caller may enlarge it (setFixedHeight) and show a template object on it.
  TControlHost* pnlBottom = nullptr;
  TColorDialog ColorDialog1;
  TFontDialog FontDialog1;
  TStringsDialog StringsDialog1;

  // The names of the listed properties, sorted without regard to case.
  const QStringList& PropList() const { return fPropList; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void FormDeactivate(QWindow* nowActive);
  void btnCloseClick();
  void vleEditButtonClick(int row);
  bool vleKeyPress(int row, QChar key);
  void vleSetEditText(int row, const QString& text);
  bool vleValidate(int row, const QString& key, const QString& value);
  void DeferredCommit();

  void FillRows();
  void SetComponentInfo();
  void AppendRows(const QString& name);
  void AppendRow(const QString& key, TPropTarget instance, const TPropInfo& info);
  // Resolves a row key ("Name" or "Pen : Color") to the object and property it shows.
  bool ResolveKey(const QString& key, TPropTarget* instance, TPropInfo* info) const;
  QStringList ReferencePickList(const TPropInfo& info) const;
  TComponent* FindReferenceTarget(const TPropInfo& info, const QString& name) const;
  bool IsExcluded(const QString& name) const;
  int PanelHeight(const QWidget* w) const;

  QPointer<TComponent> fObj;
  QStringList fPropList;
  QStringList fExcludList;
  // While one of the window's own dialogs is up, losing activation to it is not leaving.
  int fDialogDepth = 0;
  bool fClosing = false;
  // Whether this window (or one of its dialogs) holds the activation.
  bool fActive = false;
};
