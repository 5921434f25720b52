// TValueListEditor: a two-column grid of key and value rows. Each value cell carries
// its own in-place editor, chosen by the row's edit style: a line to type in, a
// read-only text with a button that opens a dialog, or a drop-down pick list.
#pragma once
#include <QColor>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QToolButton;
class QLabel;

enum class TEditStyle { esSimple, esEllipsis, esPickList };

class TValueListEditor : public QTableWidget {
  Q_OBJECT
 public:
  explicit TValueListEditor(QWidget* parent = nullptr);

  int RowCount() const { return static_cast<int>(fRows.size()); }
  // Appends a row and returns its index. A simple row may carry a button that opens a
  // larger editor (editButton).
  int InsertRow(const QString& key, const QString& value, TEditStyle style, const QStringList& pickList = {},
                bool editButton = false);
  // Removes every row.
  void ClearRows();

  QString Key(int row) const;
  // The committed text of the row (what Escape and a failed commit put back).
  QString Value(int row) const;
  // Sets the committed text and shows it in the editor.
  void SetValue(int row, const QString& value);
  // What the row's editor shows now (possibly typed but not yet committed).
  QString EditText(int row) const;
  TEditStyle Style(int row) const;
  QStringList PickList(int row) const;
  // A small colour sample in front of an ellipsis row's text; an invalid colour hides it.
  void SetSwatch(int row, const QColor& color);
  // Puts the committed text back into the editor.
  void RestoreRow(int row);

  // The row whose editor last had the focus, -1 when none.
  int CurrentRow() const { return fCurrentRow; }
  void SetCurrentRow(int row);

  // The widgets of a row, for the window and for tests that drive them with real events.
  QWidget* EditorWidget(int row) const;
  QLineEdit* LineEditor(int row) const;
  QComboBox* ComboEditor(int row) const;
  QToolButton* EditButton(int row) const;
  QLabel* Swatch(int row) const;
  // The row that a key cell or editor widget belongs to, -1 when none.
  int RowOfWidget(const QObject* w) const;

  // Called with the row, its key and the editor's text when a typed change is to be
  // committed; answering false puts the committed text back.
  std::function<bool(int row, const QString& key, const QString& value)> OnValidate;
  std::function<void(int row)> OnEditButtonClick;
  // Called for every character typed into an editor; answering true swallows it.
  std::function<bool(int row, QChar ch)> OnKeyPress;
  // Called when the user picks a new entry of a pick list while its editor has the focus.
  std::function<void(int row, const QString& text)> OnSetEditText;

  // Commits a row now, as leaving it would; returns false when the row was restored.
  bool Validate(int row, const QString& value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TRow {
    QString Key;
    QString Value;
    TEditStyle Style = TEditStyle::esSimple;
    QStringList PickList;
    QWidget* Editor = nullptr;
    QLineEdit* Line = nullptr;
    QComboBox* Combo = nullptr;
    QToolButton* Button = nullptr;
    QLabel* Swatch = nullptr;
  };
  void ShowText(TRow& r, const QString& text);
  QToolButton* MakeButton(int row, QWidget* parent);
  std::vector<TRow> fRows;
  int fCurrentRow = -1;
  bool fSettingText = false;
};
