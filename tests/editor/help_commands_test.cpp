// The Help menu's maker services from the editor window: feedback and the version check go
// to the addresses in settings.ini, here an HTTPS server on this machine.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "../services/local_https_server.h"
#include "Glyphon2.h"
#include "about.h"
#include "feedback.h"
#include "fresh_settings.h"
#include "inifile.h"
#include "main.h"
#include "newver.h"

namespace {

class HelpCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }
  // Countdown() hands back a reference, and setting it before every window starts makes each start
  // begin from the same value.
  void SetUp() override { TNewVer::Countdown() = 11; }
  void TearDown() override {
    // The window goes first, then any TNewVer notice or dialog still open as a top-level widget is
    // deleted, so that none can reach the next test.
    form.reset();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TNewVer*>(w) || qobject_cast<QDialog*>(w)) delete w;
  }
  // settings.ini with the given lines, before the window starts.
  void WriteSettings(const QByteArray& text) {
    // The file name is appended to SettingsFolderOverride with no separator added, so the override
    // must already end in one.
    QFile f(SettingsFolderOverride + "settings.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QByteArray ServiceSettings(const TLocalHttpsServer& server, const char* extra = "") {
    // Both addresses point at the one local server, and CACertificates names the trusted test
    // certificate file; extra is appended after the final newline as further lines.
    return "[Maker]\nFeedbackAddress=" + server.Url("/php/feedback.php").toString().toUtf8() +
           "\nVersionAddress=" + server.Url("/version.txt").toString().toUtf8() +
           "\nCACertificates=" + TTestCertificates::Get().Trusted().CertificateFile.toUtf8() + "\n" + extra;
  }
  void Start() {
    form = std::make_unique<TAppForm>();
    // Shown without a modal loop, the dialog stays reachable from the test; shown is a QPointer,
    // so it turns null once the dialog is destroyed, and the QTRY_VERIFY checks below wait for
    // that.
    form->ShowModalWindow = [this](QDialog* d) {
      shown = d;
      d->show();
    };
    form->OpenUrl = [this](const QUrl& url) {
      // URLs are recorded instead of opened, and every call reports success.
      opened.push_back(url);
      return true;
    };
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  std::unique_ptr<TAppForm> form;
  QPointer<QDialog> shown;
  std::vector<QUrl> opened;
};

}  // namespace

TEST_F(HelpCommands, FeedbackGoesToTheConfiguredAddress) {
  TLocalHttpsServer server;
  server.Body = "0.1\n";  // the version check asks the same server; an old version shows nothing
  WriteSettings(ServiceSettings(server));
  Start();
  form->SendFeedback1->trigger();
  auto* feedback = qobject_cast<TFeedbackForm*>(shown.data());
  ASSERT_NE(feedback, nullptr);
  EXPECT_EQ(feedback->windowTitle(), AppProductName + " feedback");
  int boxes = 0;
  feedback->ExecuteMessageBox = [&](QMessageBox*) { return ++boxes; };
  // The body is swapped before the click, so the feedback POST receives this reply rather than the
  // version text.
  server.Body = "OK";
  feedback->Memo1->setFocus();
  QTest::keyClicks(feedback->Memo1, "Works well");
  QTest::mouseClick(feedback->BitBtn1, Qt::LeftButton);
  EXPECT_EQ(boxes, 1);
  QTRY_VERIFY(shown.isNull());  // accepted: the form closed
  // The server also answered the version check made at start, so the POST is searched for rather
  // than taken by its position.
  const auto posted = std::find_if(server.Requests().begin(), server.Requests().end(),
                                   [](const TReceivedRequest& r) { return r.Method == "POST"; });
  ASSERT_NE(posted, server.Requests().end());
  EXPECT_EQ(posted->Path, "/php/feedback.php");
  const QList<QPair<QString, QString>> fields = posted->FormFields();
  ASSERT_EQ(fields.size(), 4);
  EXPECT_EQ(fields[1].second, AppTitle);
  EXPECT_EQ(fields[2].second, AppVersion);
  EXPECT_EQ(fields[3].second, "Works well");
}

TEST_F(HelpCommands, AboutShowsTheProgramAndLinksToTheMakersSite) {
  WriteSettings("[Maker]\nBaseAddress=http://www.quorvane.test/\n");
  Start();
  form->About1->trigger();
  auto* about = qobject_cast<TAboutBox*>(shown.data());
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->Label2->text(), AppProductName + ' ' + AppVersion);
  QTest::mouseClick(about->Label5, Qt::LeftButton);
  // The settings name an http base address, yet the link opens it as https.
  EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://www.quorvane.test/")});
  QTest::mouseClick(about->BitBtn1, Qt::LeftButton);
  QTRY_VERIFY(shown.isNull());
}

TEST_F(HelpCommands, NewerVersionShowsTheNoticeAndTheSettingIsKept) {
  TLocalHttpsServer server;
  server.Body = "99.0\nhttps://dl.quorvane.test/vellumo-99.0.tar.gz\n";
  WriteSettings(ServiceSettings(server));
  Start();
  EXPECT_TRUE(form->UpdateNotifications1->isChecked());
  QTRY_VERIFY(form->UpdateNotifications1->isEnabled());  // the check has run
  EXPECT_TRUE(form->UpdateNotifications1->isChecked());
  // Exactly one request means the start made one version check and nothing else.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Path, "/version.txt");
  TNewVer* notice = form->UpdateCheck1->Notice();
  ASSERT_NE(notice, nullptr);
  QTRY_VERIFY(notice->isVisible());
  // Clicking Label2 opens the second line of the server's reply, the download address.
  QTest::mouseClick(notice->Label2, Qt::LeftButton);
  EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://dl.quorvane.test/vellumo-99.0.tar.gz")});

  // Switched off from the menu, kept in settings.ini, and the next start asks nothing.
  form->UpdateNotifications1->trigger();
  EXPECT_FALSE(form->UpdateNotifications1->isChecked());
  form.reset();
  // The setting is read back after the window is destroyed, with true as the fallback, so a
  // missing entry would fail the check.
  EXPECT_FALSE(
      TIniFile(SettingsFolderOverride + "settings.ini").ReadBool("Setup", "UpdateNotifications", true));
  TNewVer::Countdown() = 11;
  Start();
  QTRY_VERIFY(form->UpdateNotifications1->isEnabled());
  EXPECT_FALSE(form->UpdateNotifications1->isChecked());
  EXPECT_EQ(form->UpdateCheck1->Notice(), nullptr);
  // The count is still one in all, so the second start, with notifications off, never contacted
  // the server.
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(HelpCommands, OnlyHttpsAddressesAreUsed) {
  TLocalHttpsServer server;
  server.Body = "99.0\n";
  QUrl plain = server.Url("/version.txt");
  // Host and port stay those of the server and only the scheme changes, so any use of the address
  // would show up as a connection.
  plain.setScheme("http");
  WriteSettings("[Maker]\nVersionAddress=" + plain.toString().toUtf8() + "\n");
  Start();
  QTRY_VERIFY(form->UpdateNotifications1->isEnabled());
  EXPECT_EQ(form->UpdateCheck1->Notice(), nullptr);
  EXPECT_EQ(server.Connections(), 0);
  // The text is kept as written, for the user to mend.
  form.reset();
  EXPECT_EQ(TIniFile(SettingsFolderOverride + "settings.ini").ReadString("Maker", "VersionAddress", ""),
            plain.toString());
}
