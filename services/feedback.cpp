/*
 * Shows two opinion tiles that act as an exclusive pair, a memo capped at a fixed length and an
 * optional e-mail box, and posts them to the target's address when Send is pressed. A tile's
 * selection is kept only in its palette, and FeedbackText reads it back from there. The
 * constructor builds every widget with English text and then translates it in one pass at the end,
 * so Translate always receives the English source strings. Send checks the input, builds the
 * fields, waits on PostFormAndWait and reports the outcome through ExecuteMessageBox, which can be
 * replaced after construction, as can Beep.
 */
#include "feedback.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include "service_images.h"
#include "translation.h"

namespace {

constexpr int kClientWidth = 525;
constexpr int kClientHeight = 326;
// Enforced by the memo's textChanged handler, since a QPlainTextEdit has no maximum length.
constexpr int kMaxFeedbackLength = 10000;
constexpr int kMaxEmailLength = 100;

// Blanks, line breaks and every other control character count as nothing at either end.
QString TrimControl(const QString& s) {
  // Every code unit at or below space counts as blank, e.g. " \tabc\r\n" gives "abc"; an all-blank
  // string ends with first == last and gives an empty string.
  qsizetype first = 0, last = s.size();
  while (first < last && s[first].unicode() <= u' ') ++first;
  while (last > first && s[last - 1].unicode() <= u' ') --last;
  return s.mid(first, last - first);
}

// The Windows message box breaks a line at a lone CR; Qt's needs LF.
const QString kParagraphBreak = QStringLiteral("\n\n");

// Both the initial tile captions and the text sent, so the server always receives the English
// opinion whatever language is shown.
const QString kLike = QStringLiteral("I like it!");
const QString kDislike = QStringLiteral("I dislike it!");

// The English opinion, and the caption in parentheses when a translation shows another.
QString OpinionLine(const QString& english, const TFeedbackTile* tile) {
  const QString caption = tile->Caption();
  return caption == english ? english : english + QStringLiteral(" (") + caption + u')';
}

}  // namespace

TFeedbackTile::TFeedbackTile(const QString& caption, const QString& image, QWidget* parent) : QFrame(parent) {
  setCursor(Qt::PointingHandCursor);
  setAutoFillBackground(true);
  setFrameShape(QFrame::Panel);
  setLineWidth(1);
  fImage = new QLabel(this);
  fImage->setFixedSize(32, 32);
  fImage->setScaledContents(true);
  fImage->setPixmap(ServiceImage(image, QSize(32, 32), devicePixelRatioF()));
  fCaption = new QLabel(caption, this);
  fCaption->setFont(TahomaFont(16));
  fCaption->setAlignment(Qt::AlignCenter);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->addWidget(fImage, 0, Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(fCaption, 1);
  // Puts the palette into the unselected state that Selected() compares against.
  SetSelected(false);
}

QString TFeedbackTile::Caption() const { return fCaption->text(); }
void TFeedbackTile::SetCaption(const QString& caption) { fCaption->setText(caption); }

void TFeedbackTile::SetSelected(bool selected) {
  QPalette pal = palette();
  const QPalette& app = QApplication::palette();
  // Colours come from the application palette, the same source Selected() compares with, rather
  // than from the tile's own palette.
  pal.setColor(QPalette::Window, app.color(selected ? QPalette::Highlight : QPalette::Button));
  pal.setColor(QPalette::WindowText, app.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
  setPalette(pal);
  setFrameShadow(selected ? QFrame::Sunken : QFrame::Raised);
}

bool TFeedbackTile::Selected() const {
  // There is no separate flag, so selection is true exactly when the background equals the
  // application's Highlight colour.
  return palette().color(QPalette::Window) == QApplication::palette().color(QPalette::Highlight);
}

void TFeedbackTile::mousePressEvent(QMouseEvent* e) {
  // Reacts on press, not release; the base handler still runs so the event is processed as usual.
  if (e->button() == Qt::LeftButton) emit Clicked();
  QFrame::mousePressEvent(e);
}

TFeedbackForm::TFeedbackForm(const TFeedbackTarget& target, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      fTarget(target) {
  setObjectName(QStringLiteral("FeedbackForm"));
  // close() deletes the form, so a caller must not use its pointer once a send has succeeded.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(TahomaFont(11));
  setFixedSize(kClientWidth, kClientHeight);
  ExecuteMessageBox = [](QMessageBox* box) { return box->exec(); };
  Beep = [] { QApplication::beep(); };

  Panel3 = new QFrame(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setFixedHeight(46);
  Panel4 = new TFeedbackTile(kLike, QStringLiteral("like"), Panel3);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  Panel4->Image()->setObjectName(QStringLiteral("Image1"));
  Panel5 = new TFeedbackTile(kDislike, QStringLiteral("dislike"), Panel3);
  Panel5->setObjectName(QStringLiteral("Panel5"));
  Panel5->Image()->setObjectName(QStringLiteral("Image2"));
  // Panel4 takes the rest through its stretch factor: 525 − 256 = 269 pixels of the fixed client
  // width.
  Panel5->setFixedWidth(256);
  auto* tiles = new QHBoxLayout(Panel3);
  tiles->setContentsMargins(0, 0, 0, 0);
  tiles->setSpacing(0);
  tiles->addWidget(Panel4, 1);
  tiles->addWidget(Panel5);

  Label1 = new QLabel(QStringLiteral("We would really appreciate your feedback."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(TahomaFont(16));
  Label2 = new QLabel(QStringLiteral("What did you like or dislike?"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setFont(TahomaFont(13, true));

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFont(TahomaFont(13));
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setTabChangesFocus(true);
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    // A multi-line edit has no length limit of its own; text typed or pasted beyond it is cut.
    const QString text = Memo1->toPlainText();
    // setPlainText below fires textChanged again, but the text is then within the limit and this
    // returns at once.
    if (text.size() <= kMaxFeedbackLength) return;
    QTextCursor cursor = Memo1->textCursor();
    // The position is saved first because setPlainText moves the cursor; pasting 20 characters at
    // 9,990 leaves 10,010 characters, and both the text and the cursor end at 10,000.
    const int position = std::min(cursor.position(), kMaxFeedbackLength);
    Memo1->setPlainText(text.left(kMaxFeedbackLength));
    cursor = Memo1->textCursor();
    cursor.setPosition(position);
    Memo1->setTextCursor(cursor);
  });

  auto* Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(30);
  Label3 = new QLabel(QStringLiteral("Include my e-mail:"), Panel1);
  Label3->setObjectName(QStringLiteral("Label3"));
  Edit1 = new QLineEdit(Panel1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMaxLength(kMaxEmailLength);
  auto* emailRow = new QHBoxLayout(Panel1);
  emailRow->setContentsMargins(4, 3, 4, 3);
  emailRow->addWidget(Label3);
  emailRow->addWidget(Edit1, 1);

  auto* Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFixedHeight(40);
  BitBtn1 = new QPushButton(QStringLiteral("Send"), Panel2);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setFixedSize(180, 34);
  BitBtn1->setFont(TahomaFont(13, true));
  BitBtn1->setIcon(QIcon(ServiceImage(QStringLiteral("feedback"), QSize(24, 24), devicePixelRatioF())));
  BitBtn1->setIconSize(QSize(24, 24));
  // Enter in the e-mail box must not send half-written feedback.
  BitBtn1->setAutoDefault(false);
  auto* buttonRow = new QHBoxLayout(Panel2);
  buttonRow->setContentsMargins(3, 3, 3, 3);
  buttonRow->addStretch(1);
  buttonRow->addWidget(BitBtn1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(Panel3);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(6, 2, 6, 0);
  texts->addWidget(Label1);
  texts->addWidget(Label2);
  texts->addWidget(Memo1, 1);
  column->addLayout(texts, 1);
  column->addWidget(Panel1);
  column->addWidget(Panel2);

  connect(Panel4, &TFeedbackTile::Clicked, this, &TFeedbackForm::Image1Click);
  connect(Panel5, &TFeedbackTile::Clicked, this, &TFeedbackForm::Image2Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TFeedbackForm::BitBtn1Click);

  // FormCreate: every visible text in the user's language.
  setWindowTitle(fTarget.ProductName + u' ' + Translate(QStringLiteral("feedback")));
  // Each label is translated from its current English text, so this pass must run once and after
  // the texts are set.
  for (QLabel* label : {Label1, Label2, Label3}) label->setText(Translate(label->text()));
  BitBtn1->setText(Translate(BitBtn1->text()));
  Panel4->SetCaption(Translate(kLike));
  Panel5->SetCaption(Translate(kDislike));

  // Subtracting the form's rect centre from the screen's available centre puts the form in the
  // middle of the work area.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TFeedbackForm::Image1Click() {
  // Selecting one tile clears the other; clicking an already selected tile leaves it selected, so
  // once chosen the pair can't return to none.
  if (!Panel4->Selected()) Panel4->SetSelected(true);
  if (Panel5->Selected()) Panel5->SetSelected(false);
}

void TFeedbackForm::Image2Click() {
  if (!Panel5->Selected()) Panel5->SetSelected(true);
  if (Panel4->Selected()) Panel4->SetSelected(false);
}

QString TFeedbackForm::FeedbackText() const {
  QString text;
  if (Panel4->Selected()) text += OpinionLine(kLike, Panel4) + u'\r';
  if (Panel5->Selected()) text += OpinionLine(kDislike, Panel5) + u'\r';
  return text + TrimControl(Memo1->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
}

TFormFields TFeedbackForm::RequestFields() const {
  TFormFields fields{{QStringLiteral("cmd"), QStringLiteral("feedback")},
                     {QStringLiteral("appname"), fTarget.AppTitle},
                     {QStringLiteral("version"), fTarget.AppVersion},
                     {QStringLiteral("feedback"), FeedbackText()}};
  const QString email = Edit1->text().trimmed();
  // The e-mail field is added last and only when the box holds something after trimming.
  if (!email.isEmpty()) fields.append({QStringLiteral("email"), email});
  return fields;
}

bool TFeedbackForm::IsValidEmail(const QString& address) {
  static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
      QStringLiteral("[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9.-]*[a-zA-Z0-9]+")));
  return pattern.match(address).hasMatch();
}

// Case-sensitive: " OK\r\n" is accepted, "ok" is not.
bool TFeedbackForm::IsAcceptedReply(const QString& reply) { return TrimControl(reply) == u"OK"; }

void TFeedbackForm::ShowMessage(bool error, const QString& caption, const QString& text) {
  QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, caption, text, QMessageBox::Ok,
                  this);
  ExecuteMessageBox(&box);
}

void TFeedbackForm::BitBtn1Click() {
  // A memo of only blanks sends nothing; the memo takes focus and the system beeps.
  if (TrimControl(Memo1->toPlainText()).isEmpty()) {
    Memo1->setFocus();
    Beep();
    return;
  }
  const QString email = Edit1->text().trimmed();
  // The e-mail is optional, and only a non-empty one must match the pattern.
  if (!email.isEmpty() && !IsValidEmail(email)) {
    Edit1->setFocus();
    ShowMessage(true, Translate(QStringLiteral("Failure")),
                Translate(QStringLiteral("Invalid e-mail address!")));
    return;
  }
  const TFormFields fields = RequestFields();
  // The wait cursor is restored after the call even when it throws, because the catch turns any
  // exception into an empty reply.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::optional<QByteArray> reply;
  try {
    reply = PostFormAndWait(fTarget.Address, fields, fTarget.CACertificates);
  } catch (...) {
    reply.reset();
  }
  QApplication::restoreOverrideCursor();
  if (reply && IsAcceptedReply(QString::fromUtf8(*reply))) {
    ShowMessage(false, Translate(QStringLiteral("Success")),
                Translate(QStringLiteral("Your feedback is received.")) + kParagraphBreak +
                    Translate(QStringLiteral("Thank you!")));
    // Last statement of the method, so no member is used after the form is closed and deleted.
    close();
  } else {
    // The form stays open with its text intact so the user can send again.
    ShowMessage(true, Translate(QStringLiteral("Failure")),
                Translate(QStringLiteral("Something went wrong. Your feedback could not be delivered.")) +
                    kParagraphBreak + Translate(QStringLiteral("Please try again later.")));
  }
}
