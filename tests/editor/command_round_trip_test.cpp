// Whatever the editor's commands leave, the document reader reproduces: after every step of a
// random sequence of arrange and shape commands, inspector edits and mouse edits made through
// the window, the drawing is written, read onto a fresh surface, laid out and written again,
// and the two texts must be the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <functional>
#include <memory>
#include <random>

#include "Glyphon2.h"
#include "fresh_settings.h"
#include "main.h"
#include "modal_watch.h"
#include "objInspector.h"
#include "rotation.h"
#include "test_support.h"
#include "valuelist.h"

namespace {

// The document text of a surface, laid out first as every reader of geometry does.
QString WrittenText(TControlHost* surface) {
  LayOutDrawing(surface);
  return SaveObjectsToText(DrawObjectsOf(surface));
}

// Whether the text, read onto a fresh surface and laid out, writes itself again unchanged.
::testing::AssertionResult ReadsBackAsWritten(const QString& text) {
  QObject owner;
  TControlHost host;
  LoadObjectsFromText(text, &owner, &host, nullptr);
  const QString again = WrittenText(&host);
  if (again == text) return ::testing::AssertionSuccess();
  const QStringList a = text.split(QStringLiteral("\r\n")), b = again.split(QStringLiteral("\r\n"));
  QString section;
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const QString x = a.value(i), y = b.value(i);
    if (x.startsWith(u'[')) section = x;
    if (x != y)
      return ::testing::AssertionFailure()
             << "in " << section.toStdString() << " line " << i << ": written \"" << x.toStdString()
             << "\", read back as \"" << y.toStdString() << "\"";
  }
  return ::testing::AssertionFailure() << "the texts differ";
}

class CommandRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGlyphonClasses();
    form = std::make_unique<TAppForm>();
    form->resize(1200, 900);
    form->show();
    QCoreApplication::processEvents();
    surface = form->ScrollBox1;
    form->ExamplesFolder = SourcePath(QStringLiteral("resources/Examples/"));
    // Replacing a changed document asks first; the test throws the changes away.
    form->ExecuteMessageBox = [](QMessageBox*) { return int(QMessageBox::Discard); };
  }
  void TearDown() override {
    for (TObjInspectForm* f : form->findChildren<TObjInspectForm*>()) delete f;
  }

  // A rectangle made by the creation command, placed and sized.
  TDrawObject* AddRectangle(int left, int top, int width, int height) {
    form->popupPt = TPoint::fromQPoint(form->ScrollBox1View->viewport()->mapToGlobal(QPoint(left, top)));
    form->actRectangle->trigger();
    TDrawObject* o = Objects().constLast();
    o->SetBounds(left, top, width, height);
    return o;
  }
  QList<TDrawObject*> Objects() const { return DrawObjectsOf(surface); }
  QList<TDrawObject*> Focused() const {
    QList<TDrawObject*> out;
    for (TDrawObject* o : Objects())
      if (o->Focused()) out << o;
    return out;
  }
  template <class T>
  QList<T*> OfClass() const {
    QList<T*> out;
    for (TDrawObject* o : Objects())
      if (auto* t = qobject_cast<T*>(o)) out << t;
    return out;
  }
  // Where the surface shows its top-left corner, in the surface's coordinates.
  QPoint Visible() const { return surface->visibleRegion().boundingRect().topLeft(); }

  // The idle update runs the availability rules before the user reaches a command.
  static void Idle() { QCoreApplication::processEvents(); }

  void Press(QPoint p, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(surface, Qt::LeftButton, mods, p);
  }
  void Release(QPoint p, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseRelease(surface, Qt::LeftButton, mods, p);
  }
  void Click(QPoint p, Qt::KeyboardModifiers mods = {}) {
    Press(p, mods);
    Release(p, mods);
  }
  void Drag(QPoint from, QPoint to) {
    Press(from);
    QTest::mouseMove(surface, (from + to) / 2);
    QTest::mouseMove(surface, to);
    Release(to);
  }
  static QPoint Centre(const TControl* c) {
    return QPoint(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2);
  }
  static QPoint ButtonOnSurface(const TDrawObject* o, int i) {
    const TPoint p = o->ClientToParent(o->Button(i));
    return QPoint(p.X, p.Y);
  }

  // Turns the one selected object through the rotate dialog by `steps` degrees.
  void RotateBy(int steps) {
    fModalWatch.WhenModalShows([steps](QWidget* w) {
      auto* d = qobject_cast<TRotationForm*>(w);
      if (!d) return;
      for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(d->TrackBar1, steps > 0 ? Qt::Key_Right : Qt::Key_Left);
      QCoreApplication::processEvents();
      QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->windowHandle(), Qt::Key_R, Qt::ControlModifier);
  }

  // Opens the inspector of the one selected object and types a value into a row.
  void TypeInInspector(const QString& key, const QString& text) {
    form->actProperties->trigger();
    Idle();
    const QList<TObjInspectForm*> forms = form->findChildren<TObjInspectForm*>();
    ASSERT_FALSE(forms.isEmpty());
    TObjInspectForm* f = forms.constLast();
    int row = -1;
    for (int i = 0; i < f->vle->RowCount(); ++i)
      if (f->vle->Key(i) == key) row = i;
    if (row >= 0) {
      if (QLineEdit* e = f->vle->LineEditor(row)) {
        f->activateWindow();
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        Idle();
      }
    }
    f->close();
    Idle();
  }

  // Selects one solid alone by a click on its middle, unless one object is selected already.
  template <class Pick>
  QString SelectOne(Pick& pick) {
    if (Focused().size() == 1) return Focused().constFirst()->Name();
    const QList<TSolid*> solids = OfClass<TSolid>();
    if (solids.isEmpty()) return QStringLiteral("no solid");
    TSolid* s = solids[pick(solids.size())];
    // A click on the bare surface first, or the click on a selected solid keeps the others.
    const QRect view = surface->visibleRegion().boundingRect();
    const QPoint bare = view.bottomRight() - QPoint(4, 4);
    if (!surface->ControlAtPos(TPoint(bare.x(), bare.y()))) Click(bare);
    Click(Centre(s));
    return QStringLiteral("click %1").arg(s->Name());
  }

  // One random step; returns what it did, for the failure message.
  QString Step(std::mt19937& rng) {
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QList<TDrawObject*> objects = Objects();
    if (objects.isEmpty()) return QStringLiteral("nothing");
    const QList<TSolid*> solids = OfClass<TSolid>();
    switch (pick(7)) {
      case 0: {  // select everything with a rubber band from the bare corner of the view
        const QPoint corner = Visible() + QPoint(2, 2);
        Drag(corner + QPoint(surface->ControlsExtent().width(), surface->ControlsExtent().height()), corner);
        return QStringLiteral("rubber band");
      }
      case 1: {  // select one solid, or add it to the selection
        if (solids.isEmpty()) return QStringLiteral("no solid");
        TSolid* s = solids[pick(solids.size())];
        const bool add = pick(2) == 1;
        Click(Centre(s), add ? Qt::ShiftModifier : Qt::NoModifier);
        return QStringLiteral("click %1%2").arg(s->Name(), add ? QStringLiteral(" with Shift") : QString());
      }
      case 2: {  // an arrange or shape command
        Idle();
        const QList<QAction*> commands = {form->actAlignLeft,
                                          form->actAlignTop,
                                          form->actAlignRight,
                                          form->actAlignBottom,
                                          form->actAlignCenterHorz,
                                          form->actAlignCenterVert,
                                          form->actSpaceHorz,
                                          form->actSpaceVert,
                                          form->actEqualWidths,
                                          form->actEqualHeights,
                                          form->actSnapToGrid,
                                          form->actBringToFront,
                                          form->actSendToBack,
                                          form->actFlip,
                                          form->actGrow,
                                          form->actGrowTop,
                                          form->actShrink,
                                          form->actShrinkTop};
        QAction* a = commands[pick(commands.size())];
        if (!a->isEnabled() || !a->isVisible())
          return QStringLiteral("%1 (unavailable)").arg(a->objectName());
        a->trigger();
        return a->objectName();
      }
      case 3: {  // turn the one selected object
        const QString chosen = SelectOne(pick);
        if (Focused().size() != 1) return chosen + QStringLiteral(", rotate (no single selection)");
        const int steps = pick(61) - 30;
        RotateBy(steps);
        return chosen + QStringLiteral(", rotate by %1").arg(steps);
      }
      case 4: {  // drag a selected object by its middle
        const QList<TDrawObject*> focused = Focused();
        if (focused.isEmpty()) return QStringLiteral("no selection to drag");
        TDrawObject* o = focused[pick(focused.size())];
        const QPoint d(pick(41) - 20, pick(41) - 20);
        Drag(Centre(o), Centre(o) + d);
        return QStringLiteral("drag %1 by %2,%3").arg(o->Name()).arg(d.x()).arg(d.y());
      }
      case 5: {  // drag a handle of a selected object
        const QList<TDrawObject*> focused = Focused();
        if (focused.isEmpty()) return QStringLiteral("no selection to reshape");
        TDrawObject* o = focused[pick(focused.size())];
        const int b = pick(std::min(o->ButtonCount(), 2));
        const QPoint d(pick(31) - 15, pick(31) - 15);
        Drag(ButtonOnSurface(o, b), ButtonOnSurface(o, b) + d);
        return QStringLiteral("drag button %1 of %2 by %3,%4").arg(b).arg(o->Name()).arg(d.x()).arg(d.y());
      }
      default: {  // type into the inspector of the one selected object
        const QString chosen = SelectOne(pick);
        if (Focused().size() != 1) return chosen + QStringLiteral(", inspector (no single selection)");
        const QStringList keys = {"Left",       "Top",   "Width",       "Height",
                                  "ShadowSize", "Angle", "Pen : Width", "ButtonSize"};
        const QString key = keys[pick(keys.size())];
        int value = 0;
        if (key == "Left" || key == "Top")
          value = pick(400);
        else if (key == "Width" || key == "Height")
          value = 20 + pick(200);
        else if (key == "ShadowSize")
          value = pick(21) - 10;
        else if (key == "Angle")
          value = pick(361) - 180;
        else
          value = 1 + pick(10);
        TypeInInspector(key, QString::number(value));
        return chosen + QStringLiteral(", inspector %1 = %2").arg(key).arg(value);
      }
    }
  }

  // Opens an example and runs `steps` random steps from `seed`, checking the round trip
  // after each.
  void RunSequence(QAction* example, unsigned seed, int steps) {
    example->trigger();
    Idle();
    ASSERT_FALSE(Objects().isEmpty());
    ASSERT_TRUE(ReadsBackAsWritten(WrittenText(surface))) << "as opened";
    std::mt19937 rng(seed);
    QStringList done;
    for (int i = 0; i < steps; ++i) {
      done << Step(rng);
      Idle();
      const ::testing::AssertionResult same = ReadsBackAsWritten(WrittenText(surface));
      ASSERT_TRUE(same) << "seed " << seed << ", after: " << done.join(QStringLiteral("; ")).toStdString();
    }
  }

  std::unique_ptr<TAppForm> form;
  TControlHost* surface = nullptr;

 private:
  TModalWatch fModalWatch;
};

}  // namespace

TEST_F(CommandRoundTrip, RandomEditsOfTheExamplesReadBackAsWritten) {
  const std::pair<QAction*, unsigned> runs[] = {
      {form->Flowchart1, 1}, {form->Diagram11, 2}, {form->Network11, 3}, {form->Charts11, 4},
      {form->Hierarchy1, 5}, {form->Diagram21, 6}, {form->Network21, 7}, {form->Charts21, 8}};
  for (const auto& [example, seed] : runs)
    for (unsigned round = 0; round < 3; ++round) {
      SCOPED_TRACE(example->objectName().toStdString());
      RunSequence(example, seed + 8 * round, 60);
      if (HasFatalFailure()) return;
    }
}

// The case that showed the drift: a turned rectangle given a new height by Equal Heights,
// after an upright one that sets the height.
TEST_F(CommandRoundTrip, TurnedRectangleResizedByEqualHeightsReadsBackAsWritten) {
  TDrawObject* upright = AddRectangle(300, 40, 100, 100);
  TDrawObject* turned = AddRectangle(40, 40, 100, 114);
  Idle();
  Click(QPoint(700, 600));  // the bare surface clears the selection
  Click(Centre(turned));
  RotateBy(10);
  ASSERT_EQ(qobject_cast<TRectangle*>(turned)->Angle(), 10);
  const int before = turned->Height();
  Click(Centre(upright));
  Click(Centre(turned), Qt::ShiftModifier);
  Idle();
  ASSERT_EQ(Focused().size(), 2);
  form->actEqualHeights->trigger();
  LayOutDrawing(surface);
  ASSERT_NE(turned->Height(), before) << "the command changed nothing";
  EXPECT_TRUE(ReadsBackAsWritten(WrittenText(surface)));
}
