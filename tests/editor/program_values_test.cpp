// The message dialog with custom captions, the named mutex, the clipboard format name
// and the colour dialog's custom colours.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>

#include "main.h"

// With three buttons and two captions, the captions go to Yes and then to No, and Cancel keeps the
// caption a plain QMessageBox gives it; each button also carries a ModalResult property holding
// its matching mr value.
TEST(CreateMessageDialog, ReplacesButtonCaptionsInDialogOrder) {
  auto box = CreateMessageDialog("Delete the settings?", mtConfirmation, mbYes | mbNo | mbCancel, "Reset",
                                 {"Delete", "Keep"});
  EXPECT_EQ(box->windowTitle(), "Reset");
  EXPECT_EQ(box->text(), "Delete the settings?");
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  ASSERT_EQ(box->buttons().size(), 3);
  EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "Delete");
  EXPECT_EQ(box->button(QMessageBox::No)->text(), "Keep");
  // Fewer captions than buttons: the rest keep their own.
  EXPECT_EQ(
      box->button(QMessageBox::Cancel)->text(),
      QMessageBox(QMessageBox::NoIcon, "", "", QMessageBox::Cancel).button(QMessageBox::Cancel)->text());
  EXPECT_EQ(box->button(QMessageBox::Yes)->property("ModalResult").toInt(), mrYes);
  EXPECT_EQ(box->button(QMessageBox::Cancel)->property("ModalResult").toInt(), mrCancel);
}

TEST(CreateMessageDialog, KindsAndSurplusCaptions) {
  const struct {
    TMsgDlgType kind;
    QMessageBox::Icon icon;
  } kinds[] = {{mtWarning, QMessageBox::Warning},
               {mtError, QMessageBox::Critical},
               {mtInformation, QMessageBox::Information},
               {mtCustom, QMessageBox::NoIcon}};
  // Every kind except mtConfirmation, which the previous test covers, maps to its QMessageBox
  // icon, and mtCustom maps to none; an empty caption list leaves OK with its own caption.
  for (const auto& k : kinds) EXPECT_EQ(CreateMessageDialog("m", k.kind, mbOK, "c", {})->icon(), k.icon);

  // Captions beyond the buttons are ignored; the button without a standard form is made too.
  auto box = CreateMessageDialog("m", mtWarning, mbOK | mbAll, "c", {"Fine", "Every one", "unused"});
  // mbAll has no standard QMessageBox button, so it is added as a custom button that takes the
  // second caption; the third caption has no button to go to.
  ASSERT_EQ(box->buttons().size(), 2);
  EXPECT_EQ(box->button(QMessageBox::Ok)->text(), "Fine");
  QStringList texts;
  for (QAbstractButton* b : box->buttons()) texts << b->text();
  EXPECT_TRUE(texts.contains("Every one"));
  EXPECT_FALSE(texts.contains("unused"));
}

// Both objects report Held for the same key, so making a second one neither blocks nor fails.
TEST(TNamedMutex, NeverStopsASecondHolder) {
  TNamedMutex first(QStringLiteral("QUORVANE_Vellumo"));
  TNamedMutex second(QStringLiteral("QUORVANE_Vellumo"));
  EXPECT_EQ(first.Key(), "QUORVANE_Vellumo");
  EXPECT_TRUE(first.Held());
  EXPECT_TRUE(second.Held());
}

TEST(RegisterClipboardFormat, SameNameGivesTheSameFormat) {
  // Here the name is lowercased, its space becomes a hyphen and application/x- goes in front.
  EXPECT_EQ(RegisterClipboardFormat("Glyphon Format"), "application/x-glyphon-format");
  EXPECT_EQ(RegisterClipboardFormat("Glyphon Format"), RegisterClipboardFormat("Glyphon Format"));
  EXPECT_NE(RegisterClipboardFormat("Glyphon Format"), RegisterClipboardFormat("Other Format"));
}

TEST(DialogCustomColors, LinesGoInAndComeBackInTheDialogsForm) {
  TStrings lines;
  lines.SetList(
      {"ColorA=123456", "ColorP=ABCDEF", "junk", "ColorZ=000000", "ColorB=GGGGGG", "ColorC=1000000"});
  QColorDialog::setCustomColor(1, QColor(1, 2, 3));
  QColorDialog::setCustomColor(2, QColor(4, 5, 6));
  // Each ColorX line sets slot X minus A, so A is 0 and P is 15. ColorZ lies past the sixteen
  // slots, junk has no equals sign, GGGGGG is not hex and 1000000 has seven digits, so all four
  // are skipped.
  SetDialogCustomColors(&lines);
  const QStringList back = DialogCustomColors();
  ASSERT_EQ(back.size(), 16);
  EXPECT_EQ(back[0], "ColorA=123456");
  EXPECT_EQ(QColorDialog::customColor(0), QColor(0x56, 0x34, 0x12));  // 0x00BBGGRR
  EXPECT_EQ(back[15], "ColorP=ABCDEF");
  // Malformed lines leave their slots alone.
  EXPECT_EQ(back[1], "ColorB=030201");
  EXPECT_EQ(back[2], "ColorC=060504");
}
