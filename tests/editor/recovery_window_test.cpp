// Crash recovery in the window: the copy a modified document keeps, when it goes, the question
// at start-up about the copies of instances that ended without closing, and a real instance
// killed after an edit whose drawing the next one gets back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "Glyphon2.h"
#include "docfile.h"
#include "document.h"
#include "fresh_settings.h"
#include "main.h"
#include "recovery.h"
#include "recovery_test_support.h"

namespace {

const QString kExample = QStringLiteral(VELLUMO_SOURCE_DIR "/resources/Examples/Flowchart.vlmx");
const QString kQuestion1 = QStringLiteral("Vellumo was not closed properly. Recover 1 unsaved drawing(s)?");

// Makes any missing parent folders first, because the recovery and settings folders may not exist
// yet inside a fresh temporary tree. A failed open records a fatal failure and returns from this
// helper only, so the calling test goes on.
void WriteRaw(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Answers an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadRaw(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `folder` must end with a separator because the file name is appended to it directly. The file is
// replaced whole and holds only the Setup group with the given interval.
void WriteSettings(const QString& folder, int interval) {
  WriteRaw(folder + "settings.ini",
           QStringLiteral("[Setup]\r\nRecoveryInterval=%1\r\n").arg(interval).toUtf8());
}

// A copy left by an instance that has ended, `age` seconds old.
QString PlantCopy(const QString& folder, const QString& documentPath, const QString& text, int age) {
  // The pid belongs to a child that has already been reaped, so the copy looks like one left by an
  // instance that no longer runs. A copy owned by a live pid is never offered, as the
  // running-instance case further down shows.
  const qint64 pid = EndedPid();
  const QString file = RecoveryFileName(folder, pid);
  WriteRaw(file, RecoveryFileContent(pid, documentPath, text));
  // The modification time is set only after the content is written, because writing would move it
  // to now. With `age` 10 the copy is ten seconds old and with 100 it is a hundred, which is how
  // the tests make one copy newer than another.
  QFile f(file);
  f.open(QIODevice::ReadWrite);
  f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
  return file;
}

// The text of a document file as a recovery copy holds it.
QString DocumentTextOf(const QString& path) {
  // Goes through the same parser the editor uses and then through RecoveryText. That lets the
  // result be compared directly with the Text of a parsed recovery copy.
  QStringList lines;
  EXPECT_TRUE(ReadDocumentFile(path, &lines, nullptr));
  return RecoveryText(lines);
}

// Lets the event loop run until `done` holds or `ms` milliseconds have passed; answers `done`.
bool WaitUntil(const std::function<bool()>& done, int ms) {
  // Polls every 20 ms while events keep being processed, so the window's timers can fire during
  // the wait. The final call checks `done` again, so a condition met during the last wait still
  // counts.
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QTest::qWait(20);
  return done();
}

// Selects everything and moves it a pixel to the right, with the keys, as the user does.
void MoveEverything(TAppForm* form) {
  // Keys are delivered to the active window, so the form is activated first. Ctrl+A selects
  // everything and Right then nudges it, which marks the document modified. processEvents lets
  // that edit settle before callers check the state.
  QApplication::setActiveWindow(form);
  QTest::keyClick(form, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(form, Qt::Key_Right);
  QCoreApplication::processEvents();
}

// Each test gets a fresh temporary folder holding a copy of the example as Plan.vlmx. Recovery
// copies go to the folder named by RecoveryFolderOverride.
class RecoveryWindowTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before any window is built.
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = RecoveryFolderOverride;
    document = dir.filePath("Plan.vlmx");
    ASSERT_TRUE(QFile::copy(kExample, document));
  }

  // A window as start-up makes it; the question and every message are answered here.
  std::unique_ptr<TAppForm> MakeForm(const QString& commandLine = QString()) {
    // Each hook replaces a modal dialog or a process launch with a recorder, so no test ever
    // blocks waiting for a user.
    auto f = std::make_unique<TAppForm>(commandLine);
    // Records every message text and checks that any box offering Yes labels it Recover, next to a
    // Discard button. Queued answers are used in order; once they run out, every box is answered
    // Ok.
    f->ExecuteMessageBox = [this](QMessageBox* box) -> int {
      messages << box->text();
      if (box->standardButtons() & QMessageBox::Yes) {
        EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "Recover");
        EXPECT_EQ(box->button(QMessageBox::Discard)->text(), "Discard");
      }
      return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
    };
    // Records the program with its arguments instead of starting anything, and reports success.
    f->StartDetachedProcess = [this](const QString& program, const QStringList& arguments) {
      started << QStringList{program} + arguments;
      return true;
    };
    // Records the file the dialog offers first. With no queued choice it acts as a cancel;
    // otherwise it selects the next queued path and accepts.
    f->ExecuteFileDialog = [this](QFileDialog* d) {
      offered << d->selectedFiles().value(0);
      if (chosen.isEmpty()) return false;
      d->selectFile(chosen.takeFirst());
      return true;
    };
    return f;
  }
  // Shows the window and lets the first-show question come.
  void Show(TAppForm* f) {
    // Two passes, so events posted while the first batch is being handled are delivered as well.
    f->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  QStringList CopyFiles() const {
    // Lists only files matching *.recovery in the recovery folder, sorted by name.
    return QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files, QDir::Name);
  }

  // The temporary folder is removed with its contents when the fixture is destroyed.
  QTemporaryDir dir;
  QString folder, document;
  // These collect what the hooks see: the texts of shown boxes, the replies still queued, the
  // launched command lines, the default files dialogs offered and the paths still to choose.
  QStringList messages;
  QList<int> answers;
  QList<QStringList> started;
  QStringList offered, chosen;
};

// Each row pairs one settings line with the interval it must give. No key gives 60, zero is kept,
// and a non-number, a negative or an oversized value all fall back to 60. After the window is
// destroyed, the file must hold the interval actually used, so a bad value is written back as the
// default.
TEST_F(RecoveryWindowTest, TheIntervalComesFromTheSettingsAndABadValueTakesTheDefault) {
  const struct {
    const char* Line;
    int Interval;
  } cases[] = {{"", 60},
               {"RecoveryInterval=0", 0},
               {"RecoveryInterval=5", 5},
               {"RecoveryInterval=abc", 60},
               {"RecoveryInterval=-3", 60},
               {"RecoveryInterval=99999999", 60}};
  for (const auto& c : cases) {
    // Overwrites the whole settings file on each round, so every case starts from its single line.
    WriteRaw(SettingsFolderOverride + "settings.ini", QByteArray("[Setup]\r\n") + c.Line + "\r\n");
    auto form = MakeForm();
    EXPECT_EQ(form->RecoveryInterval, c.Interval) << c.Line;
    // Destroying the window is what writes the settings back, so the file is read only afterwards.
    form.reset();
    EXPECT_TRUE(ReadRaw(SettingsFolderOverride + "settings.ini")
                    .contains("RecoveryInterval=" + QByteArray::number(c.Interval)))
        << c.Line;
  }
}

// With a one-second interval, each ending runs on a freshly opened and edited document and must
// leave no copy behind. None of the endings may lead to the start-up question.
TEST_F(RecoveryWindowTest, AModifiedDocumentKeepsACopyThatSavingNewOpeningAndExitingRemove) {
  WriteSettings(SettingsFolderOverride, 1);
  // The expected name is built from this process's id, the same way the window names its own copy.
  const QString own = RecoveryFileName(folder, QCoreApplication::applicationPid());
  // Each ending takes the window by reference so that Exit can destroy it. New, Open and Exit
  // queue Discard for the question about unsaved changes.
  const std::pair<const char*, std::function<void(std::unique_ptr<TAppForm>&)>> endings[] = {
      {"Save", [](auto& f) { f->actSave->trigger(); }},
      {"New",
       [this](auto& f) {
         answers << QMessageBox::Discard;
         f->New1->trigger();
       }},
      {"Open",
       [this](auto& f) {
         answers << QMessageBox::Discard;
         ASSERT_TRUE(f->OpenDocument(document));
       }},
      {"Undo to the saved state", [](auto& f) { f->actUndo->trigger(); }},
      {"Exit",
       [this](auto& f) {
         answers << QMessageBox::Discard;
         f->close();
         f.reset();
       }},
  };
  for (const auto& [name, end] : endings) {
    auto form = MakeForm(document);
    Show(form.get());
    // Before any edit, an explicit write reports false and creates nothing.
    EXPECT_FALSE(form->WriteRecoveryCopy()) << "an unchanged document has nothing to recover";
    MoveEverything(form.get());
    ASSERT_TRUE(form->IsDocumentModified());
    // The timer writes it, a second after the edit at most.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(own); }, 5000)) << name;
    // The parsed copy must hold the current text, the document's path and this process's id.
    const auto copy = ReadRecoveryFile(own);
    ASSERT_TRUE(copy) << name;
    EXPECT_EQ(copy->Text, RecoveryText(form->Document->Text())) << name;
    EXPECT_EQ(copy->DocumentPath, document);
    EXPECT_EQ(copy->Pid, QCoreApplication::applicationPid());

    end(form);
    // Undo is the only ending that removes the copy on a later timer tick rather than at once, so
    // only it waits.
    const bool atOnce = std::string(name) != "Undo to the saved state";
    // Exit leaves `form` null, so the flush and the wait apply to the other endings only.
    if (form) {
      // Saving, New and Open remove it at once; an undone edit, with the next tick.
      form->FlushRecoveryCopy();
      if (!atOnce) WaitUntil([&] { return !QFile::exists(own); }, 3000);
    }
    EXPECT_FALSE(QFile::exists(own)) << name;
    EXPECT_TRUE(CopyFiles().isEmpty()) << name;
  }
  EXPECT_FALSE(messages.contains(kQuestion1));
}

TEST_F(RecoveryWindowTest, AUserWhoNeverPausesStillGetsACopy) {
  // One-second interval for this test.
  WriteSettings(SettingsFolderOverride, 1);
  const QString own = RecoveryFileName(folder, QCoreApplication::applicationPid());
  auto form = MakeForm(document);
  Show(form.get());
  MoveEverything(form.get());
  // A key every 50 ms leaves no pause for the copy; it is taken all the same, an interval late.
  EXPECT_TRUE(WaitUntil(
      [&] {
        // Every poll presses Down, so input keeps arriving with no pause for the whole wait. The
        // copy must still appear within six seconds.
        QTest::keyClick(form.get(), Qt::Key_Down);
        return QFile::exists(own);
      },
      6000));
}

TEST_F(RecoveryWindowTest, RecoverOpensTheNewestHereAsAnUnsavedDrawingAndTheOthersInProgramsOfTheirOwn) {
  // Two leftover copies are planted: the newer names the document, and the older has no path and
  // holds a small rectangle. Yes is queued for the question.
  const QString newestText = DocumentTextOf(document);
  const QString newest = PlantCopy(folder, document, newestText, 10);
  const QString older =
      PlantCopy(folder, QString(), RecoveryText({"[TRectangle:Rectangle1]", "Left=10"}), 100);
  answers << QMessageBox::Yes;
  auto form = MakeForm();
  Show(form.get());

  // Exactly one message, the question with the count 2.
  ASSERT_EQ(messages, QStringList{"Vellumo was not closed properly. Recover 2 unsaved drawing(s)?"});
  // The newest copy's text becomes an untitled, modified drawing with no file name.
  EXPECT_EQ(RecoveryText(form->Document->Text()), newestText);
  EXPECT_TRUE(form->IsDocumentModified());
  EXPECT_TRUE(form->DocumentFileName().isEmpty());
  EXPECT_TRUE(form->windowTitle().contains("[untitled]")) << form->windowTitle().toStdString();
  ASSERT_EQ(started.size(), 1);
  // The older copy is handed to a new instance of this same executable, with --recover and the
  // copy's path.
  EXPECT_EQ(started[0], (QStringList{QCoreApplication::applicationFilePath(), "--recover", older}));
  // The newest is taken over by this instance's own copy; the other is left to its program.
  const QString own = RecoveryFileName(folder, QCoreApplication::applicationPid());
  // The newest copy's file is gone, replaced by this instance's own copy holding the same text.
  // The older copy stays for the started program.
  EXPECT_FALSE(QFile::exists(newest));
  EXPECT_TRUE(QFile::exists(older));
  const auto copy = ReadRecoveryFile(own);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Text, newestText);

  // Save asks for a file name, offering the one the drawing had; a save that fails keeps the
  // copy and the offer.
  chosen << dir.filePath("missing/Saved.vlmx");
  // The chosen path lies in a folder that does not exist, so the save fails. The drawing stays
  // modified, and after a flush its copy is still there.
  EXPECT_FALSE(form->actSaveClick());
  EXPECT_TRUE(form->IsDocumentModified());
  form->FlushRecoveryCopy();
  EXPECT_TRUE(QFile::exists(own));
  const QString target = dir.filePath("Saved.vlmx");
  chosen << target;
  // The second save, into the temporary folder, succeeds. Both dialogs offered the original
  // document path even though the drawing has no file name.
  EXPECT_TRUE(form->actSaveClick());
  ASSERT_EQ(offered.size(), 2);
  for (const QString& path : offered) EXPECT_EQ(QFileInfo(path).absoluteFilePath(), document);
  EXPECT_EQ(DocumentTextOf(target), newestText);
  EXPECT_FALSE(form->IsDocumentModified());
  // Once the drawing is saved and unmodified, the flush deletes the copy.
  form->FlushRecoveryCopy();
  EXPECT_FALSE(QFile::exists(own));
}

TEST_F(RecoveryWindowTest, DiscardDeletesTheCopiesAndKeepsTheEmptyDrawing) {
  // One copy holds the document's text and the other has empty text and no path. Discard must
  // delete both, start nothing and keep the empty, unmodified drawing.
  const QString a = PlantCopy(folder, document, DocumentTextOf(document), 5);
  const QString b = PlantCopy(folder, QString(), QString(), 50);
  answers << QMessageBox::Discard;
  auto form = MakeForm();
  Show(form.get());
  EXPECT_EQ(messages, QStringList{"Vellumo was not closed properly. Recover 2 unsaved drawing(s)?"});
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_FALSE(QFile::exists(b));
  EXPECT_TRUE(form->Document->Text().isEmpty());
  EXPECT_FALSE(form->IsDocumentModified());
  EXPECT_TRUE(started.isEmpty());
}

TEST_F(RecoveryWindowTest, ClosingTheQuestionWithoutAnAnswerKeepsTheCopiesForTheNextStart) {
  const QString a = PlantCopy(folder, document, DocumentTextOf(document), 5);
  // Escape is neither Yes nor Discard, so the copy is left for a later start.
  answers << QMessageBox::Escape;
  auto form = MakeForm();
  Show(form.get());
  EXPECT_EQ(messages, QStringList{kQuestion1});
  EXPECT_TRUE(QFile::exists(a));
  EXPECT_FALSE(form->IsDocumentModified());
}

TEST_F(RecoveryWindowTest, CopiesOfRunningInstancesAndDamagedCutOffOrForeignFilesAreNeverOffered) {
  // A copy of an instance that still runs: a process of ours that waits.
  QProcess running;
  // `sleep 30` keeps a real process alive whose pid owns one copy; it is killed at the end of the
  // test.
  running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(running.waitForStarted());
  const qint64 livePid = running.processId();
  const QString live = RecoveryFileName(folder, livePid);
  WriteRaw(live, RecoveryFileContent(livePid, document, DocumentTextOf(document)));
  // Three ended pids are used for three bad files: a copy cut short, a plain drawing file that is
  // no recovery file, and a copy whose Length header disagrees with its text.
  const qint64 cutPid = EndedPid(), foreignPid = EndedPid(), damagedPid = EndedPid();
  const QString cut = RecoveryFileName(folder, cutPid), foreign = RecoveryFileName(folder, foreignPid),
                damaged = RecoveryFileName(folder, damagedPid);
  // chopped(10) drops the last ten bytes, so the copy ends early.
  WriteRaw(cut, RecoveryFileContent(cutPid, QString(), DocumentTextOf(document)).chopped(10));
  WriteRaw(foreign, ReadRaw(kExample));
  QByteArray bad = RecoveryFileContent(damagedPid, QString(), "abc");
  // Declaring nine characters for a three-character text makes the copy inconsistent.
  bad.replace("Length=3", "Length=9");
  WriteRaw(damaged, bad);
  // Byte snapshots are taken so that every file can later be shown to be neither changed nor
  // removed.
  const QMap<QString, QByteArray> before{
      {live, ReadRaw(live)}, {cut, ReadRaw(cut)}, {foreign, ReadRaw(foreign)}, {damaged, ReadRaw(damaged)}};

  auto form = MakeForm(document);
  Show(form.get());
  // No question at all, and start-up goes on to open the command-line document.
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_EQ(form->DocumentFileName(), document) << "start-up goes on with the command-line document";
  for (auto it = before.begin(); it != before.end(); ++it)
    EXPECT_EQ(ReadRaw(it.key()), it.value()) << it.key().toStdString();

  // Named on the command line, none of them is opened either.
  for (const QString& file : {live, cut, foreign, damaged}) {
    // Each file is named directly and must be refused. The window shows one message naming the
    // file, stays empty and unmodified, and leaves the file byte for byte as it was.
    messages.clear();
    auto other = MakeForm();
    // The refusal is returned before the window is shown; the message about it appears once Show
    // runs.
    EXPECT_FALSE(other->RecoverFromFile(file));
    Show(other.get());
    ASSERT_EQ(messages.size(), 1) << file.toStdString();
    EXPECT_TRUE(messages[0].contains(QFileInfo(file).fileName())) << messages[0].toStdString();
    EXPECT_FALSE(other->IsDocumentModified());
    EXPECT_TRUE(other->Document->Text().isEmpty());
    EXPECT_EQ(ReadRaw(file), before[file]);
  }
  running.kill();
  running.waitForFinished();
}

// Taking over a copy named on the command line asks nothing and removes only that copy. This
// instance's own copy keeps the text, with an empty document path.
TEST_F(RecoveryWindowTest, ACopyNamedOnTheCommandLineIsTakenOverWithoutAQuestion) {
  const QString text = DocumentTextOf(document);
  const QString mine = PlantCopy(folder, document, text, 5);
  const QString other = PlantCopy(folder, QString(), QString(), 50);
  auto form = MakeForm();
  ASSERT_TRUE(form->RecoverFromFile(mine));
  Show(form.get());
  EXPECT_TRUE(messages.isEmpty()) << "the program that started this one asked already";
  EXPECT_EQ(RecoveryText(form->Document->Text()), text);
  EXPECT_TRUE(form->IsDocumentModified());
  EXPECT_TRUE(form->DocumentFileName().isEmpty());
  EXPECT_FALSE(QFile::exists(mine));
  EXPECT_TRUE(QFile::exists(other));
  const auto own = ReadRecoveryFile(RecoveryFileName(folder, QCoreApplication::applicationPid()));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->Text, text);
  EXPECT_EQ(own->DocumentPath, QString()) << "the recovered drawing has no file until it is saved";
}

// The program started for each further copy: it opens the copy and takes it over.
TEST_F(RecoveryWindowTest, TheProgramStartedWithRecoverTakesTheCopyOver) {
  // The real binary is used here: its help must list the option, and it is then started with
  // --recover on a copy planted under a temporary XDG state home.
  const QString program = QStringLiteral(VELLUMO_BINARY_DIR "/vellumo");
  QProcess help;
  help.start(program, {"--help"});
  ASSERT_TRUE(help.waitForFinished(10000));
  EXPECT_TRUE(help.readAllStandardOutput().contains("--recover FILE"));

  const QString text = DocumentTextOf(document);
  const QString state = dir.filePath("state");
  // Fills AppCompanyName and AppProductName, which make up the recovery folder path.
  LoadAppIdentity(QCoreApplication::applicationFilePath());
  const QString folder = RecoveryFolder(state, AppCompanyName, AppProductName);
  const QString copy = PlantCopy(folder, document, text, 30);
  QProcess recovering;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The child's state and config folders point into the temporary folder and it runs offscreen, so
  // it needs no display and uses no user folders.
  env.insert("XDG_STATE_HOME", state);
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  recovering.setProcessEnvironment(env);
  recovering.setProcessChannelMode(QProcess::MergedChannels);
  recovering.start(program, {"--recover", copy});
  ASSERT_TRUE(recovering.waitForStarted());
  // The child names its own copy after its own pid.
  const QString own = RecoveryFileName(folder, recovering.processId());
  // Waits until the planted copy disappears or the child stops; if the child stopped, the next
  // check prints its merged output.
  EXPECT_TRUE(
      WaitUntil([&] { return !QFile::exists(copy) || recovering.state() != QProcess::Running; }, 20000));
  EXPECT_EQ(recovering.state(), QProcess::Running) << recovering.readAll().constData();
  EXPECT_FALSE(QFile::exists(copy));
  const auto taken = ReadRecoveryFile(own);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->Text, text);
  // The taken copy holds the same text and records the child's pid.
  EXPECT_EQ(taken->Pid, recovering.processId());
  // The child would otherwise keep running, so it is killed and reaped.
  recovering.kill();
  recovering.waitForFinished();
}

// ---- A real instance, killed ----

// The killed side: a window that opens the document, moves everything with the keys and
// waits for its copy, then reports the text and waits to be killed. Not a test by itself: it
// runs only when the test below starts it with VELLUMO_RECOVERY_DIR set.
TEST(RecoveryPeer, EditAndWait) {
  // Without the variable the test skips, so an ordinary run never blocks here for a minute.
  const QString dir = qEnvironmentVariable("VELLUMO_RECOVERY_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "runs only as the instance KilledInstance kills";
  RegisterGlyphonClasses();
  // Settings come from the peer's folder. Clearing the override makes the recovery folder come
  // from XDG_STATE_HOME.
  SettingsFolderOverride = dir + "/config/";
  RecoveryFolderOverride.clear();  // the user's state folder, from XDG_STATE_HOME
  TAppForm form(dir + "/Plan.vlmx");
  form.show();
  QCoreApplication::processEvents();
  MoveEverything(&form);
  ASSERT_TRUE(form.IsDocumentModified());
  // The copy path is built from the recovery folder and this process's id.
  const QString own = form.RecoveryFolderPath() + QStringLiteral("instance-%1.recovery").arg(getpid());
  const QString text = RecoveryText(form.Document->Text());
  // Waits until the copy on disk matches the edited text, so the copy is complete before the
  // parent kills this process.
  WaitUntil(
      [&] {
        const auto copy = ReadRecoveryFile(own);
        return copy && copy->Text == text;
      },
      20000);
  // Written under another name and then renamed, so the parent never sees "expected" before its
  // content is whole.
  WriteRaw(dir + "/expected.tmp", text.toUtf8());
  QFile::rename(dir + "/expected.tmp", dir + "/expected");
  // Sleeps for a minute; the parent kills it long before that.
  QTest::qWait(60000);
}

TEST_F(RecoveryWindowTest, AKilledInstancesDrawingIsOfferedAtTheNextStart) {
  LoadAppIdentity(QCoreApplication::applicationFilePath());  // the company and product folders
  // The variable is saved and restored at the end. It is set here so this process's windows look
  // in the same state folder as the child.
  const QByteArray savedState = qgetenv("XDG_STATE_HOME");
  const QString state = dir.filePath("state");
  qputenv("XDG_STATE_HOME", state.toUtf8());
  RecoveryFolderOverride.clear();
  // Runs twice, once recovering the drawing and once discarding it.
  for (const int answer : {QMessageBox::Yes, QMessageBox::Discard}) {
    SCOPED_TRACE(answer == QMessageBox::Yes ? "Recover" : "Discard");
    QTemporaryDir peer;
    ASSERT_TRUE(QFile::copy(kExample, peer.filePath("Plan.vlmx")));
    // A one-second interval in the peer's own config folder.
    WriteSettings(peer.path() + "/config/", 1);
    QProcess killed;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELLUMO_RECOVERY_DIR", peer.path());
    env.insert("XDG_STATE_HOME", state);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    killed.setProcessEnvironment(env);
    killed.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test binary, filtered to the peer test and given the variable that enables
    // it.
    killed.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RecoveryPeer.EditAndWait"});
    ASSERT_TRUE(killed.waitForStarted());
    WaitUntil([&] { return QFile::exists(peer.filePath("expected")) || killed.state() != QProcess::Running; },
              30000);
    ASSERT_TRUE(QFile::exists(peer.filePath("expected"))) << killed.readAll().constData();
    const qint64 killedPid = killed.processId();
    // SIGKILL ends the child without any shutdown code, so its copy stays behind as after a crash.
    ASSERT_EQ(::kill(static_cast<pid_t>(killedPid), SIGKILL), 0);
    ASSERT_TRUE(killed.waitForFinished(10000));
    EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit);
    const QString expected = QString::fromUtf8(ReadRaw(peer.filePath("expected")));
    const QString copyFile = RecoveryFolder(state, AppCompanyName, AppProductName) +
                             QStringLiteral("instance-%1.recovery").arg(killedPid);
    ASSERT_TRUE(QFile::exists(copyFile));

    messages.clear();
    answers = {answer};
    auto form = MakeForm();
    Show(form.get());
    // The next window, in this process, asks once, and the killed instance's copy is gone under
    // either answer.
    EXPECT_EQ(messages, QStringList{kQuestion1});
    EXPECT_FALSE(QFile::exists(copyFile));
    if (answer == QMessageBox::Yes) {
      // On Yes, the drawing matches what the peer reported and this window holds its own copy.
      EXPECT_EQ(RecoveryText(form->Document->Text()), expected);
      EXPECT_TRUE(form->IsDocumentModified());
      EXPECT_TRUE(form->DocumentFileName().isEmpty());
      EXPECT_TRUE(QFile::exists(form->OwnRecoveryFile()));
    } else {
      EXPECT_TRUE(form->Document->Text().isEmpty());
      EXPECT_FALSE(form->IsDocumentModified());
    }
    // Closing discards the unsaved changes, after which the recovery folder must be empty.
    answers = {QMessageBox::Discard};  // the question about unsaved changes on closing
    form->close();
    form.reset();
    EXPECT_TRUE(QDir(RecoveryFolder(state, AppCompanyName, AppProductName))
                    .entryList({"*.recovery"}, QDir::Files)
                    .isEmpty());
  }
  // Puts the environment back, unsetting the variable if it was absent before.
  if (savedState.isNull())
    qunsetenv("XDG_STATE_HOME");
  else
    qputenv("XDG_STATE_HOME", savedState);
}

}  // namespace
