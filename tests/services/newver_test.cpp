// The update notice and the background check that shows it, against an HTTPS server on
// this machine.
#include "newver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "local_https_server.h"

namespace {

// The home page the notice falls back to when it has no usable download link. It is also passed to
// the background check.
const QUrl kHome("https://www.quorvane.test/");

// The expected notice geometry: 320 x 68, placed 5 pixels in from the primary screen's right and
// top edges. On a 1920-wide screen at the origin, right() is 1919, so left is 1919 + 1 - 320 - 5 =
// 1595 and top is 5.
QRect TopRightCorner() {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  return QRect(screen.right() + 1 - 320 - 5, screen.top() + 5, 320, 68);
}

class UpdateNotice : public ::testing::Test {
 protected:
  // Every test is a fresh run of the program as far as the countdown goes.
  void SetUp() override { TNewVer::Countdown() = 11; }
  // Closing a notice only hides it, so any notice still alive is deleted here. That keeps
  // top-level widgets from piling up across tests.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TNewVer*>(w)) delete w;
  }
  // Every URL the notice asks to open goes into `opened`, and the hook reports success. Clicks can
  // then be checked without anything leaving the test.
  TNewVer* Notice(const QUrl& link = QUrl()) {
    auto* notice = new TNewVer({"Vellumo", "1.9", link, kHome});
    notice->OpenUrl = [this](const QUrl& url) {
      opened.push_back(url);
      return true;
    };
    return notice;
  }
  std::vector<QUrl> opened;
};

}  // namespace

TEST_F(UpdateNotice, AppearsInTheTopRightCornerAndClosesOnTheEleventhTick) {
  QPointer<TNewVer> notice = Notice();
  EXPECT_FALSE(notice->isVisible());  // it shows itself a moment after creation
  QTRY_VERIFY(notice->isVisible());
  QTRY_COMPARE(notice->geometry(), TopRightCorner());
  EXPECT_EQ(notice->Label1->text(), "UPDATE AVAILABLE");
  EXPECT_EQ(notice->Label2->text(), "Click to download Vellumo 1.9");
  EXPECT_TRUE(notice->TimerClose->isActive());
  EXPECT_EQ(notice->TimerClose->interval(), 1000);

  // Dragging it does not stop the countdown.
  notice->TimerClose->stop();
  QTest::mousePress(notice->Panel1, Qt::LeftButton, {}, QPoint(100, 30));
  QTest::mouseMove(notice->Panel1, QPoint(60, 50));
  QTest::mouseRelease(notice->Panel1, Qt::LeftButton, {}, QPoint(60, 50));
  // The press at (100, 30) and release at (60, 50) move the pointer by (-40, +20). The window is
  // expected to follow by the same amount.
  const QRect moved = TopRightCorner().translated(-40, 20);
  QTRY_COMPARE(notice->geometry(), moved);
  // The countdown starts at 11, so ten ticks leave it at 1 and the notice still shown. The
  // eleventh tick brings it to 0 and hides it.
  for (int tick = 1; tick <= 10; ++tick) notice->TimerCloseTimer();
  EXPECT_TRUE(notice->isVisible());
  notice->TimerCloseTimer();
  QTRY_VERIFY(!notice->isVisible());
  // Only hidden, where it was dragged to.
  ASSERT_FALSE(notice.isNull());
  EXPECT_EQ(notice->geometry(), moved);
  // The countdown is shared by every notice in the process, which is why SetUp sets it back to 11.
  EXPECT_EQ(TNewVer::Countdown(), 0);
}

TEST_F(UpdateNotice, LinkOpensTheDownloadPageOrTheHomePage) {
  struct TCase {
    QUrl Link, Opened;
  };
  // Each case pairs the link given to the notice with the URL a click must open. A missing link or
  // a plain-HTTP link falls back to kHome.
  const TCase cases[] = {
      {QUrl("https://dl.quorvane.test/vellumo-1.9.tar.gz"),
       QUrl("https://dl.quorvane.test/vellumo-1.9.tar.gz")},
      {QUrl(), kHome},
      {QUrl("http://dl.quorvane.test/vellumo-1.9.tar.gz"), kHome},  // only over HTTPS
  };
  for (const TCase& c : cases) {
    opened.clear();
    QPointer<TNewVer> notice = Notice(c.Link);
    QTRY_VERIFY(notice->isVisible());
    QTest::mouseClick(notice->Label2, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QUrl>{c.Opened});
    QTRY_VERIFY(!notice->isVisible());
    // Deleted here so that each case has only its own notice alive.
    delete notice;
  }
}

TEST_F(UpdateNotice, CloseButtonHidesIt) {
  QPointer<TNewVer> notice = Notice();
  QTRY_VERIFY(notice->isVisible());
  QTest::mouseClick(notice->Button1, Qt::LeftButton);
  QTRY_VERIFY(!notice->isVisible());
  EXPECT_FALSE(notice.isNull());
  EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateNotice, LinkTakesTheHighlightColourUnderThePointer) {
  QPointer<TNewVer> notice = Notice();
  QTRY_VERIFY(notice->isVisible());
  QTRY_COMPARE(notice->geometry(), TopRightCorner());
  const QPalette& app = QApplication::palette();
  // If the highlight and text colours matched, the hover change below could not be seen.
  ASSERT_NE(app.color(QPalette::Highlight), app.color(QPalette::WindowText));
  QCursor::setPos(notice->Label2->mapToGlobal(notice->Label2->rect().center()));
  QTRY_COMPARE(notice->Label2->palette().color(QPalette::WindowText), app.color(QPalette::Highlight));
  // This point lies outside the 320 x 68 notice, so the pointer has left the label.
  QCursor::setPos(notice->mapToGlobal(QPoint(-50, 200)));
  QTRY_COMPARE(notice->Label2->palette().color(QPalette::WindowText), app.color(QPalette::WindowText));
}

TEST(VersionReply, TwoLinesOfVersionAndLink) {
  struct TCase {
    QByteArray Reply;
    bool Ok;
    QString Version;
    QUrl Link;
  };
  // Accepted replies are a version, trimmed of blanks, with an optional HTTPS link on the next
  // line. The empty reply, the markup page, the reply with three lines and the 100-character run
  // are all rejected.
  const TCase cases[] = {
      {"1.9\nhttps://dl.quorvane.test/v.tar.gz\n", true, "1.9", QUrl("https://dl.quorvane.test/v.tar.gz")},
      {"1.9\r\nhttps://dl.quorvane.test/v.tar.gz", true, "1.9", QUrl("https://dl.quorvane.test/v.tar.gz")},
      {" 2.0 \n", true, "2.0", QUrl()},
      {"2.0\nhttp://dl.quorvane.test/v.tar.gz", true, "2.0", QUrl()},  // not HTTPS: no link
      {"", false, {}, {}},
      {"<html>Not found</html>\n", false, {}, {}},
      {"1.9\nhttps://a.test/\nmore\n", false, {}, {}},
      {QByteArray(100, '9'), false, {}, {}},
  };
  for (const TCase& c : cases) {
    QString version;
    QUrl link;
    // The reply is printed with a failure so the case can be identified.
    EXPECT_EQ(ParseVersionReply(c.Reply, version, link), c.Ok) << c.Reply.toStdString();
    if (c.Ok) {
      EXPECT_EQ(version, c.Version);
      EXPECT_EQ(link, c.Link);
    }
  }
}

namespace {

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override { TNewVer::Countdown() = 11; }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TNewVer*>(w)) delete w;
  }
  // Runs one check to the end; the notice it made, if any.
  TNewVer* Check(const QUrl& address, bool notificationsOn = true) {
    // The check gets the local server's trusted certificate file and "1.1" as the running version,
    // so a reply of "1.1" counts as nothing new.
    auto* check = new TUpdateCheck(
        {address, TTestCertificates::Get().Trusted().CertificateFile, "1.1", "Vellumo", kHome}, &editor);
    QSignalSpy finished(check, &TUpdateCheck::Finished);
    // Start takes a function that answers whether notifications are on; it is fixed per call here.
    check->Start([notificationsOn] { return notificationsOn; });
    EXPECT_TRUE(check->Running());
    EXPECT_TRUE(finished.wait(10000));
    EXPECT_FALSE(check->Running());
    // Null when the check made no notice.
    return check->Notice();
  }
  QWidget editor;
};

}  // namespace

TEST_F(UpdateCheck, NewerVersionShowsTheNoticeOnce) {
  TLocalHttpsServer server;
  server.Body = "1.9\nhttps://dl.quorvane.test/vellumo-1.9.tar.gz\n";
  QPointer<TNewVer> notice = Check(server.Url("/version.txt"));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Method, "GET");
  EXPECT_EQ(server.Requests()[0].Path, "/version.txt");
  ASSERT_FALSE(notice.isNull());
  QTRY_VERIFY(notice->isVisible());
  QTRY_COMPARE(notice->geometry(), TopRightCorner());
  EXPECT_EQ(notice->Label2->text(), "Click to download Vellumo 1.9");
  EXPECT_EQ(notice->LinkTarget(), QUrl("https://dl.quorvane.test/vellumo-1.9.tar.gz"));

  // Once it has counted down, a later check in the same run shows nothing more.
  for (int tick = 0; tick < 11; ++tick) notice->TimerCloseTimer();
  QTRY_VERIFY(!notice->isVisible());
  EXPECT_EQ(Check(server.Url("/version.txt")), nullptr);
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(UpdateCheck, NothingShowsForTheSameVersionAFailureOrWithNoticesOff) {
  TLocalHttpsServer same;
  same.Body = "1.1\nhttps://dl.quorvane.test/vellumo-1.1.tar.gz\n";
  EXPECT_EQ(Check(same.Url("/version.txt")), nullptr);
  EXPECT_EQ(same.Requests().size(), 1u);

  TLocalHttpsServer failing;
  // A 500 status makes no notice, even though the body holds a newer version.
  failing.Status = 500;
  failing.Body = "1.9\n";
  EXPECT_EQ(Check(failing.Url("/version.txt")), nullptr);
  EXPECT_EQ(failing.Requests().size(), 1u);

  // This server presents a certificate outside the trusted file, so the check must not accept its
  // answer.
  TLocalHttpsServer impostor(TLocalHttpsServer::Answer, /*trustedCertificate=*/false);
  impostor.Body = "1.9\n";
  EXPECT_EQ(Check(impostor.Url("/version.txt")), nullptr);

  TLocalHttpsServer newer;
  newer.Body = "1.9\n";
  EXPECT_EQ(Check(newer.Url("/version.txt"), /*notificationsOn=*/false), nullptr);

  // No address, or one that is not HTTPS: nothing is asked, and the check still finishes.
  QUrl plain = newer.Url("/version.txt");
  plain.setScheme("http");
  EXPECT_EQ(Check(QUrl()), nullptr);
  EXPECT_EQ(Check(plain), nullptr);
  // Only the notifications-off check reached `newer`. The checks with no address and with the http
  // address never connected.
  EXPECT_EQ(newer.Connections(), 1);
}
