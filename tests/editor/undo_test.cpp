// Undo and redo in the main window, driven by real mouse and key events and by the window's
// actions: each kind of step comes back exactly, the steps are as large as one command, the
// modified mark follows the history, and a long random session undoes and redoes exactly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "Glyphon2.h"
#include "document.h"
#include "main.h"
#include "objInspector.h"
#include "rotation.h"
#include "test_support.h"
#include "valuelist.h"

namespace {

class UndoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    form = std::make_unique<TAppForm>();
    form->resize(900, 700);
    form->ExecuteMessageBox = [this](QMessageBox* box) -> int {
      questions << box->text();
      return answer;
    };
    form->InputQuery = [](const QString&, const QString&, QString&) { return false; };
    form->ExamplesFolder = SourcePath(QStringLiteral("resources/Examples/"));
    form->show();
    QCoreApplication::processEvents();
    surface = form->ScrollBox1;
  }

  // A document through File > Open: two boxes, a line attached to both, a free line and a
  // polygon, all of it the drawing's clean state.
  template <class T>
  T* Put(int left, int top) {
    auto* o = new T(form.get());
    AssignUniqueName(o);
    o->SetParent(surface);
    o->SetBounds(left, top, o->Width(), o->Height());
    return o;
  }
  void OpenDiagram() {
    auto* a = Put<TRectangle>(40, 40);
    auto* b = Put<TRectangle>(320, 220);
    auto* link = Put<TLine>(0, 0);
    link->SetConnection1(a);
    link->SetConnection2(b);
    Put<TLine>(60, 400);
    Put<TPolygon>(560, 60);
    const QString path = dir.filePath(QStringLiteral("diagram.vlmx"));
    QString error;
    ASSERT_TRUE(SaveDocumentFile(path, DrawObjectsOf(surface), &error)) << error.toStdString();
    ASSERT_TRUE(form->OpenDocument(path));
    Paint();
  }

  TDrawObject* Object(const QString& name) const {
    for (TDrawObject* o : DrawObjectsOf(surface))
      if (o->Name() == name) return o;
    return nullptr;
  }
  QList<TDrawObject*> Focused() const {
    QList<TDrawObject*> out;
    for (TDrawObject* o : DrawObjectsOf(surface))
      if (o->Focused()) out << o;
    return out;
  }
  // The document text as Save writes it, one string, so a difference reads as text.
  std::string Text() const { return form->Document->Text().join(u'\n').toStdString(); }
  // One paint: objects fit their bounds and draw the bitmaps hit tests read.
  void Paint() { surface->grab(); }

  static QPoint Centre(const TControl* c) {
    return QPoint(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2);
  }
  // A button of an object in surface coordinates.
  static QPoint Button(const TDrawObject* o, int i) {
    const TPoint p = o->Buttons().at(static_cast<size_t>(i));
    return QPoint(o->Left() + p.X, o->Top() + p.Y);
  }
  // Presses that follow each other are never taken for a double click: they are apart in
  // time (the wait) or, in the random session, in place.
  void Press(QPoint p, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(surface, Qt::LeftButton, mods, p);
  }
  void Release(QPoint p, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseRelease(surface, Qt::LeftButton, mods, p);
  }
  void Drag(QPoint from, QPoint to, int moves = 2) {
    Press(from);
    for (int i = 1; i <= moves; ++i) QTest::mouseMove(surface, from + (to - from) * i / moves);
    Release(to);
  }
  void Click(QPoint p, Qt::KeyboardModifiers mods = {}) {
    Press(p, mods);
    Release(p, mods);
  }
  void Pause() { QTest::qWait(QApplication::doubleClickInterval() + 20); }
  void Trigger(QAction* a) {
    form->ActionManager1->UpdateActions();
    a->trigger();
  }
  void Key(int key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(surface, Qt::Key(key), mods); }
  // Runs a creation action as if its menu had been opened with the pointer at a surface point.
  TDrawObject* Add(QAction* action, int left, int top) {
    form->popupPt = TPoint::fromQPoint(form->ScrollBox1View->viewport()->mapToGlobal(QPoint(left, top)));
    const int before = surface->ControlCount();
    action->trigger();  // the idle update would take popupPt from the pointer
    Paint();
    return surface->ControlCount() == before ? nullptr
                                             : qobject_cast<TDrawObject*>(surface->Controls().last());
  }
  // The caption as the window shows it, with the modified mark.
  QString ShownCaption() const {
    QString t = form->windowTitle();
    return t.replace(QStringLiteral("[*]"), form->isWindowModified() ? QStringLiteral("*") : QString());
  }

  QTemporaryDir dir;
  std::unique_ptr<TAppForm> form;
  TControlHost* surface = nullptr;
  QStringList questions;
  int answer = QMessageBox::Discard;
};

}  // namespace

// Each kind of command: it adds exactly one step, named after it; undo and redo give back the
// document text before and after it exactly.
TEST_F(UndoTest, EveryKindOfCommandIsOneStepThatUndoesAndRedoesExactly) {
  struct Case {
    const char* step;
    std::function<void()> select;  // before the command; changes nothing
    std::function<void()> command;
  };
  auto selectAll = [this] { Trigger(form->actSelectAll); };
  auto pick = [this](const char* name) {
    return [this, name] {
      Pause();
      Click(Centre(Object(QString::fromLatin1(name))));
      Pause();
    };
  };
  auto pickButtonOf = [this](const char* name, int button) {
    return [this, name, button] {
      Pause();
      Click(Centre(Object(QString::fromLatin1(name))));
      Pause();
      TDrawObject* o = Object(QString::fromLatin1(name));
      form->popupPt = TPoint::fromQPoint(surface->mapToGlobal(Button(o, button)));
    };
  };
  const Case cases[] = {
      {"New Rectangle", [] {}, [this] { Add(form->actRectangle, 200, 420); }},
      {"New Line", [] {}, [this] { Add(form->actLine, 420, 420); }},
      {"Delete", pick("Rectangle1"), [this] { Trigger(form->actDelete); }},
      {"Delete", selectAll, [this] { Trigger(form->actDelete); }},
      {"Cut", pick("Rectangle2"), [this] { Trigger(form->actCut); }},
      {"Paste",
       [this, selectAll] {
         selectAll();
         Trigger(form->actCopy);
       },
       [this] { Trigger(form->actPaste); }},
      {"Move", pick("Rectangle1"),
       [this] { Drag(Centre(Object("Rectangle1")), Centre(Object("Rectangle1")) + QPoint(37, 21)); }},
      {"Move", pick("Line2"),
       [this] { Drag(Button(Object("Line2"), 0), Button(Object("Line2"), 0) + QPoint(-20, 33)); }},
      {"Align Left", selectAll, [this] { Trigger(form->actAlignLeft); }},
      {"Align Bottom", selectAll, [this] { Trigger(form->actAlignBottom); }},
      {"Space Equally Horizontally", selectAll, [this] { Trigger(form->actSpaceHorz); }},
      {"Space Equally Vertically", selectAll, [this] { Trigger(form->actSpaceVert); }},
      {"Bring to Front", pick("Rectangle1"), [this] { Trigger(form->actBringToFront); }},
      {"Send to Back", pick("Polygon1"), [this] { Trigger(form->actSendToBack); }},
      {"Flip Horizontally", pick("Polygon1"), [this] { Trigger(form->actFlip); }},
      {"Grow Line from Top", pick("Line2"), [this] { Trigger(form->actGrowTop); }},
      {"Split Polygon Button", pickButtonOf("Polygon1", 1), [this] { form->SplitPolyButton1->trigger(); }},
      {"Delete Polygon Button", pickButtonOf("Polygon1", 1), [this] { form->DeletePolyButton1->trigger(); }},
      {"Move", pick("Rectangle2"), [this] { Key(Qt::Key_Right, Qt::ShiftModifier); }},
      {"Background Color", [] {},
       [this] {
         form->ExecuteColorDialog = [](QColorDialog* d) {
           d->setCurrentColor(QColor(10, 20, 30));
           return true;
         };
         Trigger(form->actBackground);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    SetUp();
    OpenDiagram();
    c.select();
    const std::string before = Text();
    const int background = form->Color();
    ASSERT_FALSE(form->actUndo->isEnabled());
    c.command();
    Paint();
    ASSERT_EQ(form->Document->StepCount(), 1);
    EXPECT_EQ(form->actUndo->text(), QStringLiteral("&Undo ") + c.step);
    EXPECT_TRUE(form->actUndo->isEnabled());
    EXPECT_FALSE(form->actRedo->isEnabled());
    const std::string after = Text();
    const int changedBackground = form->Color();
    EXPECT_TRUE(after != before || changedBackground != background) << "the command changed nothing";
    for (int round = 0; round < 2; ++round) {
      Trigger(form->actUndo);
      EXPECT_EQ(Text(), before);
      EXPECT_EQ(form->Color(), background);
      EXPECT_EQ(form->actRedo->text(), QStringLiteral("&Redo ") + c.step);
      EXPECT_FALSE(form->actUndo->isEnabled());
      Trigger(form->actRedo);
      EXPECT_EQ(Text(), after);
      EXPECT_EQ(form->Color(), changedBackground);
    }
  }
}

TEST_F(UndoTest, AttachingALineEndByDoubleClickIsOneStep) {
  OpenDiagram();
  TDrawObject* line = Object("Line2");
  const TDrawObject* box = Object("Rectangle2");
  Click(Centre(line));
  Pause();
  // Drag the free end over the box, then double-click it there.
  const QPoint end = Button(line, line->ButtonCount() - 1);
  Drag(end, Centre(box), 4);
  Pause();
  const std::string before = Text();
  const int steps = form->Document->StepCount();
  const QPoint over = Button(line, line->ButtonCount() - 1);
  QTest::mouseDClick(surface, Qt::LeftButton, {}, over);
  ASSERT_EQ(qobject_cast<TConnector*>(line)->Connection2(), box);
  EXPECT_EQ(form->Document->StepCount(), steps + 1);
  EXPECT_EQ(form->actUndo->text(), "&Undo Attach");
  const std::string after = Text();
  Trigger(form->actUndo);
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(qobject_cast<TConnector*>(Object("Line2"))->Connection2(), nullptr);
  Trigger(form->actRedo);
  EXPECT_EQ(Text(), after);
  EXPECT_EQ(qobject_cast<TConnector*>(Object("Line2"))->Connection2(), Object("Rectangle2"));
}

TEST_F(UndoTest, ADragIsOneStepHoweverManyMovesAndAClickIsNone) {
  OpenDiagram();
  TDrawObject* box = Object("Rectangle1");
  const std::string start = Text();
  Click(Centre(box));
  Pause();
  EXPECT_EQ(form->Document->StepCount(), 0) << "a click moves nothing";
  EXPECT_FALSE(form->IsDocumentModified());

  Drag(Centre(box), Centre(box) + QPoint(120, 80), 40);
  EXPECT_EQ(form->Document->StepCount(), 1);
  EXPECT_EQ(box->Left(), 40 + 120);
  // The attached line followed, and comes back with the box.
  Trigger(form->actUndo);
  EXPECT_EQ(Text(), start);
  EXPECT_EQ(Focused(), QList<TDrawObject*>({Object("Rectangle1"), Object("Line1")}));
  EXPECT_FALSE(form->IsDocumentModified());
}

TEST_F(UndoTest, ArrowKeysMoveTheSelectionAndPressesInARowMakeOneStep) {
  OpenDiagram();
  TDrawObject* a = Object("Rectangle1");
  const TDrawObject* line = Object("Line1");
  Click(Centre(a));
  Pause();
  const std::string start = Text();
  const QPoint lineStart = Button(line, 0);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Left);
  EXPECT_EQ(QPoint(a->Left(), a->Top()), QPoint(41, 50));
  EXPECT_NE(Button(line, 0), lineStart) << "the attached line follows";
  EXPECT_EQ(form->Document->StepCount(), 1);
  // Another selection starts another step.
  Trigger(form->actSelectAll);
  EXPECT_EQ(Focused().size(), 5);
  Key(Qt::Key_Up);
  EXPECT_EQ(form->Document->StepCount(), 2);
  Trigger(form->actUndo);
  Trigger(form->actUndo);
  EXPECT_EQ(Text(), start);
}

TEST_F(UndoTest, CancellingTheRotateDialogAddsNoStepAndOkAddsOne) {
  OpenDiagram();
  Click(Centre(Object("Rectangle1")));
  Pause();
  const std::string start = Text();
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    QTimer::singleShot(0, [ok] {
      auto* d = qobject_cast<TRotationForm*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      d->TrackBar1->setValue(45);
      QCoreApplication::processEvents();
      QTest::mouseClick(ok ? d->btnOK : d->btnCancel, Qt::LeftButton);
    });
    Trigger(form->actRotate);
    EXPECT_EQ(form->Document->StepCount(), ok ? 1 : 0);
  }
  EXPECT_EQ(form->actUndo->text(), "&Undo Rotate");
  Trigger(form->actUndo);
  EXPECT_EQ(Text(), start);
}

TEST_F(UndoTest, TheModifiedMarkFollowsTheHistory) {
  OpenDiagram();
  EXPECT_EQ(ShownCaption(), "Vellumo - diagram.vlmx");
  Add(form->actEllipse, 300, 40);
  EXPECT_TRUE(form->isWindowModified());
  EXPECT_EQ(ShownCaption(), "Vellumo - diagram.vlmx*");
  Trigger(form->actUndo);
  EXPECT_FALSE(form->isWindowModified());
  EXPECT_FALSE(form->IsDocumentModified());
  Trigger(form->actRedo);
  EXPECT_TRUE(form->IsDocumentModified());
  Trigger(form->actSave);
  EXPECT_FALSE(form->isWindowModified());
  // Away from the saved point in either direction counts.
  Trigger(form->actUndo);
  EXPECT_TRUE(form->isWindowModified());
  Trigger(form->actRedo);
  EXPECT_FALSE(form->isWindowModified());
  // A new step after an undo leaves the saved point behind for good.
  Trigger(form->actUndo);
  Add(form->actDiamond, 100, 300);
  Trigger(form->actUndo);
  EXPECT_TRUE(form->IsDocumentModified());
  // New starts an empty, unmodified history.
  questions.clear();
  Trigger(form->New1);
  EXPECT_EQ(questions, QStringList{"Save changes to diagram.vlmx?"});
  EXPECT_FALSE(form->actUndo->isEnabled());
  EXPECT_FALSE(form->actRedo->isEnabled());
  EXPECT_FALSE(form->isWindowModified());
}

// An example whose objects refit on reading (a box placed where its buttons do not put it)
// is opened settled: leaving it untouched asks nothing.
TEST_F(UndoTest, ADocumentThatRefitsOnReadingOpensUnmodified) {
  QFile f(SourcePath(QStringLiteral("resources/Examples/Flowchart.vlmx")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray text = f.readAll();
  const qsizetype at = text.indexOf("Left=160");
  ASSERT_GE(at, 0);
  text.replace(at, 8, "Left=200");
  const QString stale = dir.filePath(QStringLiteral("Flowchart.vlmx"));
  QFile out(stale);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text);
  out.close();
  ASSERT_TRUE(form->OpenDocument(stale));
  Paint();
  questions.clear();
  Trigger(form->New1);
  EXPECT_TRUE(questions.isEmpty());
  ASSERT_TRUE(form->OpenDocument(stale));
  form->close();
  EXPECT_TRUE(questions.isEmpty());
}

TEST_F(UndoTest, StepsThatTouchTheInspectorsObjectRefreshOrCloseIt) {
  OpenDiagram();
  TDrawObject* box = Object("Rectangle1");
  Click(Centre(box));
  Pause();
  Trigger(form->actProperties);
  auto* f = form->findChild<TObjInspectForm*>();
  ASSERT_NE(f, nullptr);
  auto row = [f](const QString& key) {
    for (int i = 0; i < f->vle->RowCount(); ++i)
      if (f->vle->Key(i) == key) return i;
    return -1;
  };
  auto type = [f, &row](const QString& key, const QString& text) {
    QLineEdit* e = f->vle->LineEditor(row(key));
    ASSERT_NE(e, nullptr);
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
  };
  const std::string start = Text();
  type("Left", "222");
  EXPECT_EQ(box->Left(), 222);
  EXPECT_EQ(form->actUndo->text(), "&Undo Properties");

  // A changed shadow refits the box; the width row shows the width after the refit.
  type("ShadowSize", "12");
  type("Width", "abc");
  EXPECT_EQ(f->vle->Value(row("Width")), QString::number(box->Width()));
  EXPECT_EQ(form->Document->StepCount(), 2);

  Trigger(form->actUndo);
  Trigger(form->actUndo);
  EXPECT_EQ(Text(), start);
  EXPECT_EQ(f->vle->Value(row("Left")), "40");
  EXPECT_EQ(f->vle->Value(row("ShadowSize")), QString::number(box->ShadowSize()));

  // Undoing the box away closes its inspector.
  Trigger(form->actRedo);
  form->activateWindow();
  Pause();
  Click(Centre(box));
  Trigger(form->actDelete);
  Trigger(form->actUndo);
  Trigger(form->actRedo);
  QCoreApplication::processEvents();
  EXPECT_FALSE(f->isVisible());
}

TEST_F(UndoTest, UndoKeepsTheViewAndSelectsWhatTheStepTouched) {
  OpenDiagram();
  Add(form->actRectangle, 1600, 1400);  // makes the surface scroll
  Trigger(form->actSelectAll);
  Trigger(form->actAlignTop);
  Click(Centre(Object("Polygon1")));
  Pause();
  QCoreApplication::processEvents();
  QScrollBar* h = form->ScrollBox1View->horizontalScrollBar();
  QScrollBar* v = form->ScrollBox1View->verticalScrollBar();
  h->setValue(250);
  v->setValue(std::min(150, v->maximum()));
  const int top = v->value();
  ASSERT_EQ(h->value(), 250);
  Trigger(form->actUndo);  // the box far below comes back
  QCoreApplication::processEvents();
  EXPECT_EQ(h->value(), 250);
  EXPECT_EQ(v->value(), top);
  // Align moved every object but the reference; those are selected now.
  QStringList names;
  for (TDrawObject* o : Focused()) names << o->Name();
  names.sort();
  EXPECT_EQ(names, (QStringList{"Line1", "Line2", "Polygon1", "Rectangle2", "Rectangle3"}));
}

TEST_F(UndoTest, TheHistoryIsBoundedByStepsAndByMemory) {
  OpenDiagram();
  form->Document->SetLimits(5, qint64(1) << 30);
  QList<std::string> texts{Text()};
  for (int i = 0; i < 8; ++i) {
    Add(form->actEllipse, 100 + 30 * i, 520);
    texts << Text();
  }
  EXPECT_EQ(form->Document->StepCount(), 5);
  for (int i = 0; i < 5; ++i) Trigger(form->actUndo);
  EXPECT_FALSE(form->actUndo->isEnabled());
  EXPECT_EQ(Text(), texts[3]);
  // The opened state was dropped: no way back to it, so the document stays modified.
  EXPECT_TRUE(form->IsDocumentModified());

  // By memory: a step larger than the limit leaves only itself.
  form->Document->SetLimits(1000, 4096);
  Trigger(form->actSelectAll);
  Key(Qt::Key_Left);
  EXPECT_EQ(form->Document->StepCount(), 1);
  EXPECT_GT(form->Document->HistoryBytes(), 4096);
  Trigger(form->actUndo);
  EXPECT_EQ(Text(), texts[3]);
}

// The property: any session of edits, undone to its start and redone to its end, passes
// through exactly the texts it went through.
TEST_F(UndoTest, RandomSessionsUndoAndRedoThroughEveryTextExactly) {
  for (quint32 seed : {1u, 7u}) {
    SCOPED_TRACE(seed);
    SetUp();
    const QList<QAction*> creators = {
        form->actRectangle, form->actDiamond, form->actEllipse, form->actPlainText,  form->actArc,
        form->actPolygon,   form->actStar,    form->actArrow,   form->actSolidPoint, form->actLine,
        form->actLLine,     form->actZLine,   form->actBezier,  form->actSolidBezier};
    ASSERT_TRUE(form->OpenDocument(form->ExamplePath(QStringLiteral("Flowchart.vlmx"))));
    Paint();
    QRandomGenerator rng(seed);
    QMap<int, std::string> texts;  // by the number of steps done
    texts[0] = Text();
    QPoint lastPress(-100, -100);
    auto somewhere = [&] {
      QPoint p;
      do p = QPoint(rng.bounded(20, 860), rng.bounded(20, 600));
      while ((p - lastPress).manhattanLength() < 30);
      lastPress = p;
      return p;
    };
    auto randomObject = [&]() -> TDrawObject* {
      const QList<TDrawObject*> all = DrawObjectsOf(surface);
      return all.isEmpty() ? nullptr : all[rng.bounded(static_cast<int>(all.size()))];
    };
    for (int edit = 0; edit < 200; ++edit) {
      switch (rng.bounded(10)) {
        case 0:
          Add(creators[rng.bounded(static_cast<int>(creators.size()))], rng.bounded(10, 800),
              rng.bounded(10, 560));
          break;
        case 1:
        case 2: {  // drag an object, or one of its buttons
          TDrawObject* o = randomObject();
          if (!o) break;
          QPoint from = rng.bounded(2) ? Centre(o) : Button(o, rng.bounded(o->ButtonCount()));
          if ((from - lastPress).manhattanLength() < 30) break;
          lastPress = from;
          Drag(from, from + QPoint(rng.bounded(-60, 61), rng.bounded(-60, 61)), 3);
          break;
        }
        case 3: {  // a rubber band, then maybe delete or cut what it caught
          const QPoint a = somewhere();
          Drag(a, a + QPoint(rng.bounded(50, 300), rng.bounded(50, 300)), 2);
          texts[form->Document->StepCount()] = Text();  // the press may have caught an object
          if (rng.bounded(2)) Trigger(rng.bounded(2) ? form->actDelete : form->actCut);
          break;
        }
        case 4: {
          QAction* arrange[] = {form->actAlignLeft,    form->actAlignTop,     form->actAlignCenterHorz,
                                form->actSpaceHorz,    form->actSpaceVert,    form->actEqualWidths,
                                form->actEqualHeights, form->actBringToFront, form->actSendToBack};
          Trigger(arrange[rng.bounded(9)]);
          break;
        }
        case 5: {
          const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
          Key(keys[rng.bounded(4)], rng.bounded(2) ? Qt::ShiftModifier : Qt::NoModifier);
          break;
        }
        case 6:
          Trigger(form->actCopy);
          Trigger(form->actPaste);
          break;
        case 7: {
          QAction* shape[] = {form->actFlip, form->actGrow, form->actGrowTop, form->actShrink,
                              form->actShrinkTop};
          Trigger(shape[rng.bounded(5)]);
          break;
        }
        case 8:
          Trigger(form->actSelectAll);
          break;
        default:
          Click(somewhere());
          break;
      }
      Paint();
      texts[form->Document->StepCount()] = Text();
    }
    const int steps = form->Document->StepCount();
    ASSERT_GT(steps, 50);
    for (int i = steps - 1; i >= 0; --i) {
      const QString name = form->Document->UndoName();
      Trigger(form->actUndo);
      ASSERT_EQ(Text(), texts.value(i)) << "undone to step " << i << ": " << name.toStdString();
    }
    EXPECT_FALSE(form->IsDocumentModified());
    for (int i = 1; i <= steps; ++i) {
      Trigger(form->actRedo);
      ASSERT_EQ(Text(), texts.value(i)) << "redone to step " << i;
    }
  }
}
