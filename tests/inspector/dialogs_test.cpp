// The real dialogs behind the runners: what goes in comes back out in the same form.
#include "dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// Answers the next modal dialog once it is up, from the event loop it runs.
void WhenModal(std::function<void(QDialog*)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    answer(d);
  });
}

TEST(ColorDialog, CustomColoursGoInAndComeBackInTheirOwnForm) {
  TColorDialog dlg;
  dlg.Color = RGB(1, 2, 3);
  // Blue-green-red digits, as colours are stored; an unknown key and a bad value are skipped.
  dlg.CustomColors = {"ColorA=0000FF", "ColorC=FF8000", "Colour=123456", "ColorB=xyz"};
  QColor preset;
  WhenModal([&](QDialog* d) {
    auto* cd = qobject_cast<QColorDialog*>(d);
    if (!cd) {
      d->reject();
      FAIL() << "not a colour dialog";
    }
    preset = cd->currentColor();
    cd->setCurrentColor(QColor(10, 20, 30));
    cd->accept();
  });
  ASSERT_TRUE(dlg.Execute(nullptr));
  EXPECT_EQ(preset, QColor(1, 2, 3));
  EXPECT_EQ(dlg.Color, RGB(10, 20, 30));
  ASSERT_EQ(dlg.CustomColors.size(), QColorDialog::customCount());
  EXPECT_EQ(dlg.CustomColors[0], "ColorA=0000FF");
  EXPECT_EQ(dlg.CustomColors[2], "ColorC=FF8000");
  EXPECT_EQ(QColorDialog::customColor(0), QColor(255, 0, 0));
  EXPECT_EQ(QColorDialog::customColor(2), QColor(0, 0x80, 0xFF));

  WhenModal([](QDialog* d) { d->reject(); });
  dlg.Color = clBlack;
  EXPECT_FALSE(dlg.Execute(nullptr));
  EXPECT_EQ(dlg.Color, clBlack);
}

TEST(StringsDialog, EditsTheLinesAsText) {
  TStringsDialog dlg;
  dlg.Lines = {"a", "b"};
  QString shown;
  WhenModal([&](QDialog* d) {
    auto* edit = d->findChild<QPlainTextEdit*>();
    if (!edit) {
      d->reject();
      FAIL() << "no text editor";
    }
    shown = edit->toPlainText();
    edit->setPlainText("x\ny\nz");
    d->accept();
  });
  ASSERT_TRUE(dlg.Execute(nullptr));
  EXPECT_EQ(shown, "a\nb");
  EXPECT_EQ(dlg.Lines, QStringList({"x", "y", "z"}));
}

}  // namespace
