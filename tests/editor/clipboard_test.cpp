// Cut, copy and paste of objects through the private clipboard format, between windows of one
// program and between two running programs; the drawing copied as a bitmap and as SVG; a
// picture object's bytes saved to a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Glyphon2.h"
#include "fresh_settings.h"
#include "main.h"
#include "proptext.h"

namespace {

class ClipboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }
  void SetUp() override {
    // The clipboard is cleared before and after each test, so data left by another test cannot
    // enable Paste or satisfy a check.
    QGuiApplication::clipboard()->clear();
    form = std::make_unique<TAppForm>();
    // A fixed 800 by 600 window keeps points such as 700,500 used by the rubber-band drag on the
    // surface.
    form->resize(800, 600);
    form->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override { QGuiApplication::clipboard()->clear(); }

  // Unlike AvailabilityTest::Add, the name and size are set explicitly and the selection is left
  // alone, since these tests check names and positions.
  TRectangle* AddBox(const QString& name, int left, int top, int width, int height) {
    auto* b = new TRectangle(form.get());
    b->SetName(name);
    b->SetParent(form->ScrollBox1);
    b->SetBounds(left, top, width, height);
    return b;
  }
  // A line owned by the form with its first end on one solid and its second end on another.
  TLine* Connect(const QString& name, TSolid* from, TSolid* to) {
    auto* l = new TLine(form.get());
    l->SetName(name);
    l->SetParent(form->ScrollBox1);
    l->SetConnection1(from);
    l->SetConnection2(to);
    return l;
  }
  // Objects in surface order; pasted objects are expected after the originals, in the order they
  // were copied.
  QList<TDrawObject*> Objects() const { return DrawObjectsOf(form->ScrollBox1); }
  void Settle() {
    // grab() forces a paint, so bounds adjusted on the first paint are settled before positions
    // are read.
    form->ScrollBox1->grab();
    QCoreApplication::processEvents();
  }
  // The move to the midpoint makes the press a drag, and waiting past the double-click interval
  // keeps the next press from counting as a double click.
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(form->ScrollBox1, Qt::LeftButton, {}, from);
    QTest::mouseMove(form->ScrollBox1, (from + to) / 2);
    QTest::mouseMove(form->ScrollBox1, to);
    QTest::mouseRelease(form->ScrollBox1, Qt::LeftButton, {}, to);
    QTest::qWait(QApplication::doubleClickInterval() + 20);
  }
  static QPoint Centre(const TControl* c) {
    return QPoint(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2);
  }

  // Presses a shortcut on the window, the way the user does.
  void Shortcut(Qt::Key key) {
    // The form is made active first so the Ctrl shortcut reaches its actions.
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form.get(), key, Qt::ControlModifier);
    QCoreApplication::processEvents();
  }
  // setMimeData takes ownership of the QMimeData, so it is not deleted here.
  static void PutOnClipboard(const QByteArray& payload) {
    auto* data = new QMimeData;
    data->setData(ObjectsClipboardFormat, payload);
    QGuiApplication::clipboard()->setMimeData(data);
  }
  static QString PayloadText(const QString& text) {
    return ObjectsClipboardLines(ObjectsClipboardPayload(text.split(QStringLiteral("\r\n")))).join('\n');
  }

  std::unique_ptr<TAppForm> form;
};

TEST_F(ClipboardTest, PasteIntoTheSameDocumentRenamesShiftsSelectsAndRelinksTheCopies) {
  auto* a = AddBox("Rectangle1", 40, 30, 100, 60);
  auto* b = AddBox("Rectangle2", 300, 200, 100, 60);
  auto* line = Connect("Line1", a, b);
  Settle();
  struct Place {
    int Left, Top;
  };
  const QList<TDrawObject*> originals = Objects();
  QList<Place> before;
  for (TDrawObject* o : originals) before << Place{o->Left(), o->Top()};
  // The band from 5,5 to 700,500 encloses both boxes and the line, selecting all three.
  Drag(QPoint(5, 5), QPoint(700, 500));  // the rubber band selects all three

  Shortcut(Qt::Key_C);
  // Only the private format is offered: no plain-text copy accompanies it.
  ASSERT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{ObjectsClipboardFormat})
      << "the private format goes alone, without plain text";
  // Moving the originals after the copy must not move where the copies land.
  a->SetLeft(a->Left() + 77);
  Shortcut(Qt::Key_V);

  const QList<TDrawObject*> all = Objects();
  ASSERT_EQ(all.size(), 6);
  // Copies take the next free number of their class: Rectangle1 and Rectangle2 are taken, so the
  // boxes become Rectangle3 and Rectangle4, and the line Line2.
  const QStringList expectedNames{"Rectangle3", "Rectangle4", "Line2"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(expectedNames[i].toStdString());
    // Copies are appended after the three originals in the same order, so all[3 + i] is the copy
    // of originals[i].
    TDrawObject* copy = all[3 + i];
    EXPECT_EQ(copy->Name(), expectedNames[i]);
    EXPECT_EQ(copy->metaObject(), originals[i]->metaObject());
    // Each copy lands 10 pixels right and down of where its original stood when copied, whatever
    // was moved later.
    EXPECT_EQ(copy->Left(), before[i].Left + 10);
    EXPECT_EQ(copy->Top(), before[i].Top + 10);
    EXPECT_TRUE(copy->Focused());
    EXPECT_FALSE(originals[i]->Focused());
  }
  auto* newLine = qobject_cast<TLine*>(all[5]);
  ASSERT_NE(newLine, nullptr);
  // The pasted line is linked to the pasted boxes, not to the boxes it was copied from.
  EXPECT_EQ(newLine->Connection1(), all[3]);
  EXPECT_EQ(newLine->Connection2(), all[4]);
  EXPECT_EQ(line->Connection1(), a) << "the original line keeps its own ends";
  EXPECT_FALSE(form->fPastingFromClipboard);

  // A second paste of the same text lands on the first copies, not 10 pixels further on.
  Shortcut(Qt::Key_V);
  ASSERT_EQ(Objects().size(), 9);
  EXPECT_EQ(Objects()[6]->Name(), "Rectangle5");
  EXPECT_EQ(Objects()[6]->Left(), all[3]->Left());
  EXPECT_EQ(Objects()[6]->Top(), all[3]->Top());
}

TEST_F(ClipboardTest, CutRemovesTheSelectionAndPasteBringsItBackShifted) {
  auto* keep = AddBox("Rectangle1", 20, 20, 60, 40);
  auto* a = AddBox("Rectangle2", 150, 80, 100, 60);
  auto* b = AddBox("Rectangle3", 150, 250, 100, 60);
  auto* line = Connect("Line1", a, b);
  // A line attached to a cut solid and one that is not cut: it must let go of the solid.
  auto* staying = Connect("Line2", keep, a);
  Settle();
  const int aLeft = a->Left(), aTop = a->Top();
  for (TDrawObject* o :
       {static_cast<TDrawObject*>(a), static_cast<TDrawObject*>(b), static_cast<TDrawObject*>(line)})
    o->SetFocused(true);

  form->actCut->trigger();
  QCoreApplication::processEvents();
  // Cut removes both boxes and Line1, keeps Rectangle1 and Line2, and detaches Line2's second end.
  ASSERT_EQ(Objects(), (QList<TDrawObject*>{keep, staying}));
  EXPECT_EQ(staying->Connection2(), nullptr);

  Shortcut(Qt::Key_V);
  const QList<TDrawObject*> all = Objects();
  ASSERT_EQ(all.size(), 5);
  // Names freed by the cut are reused on paste instead of being renumbered.
  EXPECT_EQ(all[2]->Name(), "Rectangle2") << "a name nobody uses any more is kept";
  EXPECT_EQ(all[3]->Name(), "Rectangle3");
  EXPECT_EQ(all[4]->Name(), "Line1");
  EXPECT_EQ(all[2]->Left(), aLeft + 10);
  EXPECT_EQ(all[2]->Top(), aTop + 10);
  EXPECT_EQ(qobject_cast<TLine*>(all[4])->Connection1(), all[2]);
  EXPECT_EQ(staying->Connection2(), nullptr) << "objects already on the surface are never linked";
  EXPECT_FALSE(keep->Focused());

  // The pasted objects answer the editor's mouse handling: dragging one drags the selection.
  Settle();
  const int otherTop = all[3]->Top();
  // Dragging the pasted Rectangle2 down 30 pixels also moves Rectangle3, showing both are selected
  // and answer the mouse.
  Drag(Centre(all[2]), Centre(all[2]) + QPoint(0, 30));
  EXPECT_EQ(all[3]->Top(), otherTop + 30);
}

TEST_F(ClipboardTest, NothingHappensWithoutASelectionOrWithoutOurFormat) {
  auto* box = AddBox("Rectangle1", 40, 30, 100, 60);
  // Plain text shaped like a copied section is still not accepted; only the private format is.
  QGuiApplication::clipboard()->setText(QStringLiteral("[TRectangle:Rectangle9]\r\nLeft=5\r\n"));

  Shortcut(Qt::Key_C);  // nothing focused: the clipboard stays as it was
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("[TRectangle:Rectangle9]\r\nLeft=5\r\n"));

  box->SetFocused(true);
  Shortcut(Qt::Key_V);  // plain text is not ours: no object, and the selection stays
  EXPECT_EQ(Objects(), QList<TDrawObject*>{box});
  EXPECT_TRUE(box->Focused());
}

TEST_F(ClipboardTest, PayloadIsZeroTerminatedUtf16WithCrLfAfterEveryLine) {
  // 998 characters of U+00E4 take 1996 bytes; CR LF adds 4 and the closing zero unit 2, giving
  // 2002.
  const QString line = QString(998, u'ä');
  const QByteArray block = ObjectsClipboardPayload({line});
  ASSERT_EQ(block.size(), 2002) << "998 characters, CR LF and the zero";
  EXPECT_EQ(block.mid(0, 2), QByteArray("\xe4\x00", 2)) << "little-endian UTF-16";
  // The block ends with CR, LF and a zero unit, each two bytes in little-endian order.
  EXPECT_EQ(block.right(6), QByteArray("\r\0\n\0\0\0", 6));
  EXPECT_EQ(ObjectsClipboardLines(block), QStringList{line});

  // Blocks from elsewhere: without the zero, with bytes after it, with an odd byte, other line ends.
  struct Row {
    QByteArray bytes;
    QStringList lines;
  };
  // Widens ASCII text to UTF-16LE by putting a zero byte after each character; it is fit for ASCII
  // only.
  const auto utf16 = [](const char* s) {
    QByteArray b;
    for (const char* p = s; *p; ++p) b += QByteArray(1, *p) + QByteArray(1, '\0');
    return b;
  };
  // Rows: no terminator still yields the last line; reading stops at a zero unit, dropping Left=9;
  // bare LF and bare CR also end lines and a trailing odd byte is dropped; an empty block gives no
  // lines.
  const Row rows[] = {
      {utf16("[A]\r\nk=v"), {"[A]", "k=v"}},
      {utf16("[A]\r\n") + QByteArray(2, '\0') + utf16("Left=9\r\n"), {"[A]"}},
      {utf16("x\ny\rz") + QByteArray(1, 'q'), {"x", "y", "z"}},
      {QByteArray(), {}},
  };
  // The hex dump names the failing row in the message.
  for (const Row& r : rows) EXPECT_EQ(ObjectsClipboardLines(r.bytes), r.lines) << r.bytes.toHex().constData();
}

TEST_F(ClipboardTest, MalformedClipboardTextLoadsWhatItCan) {
  auto* old = AddBox("Rectangle1", 0, 0, 50, 50);
  old->SetFocused(true);
  // The text holds a line before any section, an unknown class, a TSolid, a rectangle whose name
  // is taken and whose Left is not a number, and a line with cut-off points and a Connection1
  // naming no object.
  const QString text = QStringLiteral(
      "garbage before any section\r\n"
      "[TUnknown:X1]\r\nLeft=1\r\n\r\n"
      "[TSolid:Solid1]\r\nLeft=1\r\n\r\n"
      "[TRectangle:Rectangle1]\r\nLeft=abc\r\nTop=70\r\nWidth=120\r\nHeight=50\r\n\r\n"
      "[TLine:Line7]\r\nButtonCount=2\r\nBtnPoints=(5,5) "
      "(40\r\nConnection1=DEADBEEF\r\nLeft=300\r\nTop=20\r\n");
  PutOnClipboard(ObjectsClipboardPayload(text.split(QStringLiteral("\r\n"))));

  form->actPaste->trigger();
  const QList<TDrawObject*> all = Objects();
  // Only the rectangle and the line are created besides the old box; the unknown class and TSolid
  // sections yield nothing.
  ASSERT_EQ(all.size(), 3);
  EXPECT_FALSE(old->Focused());
  // Rectangle1 is taken by the old box, so the copy becomes Rectangle2; Line7 is free and kept.
  EXPECT_EQ(all[1]->Name(), "Rectangle2");
  EXPECT_EQ(all[1]->Left(), 0 + 10) << "Left=abc is lost, the rest applies";
  // Top=70 plus the 10-pixel offset gives 80; the line's Left=300 likewise gives 310.
  EXPECT_EQ(all[1]->Top(), 80);
  EXPECT_EQ(all[1]->Width(), 120);
  auto* line = qobject_cast<TLine*>(all[2]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Name(), "Line7");
  EXPECT_EQ(line->Connection1(), nullptr);
  EXPECT_EQ(line->Left(), 310);
  EXPECT_TRUE(line->Focused());
  EXPECT_FALSE(form->fPastingFromClipboard);
}

TEST_F(ClipboardTest, DrawingCopiesAsBitmapOnTheBackgroundAndAsSvgOfTheSameSize) {
  // The background pixel is read below as red 0x99, green 0x66, blue 0x33, so the colour value
  // keeps red in its low byte.
  form->SetColor(0x00336699);
  auto* top = AddBox("Rectangle1", 40, 30, 100, 60);
  auto* bottom = AddBox("Rectangle2", 300, 190, 100, 60);
  Settle();
  // The boxes' own bounds after the first paint span 40,30 to 400,250.
  ASSERT_EQ(
      TRect(top->Left(), top->Top(), bottom->Left() + bottom->Width(), bottom->Top() + bottom->Height()),
      TRect(40, 30, 400, 250));
  bottom->SetFocused(true);  // a selection does not narrow the copy

  form->actCopyAsBitmap->trigger();
  const QImage image = QGuiApplication::clipboard()->image();
  // The image covers only the objects' bounds: 400 - 40 = 360 wide and 250 - 30 = 220 high.
  ASSERT_EQ(image.size(), QSize(360, 220));
  const QRgb background = qRgb(0x99, 0x66, 0x33);
  EXPECT_EQ(image.pixel(359, 0), background) << "uncovered corner";
  EXPECT_EQ(image.pixel(0, 219), background);
  // The boxes' middles hold their fill, at their places relative to the drawing's corner.
  const QRgb fill = ToQColor(ColorToRGB(top->Color())).rgb();
  // Pixels are relative to the drawing's corner at 40,30: the top box's middle at 90,60 becomes
  // 50,30 in the image.
  EXPECT_EQ(image.pixel(top->Left() - 40 + top->Width() / 2, top->Top() - 30 + top->Height() / 2), fill);
  EXPECT_EQ(image.pixel(bottom->Left() - 40 + bottom->Width() / 2, bottom->Top() - 30 + bottom->Height() / 2),
            fill);

  form->actCopyAsMetafile->trigger();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // The vector copy is offered as SVG with the same 360 by 220 box, left transparent where no
  // object covers it.
  ASSERT_TRUE(data->hasFormat("image/svg+xml"));
  QSvgRenderer svg(data->data("image/svg+xml"));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBox(), QRect(0, 0, 360, 220));
  QImage drawn(360, 220, QImage::Format_ARGB32);
  drawn.fill(Qt::transparent);
  {
    QPainter p(&drawn);
    svg.render(&p);
  }
  EXPECT_EQ(qAlpha(drawn.pixel(359, 0)), 0) << "no background in the vector copy";
  EXPECT_EQ(drawn.pixel(top->Width() / 2, top->Height() / 2), fill);
}

TEST_F(ClipboardTest, BitmapCopyFitsObjectsThatWereNeverPaintedFirst) {
  // Far outside the window: nothing here is painted before the copy.
  auto* a = AddBox("Rectangle1", 2000, 1500, 100, 60);
  auto* b = AddBox("Rectangle2", 2300, 1700, 100, 60);
  Connect("Line1", a, b);
  form->actCopyAsBitmap->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(400, 260));
}

TEST_F(ClipboardTest, PictureCopiesOfAnEmptySurfaceLeaveTheClipboardAlone) {
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  // With no objects neither copy writes to the clipboard, so the earlier text survives both.
  form->actCopyAsBitmap->trigger();
  form->actCopyAsMetafile->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(ClipboardTest, SavePictureWritesTheStoredBytesOfTheOnlyFocusedPicture) {
  QTemporaryDir dir;
  QImage img(7, 5, QImage::Format_RGB32);
  img.fill(Qt::red);
  const QString source = dir.filePath("in.bmp");
  ASSERT_TRUE(img.save(source, "BMP"));
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();

  auto* pic = new TPic(form.get());
  pic->SetParent(form->ScrollBox1);
  pic->LoadPicFromFile(source);
  // A 90-degree rotation shows that the saved file holds the loaded bytes, not a re-rendered
  // image.
  pic->SetAngle(90);
  auto* box = AddBox("Rectangle1", 200, 10, 40, 40);
  const QString target = dir.filePath("out.bmp");
  int dialogs = 0;
  // The dialog is never shown: the lambda counts calls, picks the target file and reports the
  // dialog accepted.
  form->ExecuteFileDialog = [&](QFileDialog* d) {
    ++dialogs;
    d->selectFile(target);
    return true;
  };

  pic->SetFocused(true);
  box->SetFocused(true);
  // Saving needs exactly one focused object; with two, not even the dialog opens.
  form->actSavePicToBMP->trigger();  // two objects focused: nothing
  EXPECT_EQ(dialogs, 0);
  box->SetFocused(false);
  form->actSavePicToBMP->trigger();
  EXPECT_EQ(dialogs, 1);
  QFile out(target);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), bytes) << "the bytes as loaded, whatever the rotation";

  // A file in a directory that does not exist cannot be written.
  const QString unwritable = dir.filePath("missing/out.bmp");
  form->ExecuteFileDialog = [&](QFileDialog* d) {
    d->selectFile(unwritable);
    return true;
  };
  // The handler is called directly so its exception reaches EXPECT_THROW instead of passing
  // through Qt's signal dispatch.
  EXPECT_THROW(form->actSavePicToBMPClick(), EToolkitError);
}

// ---- Two running programs ----

// One side of the exchange, run as a program of its own on a shared X display. Not a test by
// itself: it does its part only when the test below starts it with VELLUMO_CLIPBOARD_ROLE set.
TEST(ClipboardPeer, Role) {
  const QByteArray role = qgetenv("VELLUMO_CLIPBOARD_ROLE");
  // The role variable comes from the script in ClipboardBetweenPrograms; in an ordinary run the
  // test is skipped.
  if (role.isEmpty()) GTEST_SKIP() << "runs only as a peer of ClipboardBetweenPrograms";
  const QString dir = qEnvironmentVariable("VELLUMO_CLIPBOARD_DIR");
  RegisterGlyphonClasses();
  TAppForm form;
  form.show();
  QElapsedTimer clock;
  clock.start();
  // The copier copies one selected box, writes the copied marker for the script, then keeps its
  // event loop running until the done marker appears or 60 seconds pass.
  if (role == "copy") {
    auto* box = new TRectangle(&form);
    box->SetName("Rectangle1");
    box->SetParent(form.ScrollBox1);
    box->SetBounds(40, 30, 100, 60);
    box->SetFocused(true);
    QCoreApplication::processEvents();
    form.actCopy->trigger();
    QFile(dir + "/copied").open(QIODevice::WriteOnly);
    // The clipboard's contents live in the program that copied them: serve them until done.
    while (!QFile::exists(dir + "/done") && clock.elapsed() < 60000) QTest::qWait(20);
    return;
  }
  // The paster waits up to 20 seconds for the objects format to arrive from the other program
  // before pasting.
  const auto offered = [] {
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    return d && d->hasFormat(ObjectsClipboardFormat);
  };
  while (!offered() && clock.elapsed() < 20000) QTest::qWait(20);
  form.actPaste->trigger();
  QFile out(dir + "/pasted");
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // One line per object, name then left and top, for the parent test to compare.
  for (TDrawObject* o : DrawObjectsOf(form.ScrollBox1))
    out.write(QStringLiteral("%1 %2 %3\n").arg(o->Name()).arg(o->Left()).arg(o->Top()).toUtf8());
}

TEST(ClipboardBetweenPrograms, ObjectsPastedInAnotherInstanceKeepTheirNames) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  if (xvfb.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed: no X display to share between two programs";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The test binary runs itself twice, each run filtered to ClipboardPeer.Role.
  const QString self = QCoreApplication::applicationFilePath();
  // Both programs on one display; the copier keeps serving until the paster has finished.
  const QString script = QStringLiteral(
      "export QT_QPA_PLATFORM=xcb VELLUMO_CLIPBOARD_DIR=\"$1\"\n"
      "VELLUMO_CLIPBOARD_ROLE=copy \"$2\" --gtest_filter=ClipboardPeer.Role >\"$1/copy.log\" 2>&1 &\n"
      "i=0; while [ ! -e \"$1/copied\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
      "VELLUMO_CLIPBOARD_ROLE=paste \"$2\" --gtest_filter=ClipboardPeer.Role >\"$1/paste.log\" 2>&1\n"
      "r=$?; touch \"$1/done\"; wait; exit $r\n");
  // The script starts the copier in the background, waits up to 600 times 0.05 seconds for its
  // marker, runs the paster, then touches done so the copier stops, waits for it and exits with
  // the paster's status.
  QProcess run;
  // -a picks a free display; the sh after the script is $0, so the directory becomes $1 and the
  // binary $2.
  run.start(xvfb, {"-a", "-s", "-screen 0 800x600x24", "sh", "-c", script, "sh", dir.path(), self});
  ASSERT_TRUE(run.waitForFinished(120000)) << "the two programs did not finish";
  QFile log(dir.filePath("paste.log"));
  log.open(QIODevice::ReadOnly);
  // On failure the message carries the runner's stderr and the paster's log.
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().constData() << log.readAll().constData();
  QFile pasted(dir.filePath("pasted"));
  ASSERT_TRUE(pasted.open(QIODevice::ReadOnly));
  // The box copied at 40,30 lands at 50,40 and keeps its name, since Rectangle1 is free in the
  // other program.
  EXPECT_EQ(QString::fromUtf8(pasted.readAll()), QStringLiteral("Rectangle1 50 40\n"));
}

}  // namespace
