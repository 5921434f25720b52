// The shape commands driven through the main window: the rotate dialog by keys and clicks,
// flipping, growing and shrinking lines, polygon buttons under a right click, the template
// inspectors with their preview, and "Reset to Defaults".
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "Glyphon2.h"
#include "fresh_settings.h"
#include "main.h"
#include "modal_watch.h"
#include "objInspector.h"
#include "rotation.h"

namespace {

using TPoints = std::vector<TPoint>;

TPoint Shifted(TPoint p, int dx, int dy) { return TPoint(p.X + dx, p.Y + dy); }

class ShapeCommands : public ::testing::Test {
 protected:
  // The "New ..." commands make objects by class name.
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }
  void SetUp() override {
    form = std::make_unique<TAppForm>();
    form->show();
    QCoreApplication::processEvents();
  }

  template <class T>
  T* Add(int left, int top, int width, int height) {
    auto* o = new T(form.get());
    o->SetParent(form->ScrollBox1);
    o->SetBounds(left, top, width, height);
    return o;
  }
  TLine* AddLine(TPoint from, TPoint to) {
    auto* l = new TLine(form.get());
    l->SetParent(form->ScrollBox1);
    l->DoBtnMove(0, from);
    l->DoBtnMove(1, to);
    return l;
  }

  // Runs `act` with the next modal window once it shows, from inside its own event loop.
  void WhenModalShows(std::function<void(QWidget*)> act) { fModalWatch.WhenModalShows(std::move(act)); }
  // Opens the rotate dialog with Ctrl+R and lets `inDialog` work it.
  void RotateWith(const std::function<void(TRotationForm*)>& inDialog) {
    bool shown = false;
    WhenModalShows([&](QWidget* w) {
      shown = true;
      auto* d = qobject_cast<TRotationForm*>(w);
      ASSERT_NE(d, nullptr);
      inDialog(d);
      // Whatever the test did, the dialog must not outlive it.
      if (d->isVisible()) d->reject();
    });
    Settle();
    // Shortcuts reach only the active window, which a closed dialog leaves to nobody here.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->windowHandle(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    EXPECT_EQ(form->findChild<TRotationForm*>(), nullptr) << "the dialog is freed after use";
  }
  // A right click on the surface at a surface point, as the system delivers it.
  void RightClickSurface(TPoint at) {
    form->PopupMenu = [this](QMenu*, const QPoint& p) {
      // The idle update before the menu records the mouse position there in the full editor.
      form->popupPt = TPoint(p.x(), p.y());
    };
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {},
                      form->ScrollBox1->mapTo(form.get(), QPoint(at.X, at.Y)));
  }

  // Lets the surface paint: objects fit their bounds to their buttons then, as they have
  // always done by the time a user can reach them.
  static void Settle() { QCoreApplication::processEvents(); }

  static TPoints ScreenButtons(const TDrawObject* o) {
    TPoints out;
    for (const TPoint& p : o->Buttons()) out.push_back(o->ClientToScreen(p));
    return out;
  }
  TPoint SurfacePoint(const TDrawObject* o, int btn) const {
    return form->ScrollBox1->ScreenToClient(o->ClientToScreen(o->Button(btn)));
  }

  std::unique_ptr<TAppForm> form;

 private:
  TModalWatch fModalWatch;
};

}  // namespace

TEST_F(ShapeCommands, RotateDialogStartsAtATextSolidsAngleAndTurnsItLive) {
  auto* r = Add<TRectangle>(40, 50, 100, 60);
  r->SetAngle(30);
  r->SetFocused(true);
  RotateWith([&](TRotationForm* d) {
    EXPECT_EQ(d->windowTitle(), "Rotate Object");
    EXPECT_EQ(d->TrackBar1->minimum(), -180);
    EXPECT_EQ(d->TrackBar1->maximum(), 180);
    EXPECT_EQ(d->TrackBar1->value(), 30);
    EXPECT_EQ(d->lblAngle->text(), "&Rotation Angle: 30");
    // Below and to the right of the object.
    EXPECT_EQ(d->pos(), form->ScrollBox1->mapToGlobal(
                            QPoint(r->Left() + r->Width() + 10, r->Top() + r->Height() + 10)));
    EXPECT_TRUE(r->SavedSizeInfo().isTransforming);

    for (int i = 0; i < 15; ++i) QTest::keyClick(d->TrackBar1, Qt::Key_Right);
    EXPECT_EQ(d->lblAngle->text(), "&Rotation Angle: 45");
    // The turn waits for the message the dialog posted itself.
    EXPECT_EQ(r->Angle(), 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(r->Angle(), 45) << "the position is the angle, not a step added to 30";
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(r->Angle(), 45);
  EXPECT_FALSE(r->SavedSizeInfo().isTransforming);

  // Cancel puts the text back at the angle it had when the dialog opened.
  RotateWith([&](TRotationForm* d) {
    EXPECT_EQ(d->TrackBar1->value(), 45);
    QTest::keyClick(d->TrackBar1, Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_EQ(r->Angle(), 180);
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
  });
  EXPECT_EQ(r->Angle(), 45);
  EXPECT_FALSE(r->SavedSizeInfo().isTransforming);
}

TEST_F(ShapeCommands, RotatingALineTurnsItFromWhereTheDialogOpenedAndEscapeTakesItBack) {
  TLine* line = AddLine({60, 60}, {200, 110});
  line->SetFocused(true);
  // An identical line turned by 180 in one step: where a fast drag must end.
  TLine* twin = AddLine({60, 60}, {200, 110});
  Settle();
  twin->BeginTransform();
  twin->Rotate(180);
  twin->EndTransform();
  const TPoints start = ScreenButtons(line);

  RotateWith([&](TRotationForm* d) {
    EXPECT_EQ(d->TrackBar1->value(), 0);
    // Swept back and forth faster than the queue is served.
    for (Qt::Key k : {Qt::Key_End, Qt::Key_Home, Qt::Key_End, Qt::Key_Home, Qt::Key_End})
      QTest::keyClick(d->TrackBar1, k);
    QCoreApplication::processEvents();
    EXPECT_EQ(ScreenButtons(line), ScreenButtons(twin));
    QTest::keyClick(d, Qt::Key_Return);  // OK is the default button
  });
  const TPoints turned = ScreenButtons(line);
  EXPECT_EQ(turned, ScreenButtons(twin));
  EXPECT_NE(turned, start);

  // The track bar starts at 0 again, whatever the line went through before; Escape cancels.
  RotateWith([&](TRotationForm* d) {
    EXPECT_EQ(d->TrackBar1->value(), 0);
    EXPECT_EQ(d->lblAngle->text(), "&Rotation Angle: 0");
    for (int i = 0; i < 3; ++i) QTest::keyClick(d->TrackBar1, Qt::Key_PageUp);
    QCoreApplication::processEvents();
    EXPECT_NE(ScreenButtons(line), turned);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(ScreenButtons(line), turned);
  EXPECT_FALSE(line->SavedSizeInfo().isTransforming);
}

TEST_F(ShapeCommands, RotateOpensNothingUnlessExactlyOneObjectIsSelected) {
  auto* a = Add<TRectangle>(20, 20, 80, 40);
  auto* b = Add<TRectangle>(200, 20, 80, 40);
  for (bool secondToo : {false, true}) {
    a->SetFocused(secondToo);
    b->SetFocused(secondToo);
    bool shown = false;
    WhenModalShows([&](QWidget* w) {
      shown = true;
      w->close();
    });
    form->actRotate->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown) << secondToo;
    EXPECT_FALSE(a->SavedSizeInfo().isTransforming);
    EXPECT_FALSE(b->SavedSizeInfo().isTransforming);
  }
}

TEST_F(ShapeCommands, FlipMirrorsThePolygonOrBandLastSelected) {
  auto* poly = Add<TPolygon>(40, 40, 120, 100);
  // Off its regular place, so that mirroring shows in every vertex.
  poly->DoBtnMove(1, Shifted(poly->Button(1), -20, 5));
  auto* band = Add<TSolidBezier>(200, 40, 160, 100);
  auto* box = Add<TRectangle>(400, 40, 80, 60);
  Settle();

  // Each button's x reflected about the middle of the buttons' extent; y kept.
  const auto mirrored = [](const TPoints& pts) {
    int lo = pts[0].X, hi = pts[0].X;
    for (const TPoint& p : pts) lo = std::min(lo, p.X), hi = std::max(hi, p.X);
    TPoints out;
    for (const TPoint& p : pts) out.push_back(TPoint(lo + hi - p.X, p.Y));
    return out;
  };
  for (TDrawObject* target : std::initializer_list<TDrawObject*>{poly, band}) {
    SCOPED_TRACE(target->metaObject()->className());
    for (TDrawObject* o : std::initializer_list<TDrawObject*>{poly, band, box}) o->SetFocused(o == target);
    const TPoints before = target->Buttons();
    TDrawObject* bystander = target == poly ? static_cast<TDrawObject*>(band) : poly;
    const TPoints other = bystander->Buttons();
    form->actFlip->trigger();
    EXPECT_EQ(target->Buttons(), mirrored(before));
    EXPECT_EQ(bystander->Buttons(), other);
  }

  // The last selected object decides: a rectangle after the polygon is not flipped, and
  // neither is the polygon.
  poly->SetFocused(true);
  band->SetFocused(false);
  box->SetFocused(true);
  const TPoints polyBefore = poly->Buttons(), boxBefore = box->Buttons();
  form->actFlip->trigger();
  EXPECT_EQ(poly->Buttons(), polyBefore);
  EXPECT_EQ(box->Buttons(), boxBefore);
}

TEST_F(ShapeCommands, GrowAndShrinkWorkAtTheNamedEndOfAFreeLine) {
  TLine* line = AddLine({60, 60}, {160, 100});
  line->SetFocused(true);
  const TPoints two = ScreenButtons(line);

  form->actGrowTop->trigger();
  TPoints now = ScreenButtons(line);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(TPoints(now.begin() + 1, now.end()), two) << "the new button comes before the first";
  form->actShrinkTop->trigger();
  EXPECT_EQ(ScreenButtons(line), two);

  form->actGrow->trigger();
  now = ScreenButtons(line);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(TPoints(now.begin(), now.end() - 1), two) << "the new button comes after the last";
  form->actShrink->trigger();
  EXPECT_EQ(ScreenButtons(line), two);
  form->actShrink->trigger();
  EXPECT_EQ(ScreenButtons(line), two) << "two buttons is the least";
}

TEST_F(ShapeCommands, GrowAndShrinkLeaveAnAttachedLineOrAWrongSelectionAlone) {
  auto* box = Add<TRectangle>(300, 200, 100, 60);
  struct Case {
    const char* what;
    bool attachFirst, attachSecond, alsoSelectBox;
  };
  const Case cases[] = {
      {"second end attached", false, true, false},
      {"first end attached", true, false, false},
      {"both ends attached", true, true, false},
      {"free line but two objects selected", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLine* line = AddLine({40, 40}, {120, 90});
    if (c.attachFirst) line->SetConnection1(box);
    if (c.attachSecond) line->SetConnection2(box);
    line->SetFocused(true);
    box->SetFocused(c.alsoSelectBox);
    const TPoints before = ScreenButtons(line);
    for (QAction* a : {form->actGrowTop, form->actGrow, form->actShrinkTop, form->actShrink}) {
      a->trigger();
      EXPECT_EQ(ScreenButtons(line), before) << a->objectName().toStdString();
    }
    delete line;
  }
}

TEST_F(ShapeCommands, SplitAndDeleteActOnThePolygonButtonUnderTheRightClick) {
  auto* poly = Add<TPolygon>(60, 60, 140, 120);
  poly->SetFocused(true);
  Settle();
  ASSERT_EQ(poly->ButtonCount(), 5);
  const TPoint second = SurfacePoint(poly, 2);

  RightClickSurface(second);
  form->SplitPolyButton1->trigger();
  ASSERT_EQ(poly->ButtonCount(), 6);
  // Split into two, one pixel either side of where it was (on the surface: the polygon's
  // bounds refit to its buttons once the command is done).
  EXPECT_EQ(SurfacePoint(poly, 2), Shifted(second, -1, -1));
  EXPECT_EQ(SurfacePoint(poly, 3), Shifted(second, 1, 1));

  const TPoint fourth = poly->Button(4);
  RightClickSurface(SurfacePoint(poly, 4));
  form->DeletePolyButton1->trigger();
  ASSERT_EQ(poly->ButtonCount(), 5);
  for (const TPoint& p : poly->Buttons()) EXPECT_NE(p, fourth);

  // Away from every button: nothing.
  const TPoints before = poly->Buttons();
  for (QAction* a : {form->SplitPolyButton1, form->DeletePolyButton1}) {
    RightClickSurface(form->ScrollBox1->ScreenToClient(poly->ClientToScreen(poly->ObjectMidPoint())));
    a->trigger();
    EXPECT_EQ(poly->Buttons(), before) << a->objectName().toStdString();
  }
}

TEST_F(ShapeCommands, PolygonButtonCommandsLeaveAStarAndAWrongSelectionAlone) {
  auto* star = Add<TStar>(60, 60, 140, 120);
  auto* poly = Add<TPolygon>(260, 60, 140, 120);
  Settle();
  const TPoints starBefore = star->Buttons(), polyBefore = poly->Buttons();
  // A right click focuses an object that is not focused yet, so a wrong selection has to
  // be one the click keeps.
  struct Case {
    const char* what;
    TDrawObject* under;
    bool starFocused, polyFocused;
  };
  const Case cases[] = {
      {"star selected", star, true, false},
      {"polygon and star selected", poly, true, true},
  };
  for (const Case& c : cases) {
    for (QAction* a : {form->SplitPolyButton1, form->DeletePolyButton1}) {
      SCOPED_TRACE(a->objectName().toStdString() + " with " + c.what);
      star->SetFocused(c.starFocused);
      poly->SetFocused(c.polyFocused);
      RightClickSurface(SurfacePoint(c.under, 1));
      a->trigger();
      EXPECT_EQ(star->Buttons(), starBefore);
      EXPECT_EQ(poly->Buttons(), polyBefore);
    }
  }
}

TEST_F(ShapeCommands, TemplateInspectorsShowTheTemplateOnTheirBottomPanel) {
  struct Case {
    QAction* action;
    TDrawObject* templ;
    int panelHeight;
    QMargins inset;
    QStringList hidden;  // a few of the names the window must not list
    QStringList shown;
  };
  const Case cases[] = {
      {form->DefaultLineProperties1,
       form->tmpLine,
       60,
       QMargins(20, 10, 20, 10),
       {"Arrow1", "ButtonCount", "CanFocus", "Connection2", "Left", "Name", "Width"},
       {"Color", "ShadowSize", "Pen : Color"}},
      {form->DefaultSolidProperties1,
       form->tmpSolid,
       80,
       QMargins(10, 10, 10, 10),
       {"Angle", "Centered", "ParentFont", "Rounded", "Strings", "Top", "Height"},
       {"Color", "Font", "Pen : Width", "Padding"}},
  };
  form->SetColor(RGB(230, 240, 250));
  form->fCustomColors->SetList({"ColorA=123456"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action->objectName().toStdString());
    c.action->trigger();
    auto* f = form->findChild<TObjInspectForm*>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Obj(), c.templ);
    EXPECT_EQ(c.templ->Parent(), f->pnlBottom);
    // Before the first paint fits a line's bounds to its buttons.
    const QRect r = QRect(QPoint(0, 0), QSize(f->width(), c.panelHeight)).marginsRemoved(c.inset);
    EXPECT_EQ(c.templ->BoundsRect(), TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    Settle();
    EXPECT_EQ(f->pnlBottom->height(), c.panelHeight);
    EXPECT_EQ(f->pnlBottom->width(), f->width());
    EXPECT_EQ(f->pnlBottom->Color(), form->Color());
    for (const QString& name : c.hidden)
      EXPECT_FALSE(f->PropList().contains(name, Qt::CaseInsensitive)) << name.toStdString();
    for (const QString& row : c.shown) {
      bool listed = false;
      for (int i = 0; i < f->vle->RowCount(); ++i) listed = listed || f->vle->Key(i) == row;
      EXPECT_TRUE(listed) << row.toStdString();
    }
    EXPECT_EQ(f->ColorDialog1.CustomColors, QStringList{"ColorA=123456"});
    // Centred on the main window.
    const QPoint offCentre = f->frameGeometry().center() - form->frameGeometry().center();
    EXPECT_LE(std::abs(offCentre.x()), 2);
    EXPECT_LE(std::abs(offCentre.y()), 2);

    // Custom colours defined in the inspector come back to the editor when it closes, and
    // the template leaves the panel before the panel goes.
    f->ColorDialog1.CustomColors = QStringList{"ColorA=123456", "ColorB=00FF00"};
    QPointer<TObjInspectForm> alive(f);
    QTest::mouseClick(f->btnClose, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(c.templ->Parent(), nullptr);
    EXPECT_EQ(form->fCustomColors->List(), (QStringList{"ColorA=123456", "ColorB=00FF00"}));
    form->fCustomColors->SetList({"ColorA=123456"});
  }
}

TEST_F(ShapeCommands, DefaultSolidPreviewShowsAColourChangeAtOnceAndLeavesObjectsAlone) {
  auto* existing = Add<TRectangle>(20, 20, 100, 60);
  const TColor existingColour = existing->Color();
  form->DefaultSolidProperties1->trigger();
  auto* f = form->findChild<TObjInspectForm*>();
  ASSERT_NE(f, nullptr);
  QCoreApplication::processEvents();
  // Inside the box, clear of the text in its middle and the shadow at its edges.
  const QPoint inside(f->pnlBottom->width() / 5, 24);
  EXPECT_EQ(f->pnlBottom->grab().toImage().pixelColor(inside), ToQColor(form->tmpSolid->Color()));

  int row = -1;
  for (int i = 0; i < f->vle->RowCount(); ++i)
    if (f->vle->Key(i) == "Color") row = i;
  ASSERT_GE(row, 0);
  TDialogRunnerGuard<TColorDialog> answer([](TColorDialog& d, QWidget*) {
    d.Color = RGB(0, 128, 0);
    return true;
  });
  QTest::mouseClick(f->vle->EditButton(row), Qt::LeftButton);
  EXPECT_EQ(form->tmpSolid->Color(), RGB(0, 128, 0));
  EXPECT_EQ(f->pnlBottom->grab().toImage().pixelColor(inside), QColor(0, 128, 0));
  EXPECT_EQ(existing->Color(), existingColour);
  f->close();
}

TEST_F(ShapeCommands, ClosingAnEarlierTemplateInspectorLeavesTheLaterPreviewInPlace) {
  form->DefaultSolidProperties1->trigger();
  QPointer<TObjInspectForm> first = form->findChild<TObjInspectForm*>();
  ASSERT_FALSE(first.isNull());
  form->DefaultSolidProperties1->trigger();
  TObjInspectForm* second = nullptr;
  for (auto* f : form->findChildren<TObjInspectForm*>())
    if (f != first) second = f;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(form->tmpSolid->Parent(), second->pnlBottom);
  QTest::mouseClick(first->btnClose, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(form->tmpSolid->Parent(), second->pnlBottom);
  QTest::mouseClick(second->btnClose, Qt::LeftButton);
  EXPECT_EQ(form->tmpSolid->Parent(), nullptr);
}

TEST_F(ShapeCommands, ResetToDefaultsAsksAndOnNoChangesNothing) {
  QFile ini(SettingsFileName());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Setup]\nShowGrid=0\n");
  ini.close();
  int starts = 0;
  form->StartDetachedProcess = [&](const QString&, const QStringList&) {
    ++starts;
    return true;
  };
  WhenModalShows([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Confirmation");
    EXPECT_EQ(box->text(), "Restart Application?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    QStringList captions;
    QAbstractButton* no = nullptr;
    for (QAbstractButton* b : box->buttons()) {
      captions << b->text();
      if (b->text() == "No") no = b;
    }
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"No", "Yes"}));
    ASSERT_NE(no, nullptr);
    QTest::mouseClick(no, Qt::LeftButton);
  });
  form->ResettoDefaults1->trigger();
  EXPECT_EQ(starts, 0);
  EXPECT_TRUE(QFile::exists(SettingsFileName()));
  EXPECT_TRUE(SaveSettingsOnExit);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(ShapeCommands, ResetToDefaultsOnYesDeletesTheSettingsAndStartsTheProgramAfresh) {
  QFile ini(SettingsFileName());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Setup]\nShowGrid=0\n");
  ini.close();
  QStringList started;
  form->StartDetachedProcess = [&](const QString& program, const QStringList& arguments) {
    started << program << arguments;
    return true;
  };
  WhenModalShows([](QWidget* w) {
    for (QAbstractButton* b : qobject_cast<QMessageBox*>(w)->buttons())
      if (b->text() == "Yes") QTest::mouseClick(b, Qt::LeftButton);
  });
  form->ResettoDefaults1->trigger();
  EXPECT_EQ(started, QStringList{QCoreApplication::applicationFilePath()}) << "its own file, no arguments";
  EXPECT_FALSE(QFile::exists(SettingsFileName()));
  EXPECT_FALSE(SaveSettingsOnExit);
  EXPECT_FALSE(form->isVisible());
  // This instance writes no settings as it goes.
  form.reset();
  EXPECT_FALSE(QFile::exists(SettingsFileName()));
}

TEST_F(ShapeCommands, ResetToDefaultsEndsThisInstanceEvenWhenTheRestartFails) {
  form->StartDetachedProcess = [](const QString&, const QStringList&) { return false; };
  WhenModalShows([](QWidget* w) {
    for (QAbstractButton* b : qobject_cast<QMessageBox*>(w)->buttons())
      if (b->text() == "Yes") QTest::mouseClick(b, Qt::LeftButton);
  });
  form->ResettoDefaults1->trigger();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(SaveSettingsOnExit);
}

// With unsaved changes the question comes once; Cancel there cancels the reset, and the new
// instance starts only once this window has closed.
TEST_F(ShapeCommands, ResetToDefaultsAsksAboutUnsavedChangesOnce) {
  for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
    SCOPED_TRACE(answer);
    SaveSettingsOnExit = true;
    QFile ini(SettingsFileName());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setup]\nShowGrid=0\n");
    ini.close();
    form->show();
    form->popupPt = TPoint::fromQPoint(form->ScrollBox1View->viewport()->mapToGlobal(QPoint(40, 40)));
    form->actRectangle->trigger();
    ASSERT_TRUE(form->IsDocumentModified());
    QStringList questions;
    form->ExecuteMessageBox = [&](QMessageBox* box) {
      questions << box->text();
      return static_cast<int>(answer);
    };
    int starts = 0;
    bool visibleAtStart = true;
    form->StartDetachedProcess = [&](const QString&, const QStringList&) {
      ++starts;
      visibleAtStart = form->isVisible();
      return true;
    };
    WhenModalShows([](QWidget* w) {
      for (QAbstractButton* b : qobject_cast<QMessageBox*>(w)->buttons())
        if (b->text() == "Yes") QTest::mouseClick(b, Qt::LeftButton);
    });
    form->ResettoDefaults1->trigger();
    EXPECT_EQ(questions, QStringList{"Save changes to untitled?"});
    const bool cancelled = answer == QMessageBox::Cancel;
    EXPECT_EQ(starts, cancelled ? 0 : 1);
    EXPECT_EQ(form->isVisible(), cancelled);
    EXPECT_EQ(QFile::exists(SettingsFileName()), cancelled);
    EXPECT_EQ(SaveSettingsOnExit, cancelled);
    if (!cancelled) EXPECT_FALSE(visibleAtStart) << "started while the window was still open";
  }
}
