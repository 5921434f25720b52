// The feedback form driven through its window, posting to a real HTTPS server on this
// machine.
#include "feedback.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "local_https_server.h"
#include "translation.h"

namespace {

// One message box the form tried to show. The form's ExecuteMessageBox hook records it here
// instead of running it, so a test can check its icon, caption and text.
struct TShownMessage {
  QMessageBox::Icon Icon;
  QString Caption, Text;
};

// Fixture shared by the form tests. Open builds and shows a form, and Type and Send drive it. The
// messages and beeps fields collect what the form's hooks recorded, and TearDown puts the
// translation back and deletes any form a test left open.
class Feedback : public ::testing::Test {
 protected:
  // A form aimed at `server`, trusting the test's certificate, its message boxes and beeps
  // recorded instead of shown.
  QPointer<TFeedbackForm> Open(const TLocalHttpsServer& server) {
    // The path given here is the one the server is later expected to report as the request's Path.
    return Open(server.Url("/php/feedback.php"));
  }
  QPointer<TFeedbackForm> Open(const QUrl& address) {
    // The form is handed the trusted test certificate's file. A server using the untrusted
    // certificate therefore fails the form's check, and no request reaches it.
    auto* form = new TFeedbackForm({"Vellumo", "QUORVANE - Vellumo", "1.1", address,
                                    TTestCertificates::Get().Trusted().CertificateFile});
    form->ExecuteMessageBox = [this](QMessageBox* box) {
      messages.push_back({box->icon(), box->windowTitle(), box->text()});
      // Answering Ok stands in for the user dismissing the box, so the form carries on as it would
      // after a real click.
      return int(QMessageBox::Ok);
    };
    form->Beep = [this] { ++beeps; };
    form->show();
    // EXPECT rather than ASSERT, because googletest's ASSERT macros only work in functions that
    // return void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return form;
  }
  // Types the text key by key; a line break is the Return key.
  void Type(QWidget* w, const QString& text) {
    w->setFocus();
    for (QChar c : text) {
      // A real Return keypress, not an inserted character, so the line break comes from the
      // widget's own key handling.
      if (c == u'\n')
        QTest::keyClick(w, Qt::Key_Return);
      else
        QTest::keyClicks(w, QString(c));
    }
  }
  void Send(TFeedbackForm* form) { QTest::mouseClick(form->BitBtn1, Qt::LeftButton); }
  void TearDown() override {
    // Runs after every test, so a catalogue one test loaded cannot change the texts the next test
    // expects.
    LoadTranslationFrom(QString(), QString(), 0);
    // Only widgets still alive are listed, so a form that already closed itself is not deleted a
    // second time.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TFeedbackForm*>(w)) delete w;
  }

  std::vector<TShownMessage> messages;
  int beeps = 0;
};

const QString kFailureText =
    "Something went wrong. Your feedback could not be delivered.\n\nPlease try again later.";

}  // namespace

TEST_F(Feedback, PostsTheFieldsInOrderAndClosesOnOK) {
  TLocalHttpsServer server;
  QPointer<TFeedbackForm> form = Open(server);
  QTest::mouseClick(form->Panel4->Image(), Qt::LeftButton);  // the picture selects its tile too
  // Lines end in CR LF on the wire; blanks and line breaks around the text are dropped.
  Type(form->Memo1, "\n  Great tool.\nThe connectors & arrows = nice  \n\n");
  Type(form->Edit1, "  first.last+tag@mail-host.example.org ");
  Send(form);

  // Exactly one request shows that one click posted once.
  ASSERT_EQ(server.Requests().size(), 1u);
  const TReceivedRequest& r = server.Requests()[0];
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Path, "/php/feedback.php");
  EXPECT_EQ(r.Header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.Header("connection").toLower(), "close");
  // Traced through the typed memo: the tile caption, then CR, then the text trimmed of its leading
  // "\n  " and trailing "  \n\n". The inner line break travels as CR LF. The "&" and "=" survive
  // because FormFields decodes the body.
  const QList<QPair<QString, QString>> expected{
      {"cmd", "feedback"},
      {"appname", "QUORVANE - Vellumo"},
      {"version", "1.1"},
      {"feedback", "I like it!\rGreat tool.\r\nThe connectors & arrows = nice"},
      {"email", "first.last+tag@mail-host.example.org"}};
  EXPECT_EQ(r.FormFields(), expected) << r.Body.toStdString();

  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Icon, QMessageBox::Information);
  EXPECT_EQ(messages[0].Caption, "Success");
  EXPECT_EQ(messages[0].Text, "Your feedback is received.\n\nThank you!");
  // On success the form deletes itself, which turns the guarded pointer null.
  QTRY_VERIFY(form.isNull());
}

TEST_F(Feedback, WithoutAddressOrTileOnlyTheTextIsSent) {
  TLocalHttpsServer server;
  QPointer<TFeedbackForm> form = Open(server);
  Type(form->Memo1, "Dislike the colours");
  // Selecting one tile deselects the other; clicking a selected one again keeps it.
  QTest::mouseClick(form->Panel4, Qt::LeftButton);
  QTest::mouseClick(form->Panel5, Qt::LeftButton);
  QTest::mouseClick(form->Panel5, Qt::LeftButton);
  EXPECT_FALSE(form->Panel4->Selected());
  EXPECT_TRUE(form->Panel5->Selected());
  // A selected tile takes the palette's highlight colour; the deselected one falls back to the
  // button colour.
  EXPECT_EQ(form->Panel5->palette().color(QPalette::Window),
            QApplication::palette().color(QPalette::Highlight));
  EXPECT_EQ(form->Panel4->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
  Send(form);
  ASSERT_EQ(server.Requests().size(), 1u);
  const QList<QPair<QString, QString>> fields = server.Requests()[0].FormFields();
  // Fields are cmd, appname, version and feedback; an empty address leaves out the email field
  // entirely.
  ASSERT_EQ(fields.size(), 4);  // no "email" field at all
  EXPECT_EQ(fields[3], (QPair<QString, QString>("feedback", "I dislike it!\rDislike the colours")));
}

TEST_F(Feedback, TranslatedTileNamesItsCaptionBesideTheEnglishPhrase) {
  QTemporaryDir dir;
  QFile catalogue(dir.filePath("German.lang.txt"));
  ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
  // Each catalogue line has the form {English}translation.
  catalogue.write(
      "{I like it!}Gef\xC3\xA4llt mir!\n{Send}Senden\n{feedback}R\xC3\xBC"
      "ckmeldung\n");
  catalogue.close();
  LoadTranslationFrom(dir.path(), "German.lang.txt", 1031);
  TLocalHttpsServer server;
  QPointer<TFeedbackForm> form = Open(server);
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Vellumo R\xC3\xBC"
                                                   "ckmeldung"));
  EXPECT_EQ(form->BitBtn1->text(), "Senden");
  QTest::mouseClick(form->Panel4, Qt::LeftButton);
  Type(form->Memo1, "Gut");
  // The tile caption is sent in English with its translation in brackets after it, followed by CR
  // and the typed text.
  EXPECT_EQ(form->FeedbackText(), QString::fromUtf8("I like it! (Gef\xC3\xA4llt mir!)\rGut"));
}

TEST_F(Feedback, OnlyExactlyOKFromASuccessfulReplyCounts) {
  struct TCase {
    int Status;
    QByteArray Body;
    bool Accepted;
  };
  // The reply body is trimmed of surrounding whitespace and then compared case-sensitively with
  // OK, and only under status 200. So "\r\n OK \n" passes, while "O\nK", "ok", an empty body and
  // 500 with OK all fail.
  const TCase cases[] = {
      {200, "OK", true},  {200, "OK\r\n", true}, {200, "\r\n OK \n", true},
      {200, "ok", false}, {200, "OK.", false},   {200, "O\nK", false},
      {200, "", false},   {500, "OK", false},    {404, "OK", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Status << " '" << c.Body.toStdString() << "'");
    messages.clear();
    // A fresh server per case, so Requests counts only this case's post.
    TLocalHttpsServer server;
    server.Status = c.Status;
    server.Body = c.Body;
    QPointer<TFeedbackForm> form = Open(server);
    Type(form->Memo1, "Hello");
    Send(form);
    EXPECT_EQ(server.Requests().size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Caption, c.Accepted ? "Success" : "Failure");
    if (c.Accepted) {
      QTRY_VERIFY(form.isNull());
    } else {
      // The window stays with its contents, ready to send again.
      EXPECT_EQ(messages[0].Icon, QMessageBox::Critical);
      EXPECT_EQ(messages[0].Text, kFailureText);
      // Letting pending deletions run first means a form that was about to close would already be
      // gone before the check.
      QTest::qWait(0);
      ASSERT_FALSE(form.isNull());
      EXPECT_EQ(form->Memo1->toPlainText(), "Hello");
      delete form;
    }
  }
}

TEST_F(Feedback, UntrustedCertificateOrPlainAddressSendsNothing) {
  // A server whose certificate no one vouches for never gets to read the text.
  TLocalHttpsServer impostor(TLocalHttpsServer::Answer, /*trustedCertificate=*/false);
  QPointer<TFeedbackForm> form = Open(impostor);
  Type(form->Memo1, "Secret opinion");
  Type(form->Edit1, "me@example.org");
  Send(form);
  EXPECT_TRUE(impostor.Requests().empty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, kFailureText);
  delete form;

  // The same server's address over plain HTTP is not contacted at all.
  messages.clear();
  TLocalHttpsServer trusted;
  QUrl plain = trusted.Url("/php/feedback.php");
  // With the scheme changed to http, the form refuses before connecting; Connections stays zero.
  plain.setScheme("http");
  form = Open(plain);
  Type(form->Memo1, "Secret opinion");
  Send(form);
  EXPECT_EQ(trusted.Connections(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Caption, "Failure");
}

TEST_F(Feedback, SilentServerEndsInFailureWithinTheLimits) {
  // Silent before the handshake, and silent after reading the request.
  for (TLocalHttpsServer::TMode mode : {TLocalHttpsServer::NoHandshake, TLocalHttpsServer::NeverAnswer}) {
    SCOPED_TRACE(int(mode));
    messages.clear();
    TLocalHttpsServer server(mode);
    QPointer<TFeedbackForm> form = Open(server);
    Type(form->Memo1, "Anyone there?");
    QElapsedTimer clock;
    clock.start();
    Send(form);
    // Bounded by the connection and the response limits together, with room for a busy machine.
    EXPECT_LT(clock.elapsed(), kConnectLimitMs + kResponseLimitMs + 2000);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(server.Requests().size(), mode == TLocalHttpsServer::NeverAnswer ? 1u : 0u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text, kFailureText);
    // Checked after each silent server, because the form must restore the cursor on failure as
    // well as on success.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the busy cursor is gone again
    delete form;
  }
}

TEST_F(Feedback, InputWhileWaitingIsDropped) {
  TLocalHttpsServer server(TLocalHttpsServer::NeverAnswer);
  QPointer<TFeedbackForm> form = Open(server);
  Type(form->Memo1, "Once");
  // While the answer is awaited, the user presses Send again, types and closes the window.
  bool pressed = false;
  // The timer fires while Send is still waiting on the server, so its click, keys and Escape
  // arrive during the wait. They must change nothing: one request, the memo unchanged, one
  // message, and the window still open. Using the form as context drops the callback if the form
  // is gone.
  QTimer::singleShot(500, form, [&] {
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QTest::keyClicks(form->Memo1, " more");
    QTest::keyClick(form->Memo1, Qt::Key_Escape);
    pressed = true;
  });
  Send(form);
  // True here proves the timer ran before Send returned, that is, during the wait.
  EXPECT_TRUE(pressed);
  QTest::qWait(50);
  ASSERT_FALSE(form.isNull());
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(form->Memo1->toPlainText(), "Once");
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Feedback, EmptyTextBeepsAndSendsNothing) {
  TLocalHttpsServer server;
  QPointer<TFeedbackForm> form = Open(server);
  // Text made only of blanks and line breaks counts as empty even with a tile selected. The form
  // beeps, shows no box, opens no connection and puts focus back in the memo.
  QTest::mouseClick(form->Panel4, Qt::LeftButton);  // a tile alone is no feedback
  Type(form->Memo1, "  \n \n  ");
  Type(form->Edit1, "not an address");  // the text is checked before the address
  Send(form);
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_EQ(QApplication::focusWidget(), form->Memo1);
}

TEST_F(Feedback, BadAddressIsRefusedWithAMessage) {
  TLocalHttpsServer server;
  QPointer<TFeedbackForm> form = Open(server);
  Type(form->Memo1, "Nice");
  // An address ending in a dot is refused before any connection; focus moves to the address field
  // and the form stays open.
  Type(form->Edit1, "user@example.");
  Send(form);
  EXPECT_EQ(server.Connections(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Icon, QMessageBox::Critical);
  EXPECT_EQ(messages[0].Caption, "Failure");
  EXPECT_EQ(messages[0].Text, "Invalid e-mail address!");
  EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
  EXPECT_FALSE(form.isNull());
}

TEST(FeedbackAddress, Pattern) {
  // Taken together, the cases require a non-empty part before a single at sign and no spaces.
  // After the at sign there must be a dot, no underscore, no trailing dot or hyphen, and no
  // trailing line break.
  const std::pair<const char*, bool> cases[] = {
      {"user@example.com", true},
      {"first.last+tag_x-y@sub-domain.example.co", true},
      {"a@b.c", true},
      {"a@b.c-d.e", true},
      {"userexample.com", false},    // no at sign
      {"user@example.", false},      // ends in a dot
      {"user@example.com-", false},  // ends in a hyphen
      {"user@localhost", false},     // no dot after the at sign
      {"user@@example.com", false},
      {"us er@example.com", false},
      {"user@exa_mple.com", false},
      {"\xC3\xBCser@example.com", false},
      {"user@example.com\n", false},
      {"@example.com", false},
  };
  for (const auto& [address, valid] : cases)
    EXPECT_EQ(TFeedbackForm::IsValidEmail(QString::fromUtf8(address)), valid) << address;
}

TEST_F(Feedback, EscapeClosesTheForm) {
  TLocalHttpsServer server;
  // Escape closes the form whether focus is in the memo, the address field or the Send button, and
  // none of these sends anything.
  for (int which = 0; which < 3; ++which) {
    QPointer<TFeedbackForm> form = Open(server);
    QWidget* target = which == 0   ? static_cast<QWidget*>(form->Memo1)
                      : which == 1 ? static_cast<QWidget*>(form->Edit1)
                                   : static_cast<QWidget*>(form->BitBtn1);
    // The widget's name is passed to the check, so a failure says which of the three kept the form
    // open.
    const QByteArray name = target->objectName().toUtf8();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
    QTRY_VERIFY2(form.isNull(), name.constData());
  }
  EXPECT_EQ(server.Connections(), 0);
}
