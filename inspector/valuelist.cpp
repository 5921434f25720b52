/*
 * Keeps one TRow per table row in fRows, in the same order as the table, holding the committed
 * text and pointers to that row's editor widgets. InsertRow builds the editor for the row's style
 * and installs the grid as event filter on its line or combo. eventFilter then turns presses,
 * focus, keys, wheel turns and focus loss into current-row changes, commits through Validate, and
 * calls to the On... handlers. While ShowText writes into an editor it sets fSettingText, so the
 * signals and focus events this causes are not taken for user edits.
 */
#include "valuelist.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TValueListEditor::TValueListEditor(QWidget* parent) : QTableWidget(0, 2, parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setMinimumSectionSize(20);
  // Rows are set to a fixed pitch by the window; the grid never resizes them itself.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setColumnWidth(0, 160);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setTabKeyNavigation(false);
  // The value cell holds a container for button rows, so the click focuses the combo or line
  // inside it; that focus-in makes the row current through the event filter.
  connect(this, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (QWidget* w = EditorWidget(row)) {
      QWidget* target =
          fRows[row].Combo ? static_cast<QWidget*>(fRows[row].Combo) : static_cast<QWidget*>(fRows[row].Line);
      (target ? target : w)->setFocus(Qt::MouseFocusReason);
    }
  });
}

// The button takes no focus, so clicking it leaves focus on the row's line and no focus-loss
// commit happens. The row index is captured when the row is made and is made current before the
// handler runs.
QToolButton* TValueListEditor::MakeButton(int row, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(QStringLiteral("..."));
  b->setFocusPolicy(Qt::NoFocus);
  b->setFixedWidth(18);
  b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  connect(b, &QToolButton::clicked, this, [this, row] {
    SetCurrentRow(row);
    if (OnEditButtonClick) OnEditButtonClick(row);
  });
  return b;
}

int TValueListEditor::InsertRow(const QString& key, const QString& value, TEditStyle style,
                                const QStringList& pickList, bool editButton) {
  // The new row's index is the old count: with 3 rows it becomes row 3. The lambdas below keep
  // this index.
  const int row = RowCount();
  insertRow(row);
  auto* keyItem = new QTableWidgetItem(key);
  keyItem->setFlags(Qt::ItemIsEnabled);
  setItem(row, 0, keyItem);

  TRow r;
  r.Key = key;
  r.Value = value;
  r.Style = style;
  r.PickList = pickList;
  if (style == TEditStyle::esPickList) {
    r.Combo = new QComboBox();
    r.Combo->addItems(pickList);
    r.Combo->setFrame(false);
    r.Combo->setFocusPolicy(Qt::StrongFocus);
    r.Combo->installEventFilter(this);
    // activated() comes only from the user, never from the text being set here.
    connect(r.Combo, &QComboBox::activated, this, [this, row](int index) {
      if (fSettingText || row >= RowCount()) return;
      if (OnSetEditText) OnSetEditText(row, fRows[row].Combo->itemText(index));
    });
    r.Editor = r.Combo;
  } else {
    r.Line = new QLineEdit();
    r.Line->setFrame(false);
    r.Line->installEventFilter(this);
    // An ellipsis row's line is read-only, so its text changes only through SetValue. Its swatch
    // stays hidden until SetSwatch gets a valid colour.
    if (style == TEditStyle::esEllipsis || editButton) {
      auto* box = new QWidget();
      auto* lay = new QHBoxLayout(box);
      lay->setContentsMargins(style == TEditStyle::esEllipsis ? 2 : 0, 0, 0, 0);
      lay->setSpacing(3);
      if (style == TEditStyle::esEllipsis) {
        r.Swatch = new QLabel(box);
        r.Swatch->setFixedSize(14, 11);
        r.Swatch->hide();
        r.Line->setReadOnly(true);
        lay->addWidget(r.Swatch);
      }
      r.Line->setParent(box);
      r.Button = MakeButton(row, box);
      lay->addWidget(r.Line, 1);
      lay->addWidget(r.Button);
      r.Editor = box;
    } else {
      r.Editor = r.Line;
    }
  }
  // ShowText works on the stored copy via back(), since push_back may have moved the vector's
  // elements.
  fRows.push_back(r);
  ShowText(fRows.back(), value);
  setCellWidget(row, 1, fRows.back().Editor);
  return row;
}

void TValueListEditor::ClearRows() {
  fCurrentRow = -1;
  // Editors about to go must not commit on the focus loss their removal causes.
  fSettingText = true;
  for (TRow& r : fRows) {
    if (r.Line) r.Line->removeEventFilter(this);
    if (r.Combo) r.Combo->removeEventFilter(this);
  }
  fRows.clear();
  setRowCount(0);
  fSettingText = false;
}

QString TValueListEditor::Key(int row) const {
  return row >= 0 && row < RowCount() ? fRows[row].Key : QString();
}
QString TValueListEditor::Value(int row) const {
  return row >= 0 && row < RowCount() ? fRows[row].Value : QString();
}
TEditStyle TValueListEditor::Style(int row) const {
  return row >= 0 && row < RowCount() ? fRows[row].Style : TEditStyle::esSimple;
}
QStringList TValueListEditor::PickList(int row) const {
  return row >= 0 && row < RowCount() ? fRows[row].PickList : QStringList();
}
QWidget* TValueListEditor::EditorWidget(int row) const {
  return row >= 0 && row < RowCount() ? fRows[row].Editor : nullptr;
}
QLineEdit* TValueListEditor::LineEditor(int row) const {
  return row >= 0 && row < RowCount() ? fRows[row].Line : nullptr;
}
QComboBox* TValueListEditor::ComboEditor(int row) const {
  return row >= 0 && row < RowCount() ? fRows[row].Combo : nullptr;
}
QToolButton* TValueListEditor::EditButton(int row) const {
  return row >= 0 && row < RowCount() ? fRows[row].Button : nullptr;
}
QLabel* TValueListEditor::Swatch(int row) const {
  return row >= 0 && row < RowCount() ? fRows[row].Swatch : nullptr;
}

int TValueListEditor::RowOfWidget(const QObject* w) const {
  for (int i = 0; i < RowCount(); ++i) {
    const TRow& r = fRows[i];
    if (w == r.Editor || w == r.Line || w == r.Combo || w == r.Button) return i;
  }
  return -1;
}

void TValueListEditor::ShowText(TRow& r, const QString& text) {
  fSettingText = true;
  if (r.Line) {
    r.Line->setText(text);
    r.Line->setCursorPosition(0);
  } else if (r.Combo) {
    // The match is exact and case-sensitive. An index of -1 leaves the combo with no current
    // entry.
    const int idx = r.PickList.indexOf(text);
    r.Combo->setCurrentIndex(idx);
    // A value outside the list (an unnamed component) is shown without becoming a choice.
    r.Combo->setPlaceholderText(idx < 0 ? text : QString());
  }
  fSettingText = false;
}

void TValueListEditor::SetValue(int row, const QString& value) {
  if (row < 0 || row >= RowCount()) return;
  fRows[row].Value = value;
  ShowText(fRows[row], value);
}

QString TValueListEditor::EditText(int row) const {
  if (row < 0 || row >= RowCount()) return QString();
  const TRow& r = fRows[row];
  if (r.Line) return r.Line->text();
  // With no current entry, the combo shows only the placeholder, so the committed Value is
  // reported instead of an empty text.
  if (r.Combo) return r.Combo->currentIndex() < 0 ? r.Value : r.Combo->currentText();
  return r.Value;
}

void TValueListEditor::SetSwatch(int row, const QColor& color) {
  if (row < 0 || row >= RowCount() || !fRows[row].Swatch) return;
  QLabel* s = fRows[row].Swatch;
  if (!color.isValid()) {
    s->hide();
    return;
  }
  s->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #404040;").arg(color.name()));
  s->show();
}

void TValueListEditor::RestoreRow(int row) {
  if (row >= 0 && row < RowCount()) ShowText(fRows[row], fRows[row].Value);
}

void TValueListEditor::SetCurrentRow(int row) {
  // -1 is accepted to mean no current row; any other out-of-range row is ignored and the current
  // row stays as it was.
  if (row < -1 || row >= RowCount()) return;
  fCurrentRow = row;
  if (row >= 0) scrollToItem(item(row, 0));
}

bool TValueListEditor::Validate(int row, const QString& value) {
  // An out-of-range row returns false without calling OnValidate.
  if (row < 0 || row >= RowCount()) return false;
  bool ok = true;
  if (OnValidate) ok = OnValidate(row, fRows[row].Key, value);
  // The handler may have rebuilt or re-read the rows.
  if (row >= RowCount()) return ok;
  // On success the modified flag is cleared, so the next focus loss does not commit the same text
  // a second time.
  if (!ok)
    RestoreRow(row);
  else if (fRows[row].Line)
    fRows[row].Line->setModified(false);
  return ok;
}

bool TValueListEditor::eventFilter(QObject* watched, QEvent* event) {
  // Events for widgets that belong to no row go to the base class unchanged.
  const int row = RowOfWidget(watched);
  if (row < 0) return QTableWidget::eventFilter(watched, event);
  switch (event->type()) {
    // The row the user presses or types in is the current one, focus or not.
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
      SetCurrentRow(row);
      break;
    // The commit needs a typed-in, editable and modified line. Combo rows commit through activated
    // and ellipsis rows through their dialog, so neither commits here.
    case QEvent::FocusOut: {
      auto* fe = static_cast<QFocusEvent*>(event);
      QLineEdit* line = fRows[row].Line;
      // Leaving a typed-in row commits it; a context menu or a popup is not leaving.
      if (!fSettingText && fe->reason() != Qt::PopupFocusReason && line && !line->isReadOnly() &&
          line->isModified())
        Validate(row, line->text());
      break;
    }
    case QEvent::Wheel:
      // Turning the wheel over the grid scrolls it; it must not flip through a pick list
      // the pointer happens to pass and change the property.
      if (watched == fRows[row].Combo) {
        // The wheel event is sent to the grid's viewport instead, and true stops the combo from
        // seeing it.
        QCoreApplication::sendEvent(viewport(), event);
        return true;
      }
      break;
    case QEvent::KeyPress: {
      auto* ke = static_cast<QKeyEvent*>(event);
      SetCurrentRow(row);
      // Escape puts the committed text back and clears the modified flag, so the focus loss that
      // follows commits nothing. The key is swallowed.
      if (ke->key() == Qt::Key_Escape) {
        RestoreRow(row);
        if (fRows[row].Line) fRows[row].Line->setModified(false);
        return true;
      }
      QChar ch;
      // Return and Enter reach OnKeyPress as character 13. Other keys pass only the first
      // character of their text. Keys without text, such as arrows, call no handler.
      if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
        ch = QChar(13);
      else if (!ke->text().isEmpty())
        ch = ke->text().at(0);
      if (!ch.isNull() && OnKeyPress && OnKeyPress(row, ch)) return true;
      // Enter never reaches the window: it would press its default button.
      if (ch == QChar(13)) return true;
      break;
    }
    default:
      break;
  }
  return QTableWidget::eventFilter(watched, event);
}
