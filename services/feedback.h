// The feedback form: the user's opinion of the program, with an optional e-mail address,
// posted to the maker's feedback endpoint.
#pragma once
#include <QDialog>
#include <QFrame>
#include <QString>
#include <QUrl>
#include <functional>

#include "https.h"

class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;

// One of the two opinion tiles: a raised panel with a picture and a caption; a click
// anywhere on it (the picture included) selects it.
class TFeedbackTile : public QFrame {
  Q_OBJECT
 public:
  TFeedbackTile(const QString& caption, const QString& image, QWidget* parent);
  QLabel* Image() const { return fImage; }
  QString Caption() const;
  void SetCaption(const QString& caption);
  // Selected: highlight background, highlighted text, lowered bevel; otherwise button face,
  // window text, raised.
  void SetSelected(bool selected);
  bool Selected() const;

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;

 private:
  QLabel* fImage;
  QLabel* fCaption;
};

// What the form needs to know about the program and where the feedback goes.
struct TFeedbackTarget {
  QString ProductName;     // AppProductName: the caption
  QString AppTitle;        // the "appname" field
  QString AppVersion;      // the "version" field
  QUrl Address;            // the endpoint; only an https: address is ever contacted
  QString CACertificates;  // a PEM file trusted besides the system's certificates; may be empty
};

class TFeedbackForm : public QDialog {
  Q_OBJECT
 public:
  explicit TFeedbackForm(const TFeedbackTarget& target, QWidget* parent = nullptr);

  QFrame* Panel3;
  TFeedbackTile *Panel4, *Panel5;
  QLabel *Label1, *Label2, *Label3;
  QPlainTextEdit* Memo1;
  QLineEdit* Edit1;
  QPushButton* BitBtn1;

  void Image1Click();
  void Image2Click();
  void BitBtn1Click();

  // The text sent as "feedback": the chosen opinion lines, each ending in CR, then the
  // memo's text (lines joined by CR LF) trimmed.
  QString FeedbackText() const;
  // The request's fields in the order they are sent.
  TFormFields RequestFields() const;

  // Whether a non-empty, trimmed address has the form the maker's server accepts.
  static bool IsValidEmail(const QString& address);
  // Whether the endpoint's answer says the feedback arrived: exactly "OK" once surrounding
  // blanks, line breaks and control characters are gone.
  static bool IsAcceptedReply(const QString& reply);

  // Seams the tests replace: running a message box and the system's beep.
  std::function<int(QMessageBox*)> ExecuteMessageBox;
  std::function<void()> Beep;

 private:
  void ShowMessage(bool error, const QString& caption, const QString& text);
  TFeedbackTarget fTarget;
};
