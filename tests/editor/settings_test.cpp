// settings.ini: the two templates, reading the file at start-up and writing it at exit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <memory>

#include "Glyphon2.h"
#include "fresh_settings.h"
#include "inifile.h"
#include "main.h"
#include "test_support.h"

namespace {

class Settings : public ::testing::Test {
 protected:
  // Every test works on settings.ini directly inside SettingsFolderOverride, so that path must end
  // with a separator.
  QString File() const { return SettingsFolderOverride + "settings.ini"; }
  void WriteFile(const QByteArray& bytes) const {
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QByteArray ReadFile() const {
    QFile f(File());
    // A missing or unreadable file reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // A window as the program starts it; errors at closing are collected instead of shown.
  std::unique_ptr<TAppForm> Start() {
    auto form = std::make_unique<TAppForm>();
    // The lambda captures this, so the fixture must outlive the form; errors raised while the form
    // is destroyed land here in order.
    form->ShowSettingsError = [this](const QString& message) { errors << message; };
    return form;
  }
  // qobject_cast yields null when the template is not of that type, which the first test checks
  // before using the pointers.
  static TLine* Line(TAppForm* f) { return qobject_cast<TLine*>(f->tmpLine); }
  static TRectangle* Solid(TAppForm* f) { return qobject_cast<TRectangle*>(f->tmpSolid); }
  // The form's current size centred on the work area of its own screen: what a start without a
  // stored placement should give.
  static QRect Centred(TAppForm* f) {
    QRect r(QPoint(0, 0), f->size());
    r.moveCenter(f->screen()->availableGeometry().center());
    return r;
  }

  QStringList errors;
};

// Every key with a value other than its default, in the file's own order and form.
const QByteArray kEveryKey =
    "[MainWinPos]\nLeft=40\nTop=30\nWidth=600\nHeight=500\n\n"
    "[DefLine]\nColor=255\nShadowSize=-3\nShadowColor=65280\nPenColor=16711680\nPenWidth=5\nPenStyle=3\n\n"
    "[DefSolid]\nFontName=DejaVu Sans\nFontSize=12\nFontStyle=6\nColor=12345\nShadowSize=7\n"
    "ShadowColor=-16777201\nPenColor=4210752\nPenWidth=3\nPenStyle=1\n\n"
    "[Background]\nColor=15790320\n\n"
    "[Setup]\nTestPrompt=1\nUseHitTest=0\nShowGrid=0\nRecoveryInterval=15\nUpdateNotifications=0\n\n"
    "[Maker]\nBaseAddress=http://help.maker.example/vellumo/\nFeedbackAddress=https://maker.example/fb\n"
    "VersionAddress=https://maker.example/version.txt\nCACertificates=/etc/maker.pem\n";

}  // namespace

// Both templates are owned by the form yet have no parent and take no focus; the line template has
// only its second arrow, and saving at exit starts on.
TEST_F(Settings, TemplatesAreUnplacedUnfocusableAndNamed) {
  auto form = Start();
  TLine* line = Line(form.get());
  TRectangle* solid = Solid(form.get());
  ASSERT_TRUE(line);
  ASSERT_TRUE(solid);
  EXPECT_EQ(line->Name(), "DefaultLine");
  EXPECT_EQ(solid->Name(), "DefaultSolid");
  EXPECT_EQ(solid->Strings()->List(), QStringList({"DefaultSolid"}));
  EXPECT_TRUE(line->Arrow2());
  EXPECT_FALSE(line->Arrow1());
  for (TDrawObject* t : {form->tmpLine, form->tmpSolid}) {
    EXPECT_EQ(t->Owner(), form.get());
    EXPECT_EQ(t->Parent(), nullptr);
    EXPECT_FALSE(t->CanFocus());
  }
  EXPECT_TRUE(SaveSettingsOnExit);
}

// With no file every template property takes its default, and destroying the form writes all six
// sections in a fixed order.
TEST_F(Settings, FirstStartTakesTheDefaultsAndWritesACompleteFile) {
  auto form = Start();
  TLine* line = Line(form.get());
  TRectangle* solid = Solid(form.get());
  EXPECT_EQ(form->geometry(), Centred(form.get()));
  EXPECT_FALSE(form->isMaximized());
  EXPECT_EQ(line->Color(), clWhite);
  EXPECT_EQ(line->ShadowSize(), 2);
  EXPECT_EQ(line->ColorShadow(), clSilver);
  EXPECT_EQ(line->Pen()->Color(), clBlack);
  EXPECT_EQ(line->Pen()->Width(), 2);  // as created
  EXPECT_EQ(line->Pen()->Style(), psSolid);
  EXPECT_EQ(solid->Font()->Name(), "Tahoma");
  EXPECT_EQ(solid->Font()->Size(), 8);  // the window's 11 pixels
  EXPECT_EQ(solid->Font()->Style(), TFontStyles(fsBold));
  EXPECT_EQ(solid->Color(), 0x80FFFF);
  EXPECT_EQ(solid->ShadowSize(), 2);
  EXPECT_EQ(solid->ColorShadow(), clSilver);
  EXPECT_EQ(solid->Pen()->Color(), clBlack);
  EXPECT_EQ(solid->Pen()->Width(), 2);
  EXPECT_EQ(solid->Pen()->Style(), psSolid);
  EXPECT_EQ(form->Color(), clBtnFace);
  EXPECT_FALSE(form->UseTextDialogPrompt1->isChecked());
  EXPECT_TRUE(form->UseHitTest1->isChecked());
  EXPECT_TRUE(form->actGrid->isChecked());
  EXPECT_TRUE(form->PaintBox1->Visible());
  EXPECT_EQ(form->MakerBaseAddress, "https://www.quorvane.com/");

  // The placement is taken before the reset because the destructor writes the window's geometry at
  // that moment.
  const QRect place = form->geometry();
  form.reset();
  // Colours are written as signed decimal numbers: white as 16777215, and clBtnFace, the
  // background default, as -16777201; VersionAddress and CACertificates are written empty.
  const QByteArray expected =
      QStringLiteral(
          "[MainWinPos]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n\n"
          "[DefLine]\nColor=16777215\nShadowSize=2\nShadowColor=12632256\nPenColor=0\n"
          "PenWidth=2\nPenStyle=0\n\n"
          "[DefSolid]\nFontName=Tahoma\nFontSize=8\nFontStyle=1\nColor=8454143\n"
          "ShadowSize=2\nShadowColor=12632256\nPenColor=0\nPenWidth=2\nPenStyle=0\n\n"
          "[Background]\nColor=-16777201\n\n"
          "[Setup]\nTestPrompt=0\nUseHitTest=1\nShowGrid=1\nRecoveryInterval=60\nUpdateNotifications=1\n\n"
          "[Maker]\nBaseAddress=https://www.quorvane.com/\n"
          "FeedbackAddress=https://www.quorvane.com/php/feedback.php\nVersionAddress=\nCACertificates=\n")
          .arg(place.x())
          .arg(place.y())
          .arg(place.width())
          .arg(place.height())
          .toUtf8();
  EXPECT_EQ(ReadFile(), expected);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Settings, EveryKeyIsAppliedAndWrittenBackAsItWas) {
  // Every value read from kEveryKey is applied and the file written at exit is byte for byte the
  // same, so the writer's key order and number form match it.
  WriteFile(kEveryKey);
  auto form = Start();
  TLine* line = Line(form.get());
  TRectangle* solid = Solid(form.get());
  EXPECT_EQ(form->pos(), QPoint(40, 30));
  EXPECT_EQ(form->size(), QSize(600, 500));
  EXPECT_EQ(line->Color(), 255);
  EXPECT_EQ(line->ShadowSize(), -3);
  EXPECT_EQ(line->ColorShadow(), 65280);
  EXPECT_EQ(line->Pen()->Color(), 16711680);
  EXPECT_EQ(line->Pen()->Width(), 5);
  EXPECT_EQ(line->Pen()->Style(), psDashDot);
  EXPECT_EQ(solid->Font()->Name(), "DejaVu Sans");
  EXPECT_EQ(solid->Font()->Size(), 12);
  EXPECT_EQ(solid->Font()->Style(), fsItalic | fsUnderline);
  EXPECT_EQ(solid->Color(), 12345);
  EXPECT_EQ(solid->ShadowSize(), 7);
  // ShadowColor=-16777201 in the file reads back as clBtnFace.
  EXPECT_EQ(solid->ColorShadow(), clBtnFace);
  EXPECT_EQ(solid->Pen()->Color(), 4210752);
  EXPECT_EQ(solid->Pen()->Width(), 3);  // its own, not the line's
  EXPECT_EQ(solid->Pen()->Style(), psDash);
  EXPECT_EQ(form->Color(), 15790320);
  // The background colour goes to the scroll box as well as the form.
  EXPECT_EQ(form->ScrollBox1->Color(), 15790320);
  EXPECT_TRUE(form->UseTextDialogPrompt1->isChecked());
  EXPECT_FALSE(form->UseHitTest1->isChecked());
  EXPECT_FALSE(form->actGrid->isChecked());
  EXPECT_FALSE(form->PaintBox1->Visible());
  EXPECT_EQ(form->RecoveryInterval, 15);
  EXPECT_EQ(form->MakerBaseAddress, "http://help.maker.example/vellumo/");
  EXPECT_EQ(form->FeedbackAddress, "https://maker.example/fb");
  EXPECT_EQ(form->VersionAddress, "https://maker.example/version.txt");
  EXPECT_EQ(form->CACertificates, "/etc/maker.pem");
  EXPECT_FALSE(form->UpdateNotificationsOn);
  form.reset();
  EXPECT_EQ(ReadFile(), kEveryKey);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Settings, ChangesMadeWhileRunningAreWrittenAtExit) {
  auto form = Start();
  // Changes made through the templates' pens and font, the form's colour, the menu actions and the
  // window geometry are all written at exit and read at the next start.
  form->tmpLine->Pen()->SetStyle(psDot);
  form->tmpSolid->Pen()->SetWidth(7);
  form->tmpSolid->Font()->SetName("Liberation Serif");
  form->SetColor(0x102030);
  form->actGrid->setChecked(false);
  form->UseTextDialogPrompt1->setChecked(true);
  form->resize(600, 400);
  form->move(50, 60);
  form.reset();

  auto next = Start();
  EXPECT_EQ(next->tmpLine->Pen()->Style(), psDot);  // new lines will draw dotted
  // The line keeps width 2 while the solid's pen becomes 7, so the two templates do not share a
  // pen.
  EXPECT_EQ(next->tmpLine->Pen()->Width(), 2);
  EXPECT_EQ(next->tmpSolid->Pen()->Width(), 7);
  EXPECT_EQ(next->tmpSolid->Font()->Name(), "Liberation Serif");
  EXPECT_EQ(next->Color(), 0x102030);
  EXPECT_FALSE(next->actGrid->isChecked());
  EXPECT_TRUE(next->UseTextDialogPrompt1->isChecked());
  EXPECT_EQ(next->geometry(), QRect(50, 60, 600, 400));
}

// Section and key names ignore case and blanks around the equals sign; integers take decimal, $ or
// 0x hex with an optional sign; a value that does not parse or exceeds 32 bits leaves only that
// key at its default.
TEST_F(Settings, NumberFormsAndCaseOfNames) {
  WriteFile(
      "[defline]\n"
      "PENSTYLE = 2\n"  // blanks and letter case do not matter
      "Color=$0000FF\n"
      "ShadowColor=0x00FF00\n"
      "ShadowSize=-$3\n"
      "PenWidth=0X0A\n"
      "PenColor=12abc\n"  // not a number: the default
      "[DefSolid]\n"
      "Color=$FF00000F\n"  // a system colour in hexadecimal
      "ShadowSize=+4\n"
      "PenWidth=99999999999\n"  // beyond 32 bits: the default
      "[Setup]\n"
      "UseHitTest=0x0\n"
      "TestPrompt=-7\n"  // any non-zero value is true
      "ShowGrid=\n");    // empty: the default
  auto form = Start();
  EXPECT_EQ(form->tmpLine->Pen()->Style(), psDot);
  EXPECT_EQ(form->tmpLine->Color(), 0x0000FF);
  EXPECT_EQ(form->tmpLine->ColorShadow(), 0x00FF00);
  EXPECT_EQ(form->tmpLine->ShadowSize(), -3);
  EXPECT_EQ(form->tmpLine->Pen()->Width(), 10);
  EXPECT_EQ(form->tmpLine->Pen()->Color(), clBlack);
  // $FF00000F is the same 32-bit pattern as -16777201, the way clBtnFace is written, so it reads
  // as clBtnFace.
  EXPECT_EQ(form->tmpSolid->Color(), clBtnFace);
  EXPECT_EQ(form->tmpSolid->ShadowSize(), 4);
  EXPECT_EQ(form->tmpSolid->Pen()->Width(), 2);
  // 0x0 parses as zero, so UseHitTest is off.
  EXPECT_FALSE(form->UseHitTest1->isChecked());
  EXPECT_TRUE(form->UseTextDialogPrompt1->isChecked());
  EXPECT_TRUE(form->actGrid->isChecked());
}

TEST_F(Settings, MissingSectionsAndKeysTakeTheirDefaults) {
  WriteFile("[Setup]\nShowGrid=0\n[DefSolid]\nFontStyle=2\n");
  auto form = Start();
  EXPECT_FALSE(form->actGrid->isChecked());
  EXPECT_TRUE(form->UseHitTest1->isChecked());
  // FontStyle=2 on its own gives just fsItalic; every other key falls back to its default and,
  // with no [MainWinPos], the window is centred.
  EXPECT_EQ(form->tmpSolid->Font()->Style(), TFontStyles(fsItalic));
  EXPECT_EQ(form->tmpSolid->Font()->Name(), "Tahoma");
  EXPECT_EQ(form->tmpSolid->Color(), 0x80FFFF);
  EXPECT_EQ(form->tmpLine->ShadowSize(), 2);
  EXPECT_EQ(form->Color(), clBtnFace);
  EXPECT_EQ(form->geometry(), Centred(form.get()));
}

TEST_F(Settings, FirstSectionAndFirstKeyOfANameWin) {
  // Within a section the first ShowGrid wins, and [SETUP] counts as the same name as [Setup], so
  // the second section is skipped entirely.
  WriteFile("[Setup]\nShowGrid=0\nShowGrid=1\n[SETUP]\nShowGrid=1\nUseHitTest=0\n");
  auto form = Start();
  EXPECT_FALSE(form->actGrid->isChecked());
  EXPECT_TRUE(form->UseHitTest1->isChecked());  // only in the second [Setup]: not read
}

TEST_F(Settings, LinesOfOthersSurviveWriting) {
  const QByteArray before =
      "; kept by hand\n"
      "[Setup]\n"
      "ShowGrid=0\n"
      "Extra=keep me\n"
      "\n"
      "[Plugins]\n"
      "Path=/opt/x\n";
  // Writing updates the program's keys in place, keeps comments, unknown keys and unknown
  // sections, appends a section's missing keys after its last existing key, and adds missing
  // sections after everything else.
  WriteFile(before);
  auto form = Start();
  form->actGrid->setChecked(true);
  form.reset();
  const QByteArray after = ReadFile();
  EXPECT_TRUE(
      after.startsWith("; kept by hand\n[Setup]\nShowGrid=1\nExtra=keep me\nTestPrompt=0\nUseHitTest=1\n"
                       "RecoveryInterval=60\nUpdateNotifications=1\n\n"
                       "[Plugins]\nPath=/opt/x\n\n[MainWinPos]\n"))
      << after.toStdString();
  // And the file reads back complete.
  const TIniFile ini(File());
  // Reading back through TIniFile shows the appended sections are complete too.
  EXPECT_EQ(ini.ReadString("DefSolid", "FontName", ""), "Tahoma");
  EXPECT_EQ(ini.ReadInteger("Setup", "ShowGrid", -1), 1);
}

TEST_F(Settings, NotWrittenWhenSaveSettingsOnExitIsCleared) {
  auto form = Start();
  // The global is read when the form is destroyed, so clearing it after start still stops the
  // write; no file appears and nothing is reported.
  SaveSettingsOnExit = false;
  form.reset();
  EXPECT_FALSE(QFile::exists(File()));
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Settings, FailedWriteIsReportedAndKeepsTheOldFile) {
  const QByteArray old = "[Setup]\nShowGrid=0\n";
  WriteFile(old);
  {
    auto form = Start();
    // The cap stays in force through the reset, so it applies to the write at exit; the failure is
    // reported with the errno text for EFBIG, the old contents stay, and no other file is left in
    // the folder.
    FileSizeCap cap(old.size() + 10);  // the new file is bigger than this
    ASSERT_TRUE(cap.Ok());
    form.reset();
  }
  EXPECT_EQ(errors, QStringList({"Unable to write to " + File() + ": " + strerror(EFBIG)}));
  EXPECT_EQ(ReadFile(), old);
  EXPECT_EQ(QDir(SettingsFolderOverride).entryList(QDir::Files), QStringList({"settings.ini"}));
}

// The override is pointed below a regular file, so no folder can be made there: reading gives
// defaults and the write at exit reports ENOTDIR.
TEST_F(Settings, FolderThatCannotExistGivesDefaultsAndAReport) {
  QFile blocker(SettingsFolderOverride + "plain-file");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString oldOverride = SettingsFolderOverride;
  SettingsFolderOverride = blocker.fileName() + "/Vellumo/";
  {
    auto form = Start();
    EXPECT_TRUE(form->actGrid->isChecked());
  }
  EXPECT_EQ(errors, QStringList({"Unable to write to " + SettingsFolderOverride +
                                 "settings.ini: " + strerror(ENOTDIR)}));
  // The original override is put back so later tests write to the scratch folder again.
  SettingsFolderOverride = oldOverride;
}

TEST_F(Settings, DamagedFilesGiveDefaultsForWhatCannotBeRead) {
  QByteArray junk;
  // 4096 bytes of a repeating arithmetic pattern; since 7919 is odd, every byte value appears, NUL
  // and line breaks included.
  for (int i = 0; i < 4096; ++i) junk.append(char((i * 7919) % 256));
  // A good line amid junk is still read; a NUL inside the value spoils that line, and in a 3 MiB
  // file the line after the padding is not read, so both give the default grid; absurd numbers
  // fall back key by key while ShowGrid=0 beside them is taken.
  const struct {
    const char* name;
    QByteArray bytes;
    bool grid;  // ShowGrid as read
  } cases[] = {
      {"binary junk around a good line", junk + "\n[Setup]\nShowGrid=0\n" + junk, false},
      {"NUL inside a value", QByteArray("[Setup]\nShowGrid=0") + '\0' + "junk\n", true},
      {"absurd numbers",
       "[MainWinPos]\nLeft=2147483647\nTop=-2147483648\nWidth=2147483647\nHeight=2147483647\n"
       "[DefLine]\nPenWidth=2000000000\nPenStyle=99\nColor=$7F000000\nShadowSize=-2147483648\n"
       "[DefSolid]\nFontSize=-5\nFontStyle=4096\nFontName=\x01\x02\nPenWidth=-1\n"
       "[Setup]\nShowGrid=0\n",
       false},
      {"huge file", QByteArray(3 << 20, 'x') + "\n[Setup]\nShowGrid=0\n", true},
  };
  for (const auto& c : cases) {
    WriteFile(c.bytes);
    // The fixture's error list is shared by all cases, so it is emptied before each start.
    errors.clear();
    auto form = Start();
    EXPECT_EQ(form->actGrid->isChecked(), c.grid) << c.name;
    EXPECT_TRUE(form->UseHitTest1->isChecked()) << c.name;
    EXPECT_EQ(form->tmpLine->Pen()->Width(), 2) << c.name;
    EXPECT_EQ(form->tmpLine->Pen()->Style(), psSolid) << c.name;
    EXPECT_EQ(form->tmpLine->Color(), clWhite) << c.name;
    EXPECT_EQ(form->tmpSolid->Font()->Size(), 8) << c.name;
    EXPECT_EQ(form->tmpSolid->Font()->Style(), TFontStyles(fsBold)) << c.name;
    EXPECT_EQ(form->tmpSolid->Font()->Name(), "Tahoma") << c.name;
    EXPECT_EQ(form->tmpSolid->Pen()->Width(), 2) << c.name;
    // With absurd or no placement numbers the window is centred.
    EXPECT_EQ(form->geometry(), Centred(form.get())) << c.name;
    form.reset();
    EXPECT_TRUE(errors.isEmpty()) << c.name;
    // What is written back reads as a complete file.
    const TIniFile ini(File());
    // Whatever was read, the file written at exit parses whole and holds the values in force.
    EXPECT_TRUE(ini.WasReadWhole()) << c.name;
    EXPECT_EQ(ini.ReadInteger("DefSolid", "FontSize", -1), 8) << c.name;
    EXPECT_EQ(ini.ReadInteger("Setup", "ShowGrid", -1), c.grid ? 1 : 0) << c.name;
  }
}

// Only http or https with a host is taken, with case kept, blanks trimmed and a slash appended;
// anything else gives the default, which then goes back into the file.
TEST_F(Settings, OnlyWebAddressesAreTakenForTheMakersHelpPages) {
  const QString kDefault = "https://www.quorvane.com/";
  const struct {
    QByteArray stored;
    QString taken;
  } cases[] = {
      {"https://maker.example/", "https://maker.example/"},
      {"HTTP://Maker.Example:8080/docs/", "HTTP://Maker.Example:8080/docs/"},
      {"https://maker.example/docs", "https://maker.example/docs/"},  // the help path is appended
      {"  https://maker.example/  ", "https://maker.example/"},
      {"file:///etc/passwd", kDefault},
      {"javascript:alert(1)", kDefault},
      {"ftp://maker.example/", kDefault},
      {"maker.example/", kDefault},
      {"https://", kDefault},
      {"https:///no-host/", kDefault},
      {"https://maker example/", kDefault},
      {"", kDefault},
  };
  for (const auto& c : cases) {
    WriteFile("[Maker]\nBaseAddress=" + c.stored + "\n");
    QList<QUrl> opened;
    {
      auto form = Start();
      EXPECT_EQ(form->MakerBaseAddress, c.taken) << c.stored.constData();
      // OpenUrl is replaced before the help action fires so nothing is launched; the captured list
      // lives past the form, which is destroyed at the end of the block.
      form->OpenUrl = [&](const QUrl& url) {
        opened << url;
        return true;
      };
      form->Help2->trigger();
    }
    ASSERT_EQ(opened.size(), 1) << c.stored.constData();
    // Case-insensitive because the stored scheme and host keep the case they were written in.
    EXPECT_TRUE(opened[0].toString().startsWith(c.taken, Qt::CaseInsensitive)) << c.stored.constData();
    // What was taken is what the next start finds.
    EXPECT_EQ(TIniFile(File()).ReadString("Maker", "BaseAddress", "?"), c.taken) << c.stored.constData();
  }
}

TEST_F(Settings, PipeFolderOrProtectedFileInPlaceOfTheFileIsReportedAndKeptAsItWas) {
  const QByteArray path = QFile::encodeName(File());
  // A named pipe in place of the file: the start gets defaults and the write is refused with its
  // own message rather than an errno text.
  ASSERT_EQ(mkfifo(path.constData(), 0600), 0);
  {
    auto form = Start();
    EXPECT_TRUE(form->actGrid->isChecked());
  }
  EXPECT_EQ(errors, QStringList({"Unable to write to " + File() + ": it is not a regular file"}));
  // lstat looks at the entry itself, showing the pipe was left in place rather than replaced.
  struct stat st {};
  ASSERT_EQ(lstat(path.constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is not replaced by a file";

  QFile::remove(File());
  // A folder of that name makes the write fail with EISDIR.
  ASSERT_TRUE(QDir().mkdir(File()));
  errors.clear();
  { auto form = Start(); }
  EXPECT_EQ(errors, QStringList({"Unable to write to " + File() + ": " + strerror(EISDIR)}));

  // A file nobody may write keeps its settings and its protection.
  ASSERT_TRUE(QDir().rmdir(File()));
  const QByteArray old = "[Setup]\nShowGrid=0\n";
  WriteFile(old);
  // Read-only for all: the settings are still read, the write fails with EACCES, and neither
  // contents nor mode change, with no hidden file left beside it.
  ASSERT_EQ(chmod(path.constData(), 0444), 0);
  errors.clear();
  {
    auto form = Start();
    EXPECT_FALSE(form->actGrid->isChecked());
    form->actGrid->setChecked(true);
  }
  EXPECT_EQ(errors, QStringList({"Unable to write to " + File() + ": " + strerror(EACCES)}));
  EXPECT_EQ(ReadFile(), old);
  ASSERT_EQ(stat(path.constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(QDir(SettingsFolderOverride).entryList(QDir::Files | QDir::Hidden),
            QStringList({"settings.ini"}));
}

TEST_F(Settings, ByteOrderMarkBeforeTheFirstSectionIsSkippedAndKept) {
  // A UTF-8 byte order mark and CRLF line ends are read; the mark is written back in front, lines
  // end with a bare LF, and [Setup] is not written twice.
  WriteFile("\xEF\xBB\xBF[Setup]\r\nShowGrid=0\r\nUseHitTest=0\r\n");
  {
    auto form = Start();
    EXPECT_FALSE(form->actGrid->isChecked());
    EXPECT_FALSE(form->UseHitTest1->isChecked());
    form->actGrid->setChecked(true);
  }
  EXPECT_TRUE(errors.isEmpty());
  const QByteArray after = ReadFile();
  EXPECT_TRUE(after.startsWith("\xEF\xBB\xBF[Setup]\nShowGrid=1\nUseHitTest=0\n")) << after.toStdString();
  EXPECT_EQ(after.count("[Setup]"), 1) << after.toStdString();
  // The next start reads what this one wrote.
  auto form = Start();
  EXPECT_TRUE(form->actGrid->isChecked());
  EXPECT_FALSE(form->UseHitTest1->isChecked());
}

TEST_F(Settings, StoredPlacementOpensTheWindowThere) {
  // Left and Top both negative mean maximised, and a maximised window is stored so that the next
  // start maximises it again.
  WriteFile("[MainWinPos]\nLeft=-8\nTop=-8\nWidth=1000\nHeight=700\n");
  auto form = Start();
  EXPECT_TRUE(form->isMaximized());
  form.reset();
  // Maximised at exit: maximised at the next start.
  auto next = Start();
  EXPECT_TRUE(next->isMaximized());
  next.reset();

  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  // A window 100 pixels from the work area's right edge and 300 wide is pulled left until its
  // right edge meets that edge.
  WriteFile(QStringLiteral("[MainWinPos]\nLeft=%1\nTop=10\nWidth=300\nHeight=200\n")
                .arg(work.right() - 100)
                .toUtf8());
  auto pulled = Start();
  EXPECT_EQ(pulled->geometry(), QRect(work.x() + work.width() - 300, 10, 300, 200));
}

// StoredWindowPlacement needs no window: a missing coordinate or a side of 100 or less gives
// Centred, both coordinates negative give Maximised, otherwise the rectangle is placed and moved
// back inside the screen it was on.
TEST(StoredWindowPlacement, DecidesBetweenCentredMaximisedAndPlaced) {
  const QRect primary(0, 0, 1280, 800);
  const QRect second(1280, 0, 1920, 1080);
  const QList<QRect> one = {primary};
  const QList<QRect> two = {primary, second};
  using P = TWindowPlacement;
  const struct {
    const char* name;
    std::optional<int> left, top;
    int width, height;
    QList<QRect> screens;
    P::TKind kind;
    QRect rect;
  } cases[] = {
      {"no Left", std::nullopt, 10, 500, 400, one, P::Centred, {}},
      {"no Top", 10, std::nullopt, 500, 400, one, P::Centred, {}},
      {"width of exactly 100", 10, 10, 100, 400, one, P::Centred, {}},
      {"height of exactly 100", 10, 10, 500, 100, one, P::Centred, {}},
      {"both negative: maximised", -8, -8, 1000, 700, one, P::Maximised, {}},
      {"slightly negative: maximised", -1, -1, 101, 101, one, P::Maximised, {}},
      {"only Left negative", -8, 20, 500, 400, one, P::Placed, QRect(-8, 20, 500, 400)},
      {"inside", 10, 20, 500, 400, one, P::Placed, QRect(10, 20, 500, 400)},
      {"beyond the right edge", 1000, 20, 500, 400, one, P::Placed, QRect(780, 20, 500, 400)},
      {"beyond the bottom edge", 10, 700, 500, 400, one, P::Placed, QRect(10, 400, 500, 400)},
      {"on the second monitor", 1500, 100, 800, 600, two, P::Placed, QRect(1500, 100, 800, 600)},
      {"second monitor, pulled back to its edge", 3000, 100, 800, 600, two, P::Placed,
       QRect(2400, 100, 800, 600)},
      {"on a monitor no longer there", 1500, 100, 800, 600, one, P::Centred, {}},
      {"far off to the left", -5000, 100, 800, 600, two, P::Centred, {}},
      {"far off below", 100, 5000, 800, 600, one, P::Centred, {}},
      {"absurd position", 2147483647, 100, 800, 600, one, P::Centred, {}},
      {"absurd size, kept to the desktop", 0, 0, 2147483647, 2147483647, one, P::Placed, primary},
  };
  for (const auto& c : cases) {
    // Traced: Left 1000 with width 500 on the 1280-wide screen ends at 1500, so Left becomes 1280
    // - 500 = 780; on the second screen 3000 + 800 passes 3200 and Left becomes 2400.
    const TWindowPlacement p = StoredWindowPlacement(c.left, c.top, c.width, c.height, c.screens);
    EXPECT_EQ(p.Kind, c.kind) << c.name;
    if (c.kind == P::Placed) EXPECT_EQ(p.Rect, c.rect) << c.name;
  }
}

// Blanks around the number are trimmed; hex digits after $ or 0x may fill all 32 bits and are read
// as signed, so $FFFFFFFF is -1, while decimal beyond the int32 range, a bare prefix, exponents,
// fractions and inner blanks give no value.
TEST(ParseIniInteger, DecimalAndHexadecimalForms) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {" -17 ", -17},
      {"+5", 5},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$1F", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$FF00000F", int32_t(0xFF00000F)},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"-", std::nullopt},
      {"1e3", std::nullopt},
      {"12 34", std::nullopt},
      {"0x1G", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.value) << '"' << c.text << '"';
}
