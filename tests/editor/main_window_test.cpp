// The main window as laid out: actions, menus, tool bar, surface, grid layer, status bar,
// dialogs, and what start-up leaves behind.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "main.h"

namespace {

// A window picks its settings folder at start-up; should the program folder be busy (another
// test creating its probe file at the same moment), the per-user folder must not be the real one.
class PrivateConfigHome : public ::testing::Environment {
 public:
  // Runs once, before any test, because the environment is registered globally below. Every window
  // created afterwards resolves its per-user settings folder under this temporary directory rather
  // than the real one.
  void SetUp() override { qputenv("XDG_CONFIG_HOME", fDir.path().toLocal8Bit()); }

 private:
  // Created together with the environment object and removed when gtest deletes that object after
  // the last test, so the folder outlives every window the tests create.
  QTemporaryDir fDir;
};
// The call runs during static initialisation, before gtest starts any test, and gtest takes
// ownership of the environment. The pointer is kept only so the call has something to initialise.
[[maybe_unused]] ::testing::Environment* const kPrivateConfigHome =
    ::testing::AddGlobalTestEnvironment(new PrivateConfigHome);

// Each test gets a new window that is already shown. The processEvents call lets the show and
// layout events be handled first, so size and position checks see the settled geometry.
class AppFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TAppForm>();
    form->show();
    QCoreApplication::processEvents();
  }
  // Destroyed after every test, including a test whose window was already closed by Exit.
  std::unique_ptr<TAppForm> form;
};

// The menu's items: action names, "-" for separators, submenus by their menu's name.
QStringList Items(const QMenu* menu) {
  QStringList out;
  // A separator becomes "-". An entry that opens a submenu is listed by its menu's object name,
  // not the action's, so File's recent-files entry appears as "OpenRecent1". Any other entry gives
  // the action's object name.
  for (QAction* a : menu->actions())
    out << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
  return out;
}

// Twelve solid-object commands, then the four line commands, in menu order: 16 names, or 17 with
// the separator. Menus ask for the separator. CreationActions() is compared against the list
// without it.
QStringList CreationNames(bool withSeparator) {
  QStringList names = {"actRectangle",  "actDiamond",     "actEllipse",    "actPlainText",
                       "actTextBezier", "actArc",         "actPolygon",    "actStar",
                       "actArrow",      "actSolidBezier", "actSolidPoint", "actPic"};
  if (withSeparator) names << "-";
  names << "actLine"
        << "actLLine"
        << "actZLine"
        << "actBezier";
  return names;
}

}  // namespace

TEST_F(AppFormTest, EveryActionHasItsCaptionAndShortcut) {
  struct Row {
    const char* name;
    const char* caption;
    const char* shortcut;
  };
  const Row rows[] = {
      {"actUndo", "&Undo", "Ctrl+Z"},
      {"actRedo", "&Redo", "Ctrl+Shift+Z"},
      {"actSelectAll", "Select &All", "Ctrl+A"},
      {"actOpen", "&Open", "Ctrl+O"},
      {"actSave", "&Save", "Ctrl+S"},
      {"actSaveAs", "Save &As...", ""},
      {"actExport", "&Export...", ""},
      {"actPrint", "&Print Preview", "Ctrl+P"},
      {"actProperties", "&Properties", ""},
      {"actDelete", "Delete Selected Objects", "Del"},
      {"actCut", "Cut Focused Objects", "Ctrl+X"},
      {"actCopy", "Copy Focused Objects", "Ctrl+C"},
      {"actCopyAsBitmap", "Copy Objects as Bitmap", ""},
      {"actCopyAsMetafile", "Copy Objects as Metafile", ""},
      {"actPaste", "&Paste Objects", "Ctrl+V"},
      {"actSavePicToBMP", "Save Picture to &BMP file...", ""},
      {"actAlignLeft", "Align &Left", ""},
      {"actAlignTop", "Align &Top", ""},
      {"actAlignRight", "Align &Right", ""},
      {"actAlignBottom", "Align &Bottom", ""},
      {"actAlignCenterHorz", "Align Center &Horizontally", ""},
      {"actAlignCenterVert", "Align Center &Vertically", ""},
      {"actSnapToGrid", "Snap to Grid", ""},
      {"actSpaceHorz", "Space Equally &Horizontally", ""},
      {"actSpaceVert", "Space Equally &Vertically", ""},
      {"actEqualWidths", "Equal &Widths", ""},
      {"actEqualHeights", "Equal &Heights", ""},
      {"actGrid", "Show &Grid", "Ctrl+G"},
      {"actBackground", "Bac&kground Color", "Ctrl+K"},
      {"actBringToFront", "Bring to Front", "Ctrl+F"},
      {"actSendToBack", "Send to Back", "Ctrl+B"},
      {"actRotate", "&Rotate...", "Ctrl+R"},
      {"actFlip", "Flip &Horizontally", ""},
      {"actGrowTop", "Grow Line from Top", ""},
      {"actGrow", "Grow Line from Bottom", ""},
      {"actShrinkTop", "Shrink Line from Top", ""},
      {"actShrink", "Shrink Line from Bottom", ""},
      {"actRectangle", "New Rectangle", ""},
      {"actDiamond", "New Diamond", ""},
      {"actEllipse", "New Ellipse", ""},
      {"actPlainText", "New Text", ""},
      {"actTextBezier", "New Bezier Text", ""},
      {"actArc", "New Arc", ""},
      {"actPolygon", "New Polygon", ""},
      {"actStar", "New Star", ""},
      {"actArrow", "New Solid Arrow", ""},
      {"actSolidBezier", "New Solid Bezier", ""},
      {"actSolidPoint", "New Solid Point", ""},
      {"actPic", "New Bitmap Picture...", ""},
      {"actLine", "New Line", ""},
      {"actLLine", "New LLine", ""},
      {"actZLine", "New ZLine", ""},
      {"actBezier", "New Bezier", ""},
      {"New1", "&New", ""},
      {"DisableDesigning1", "&Disable Designing", ""},
      {"Exit1", "E&xit", ""},
      {"DefaultLineProperties1", "Default &Line Properties", ""},
      {"DefaultSolidProperties1", "Default &Solid Properties", ""},
      {"UseTextDialogPrompt1", "Prompt for Text when creating new Solids", ""},
      {"UseHitTest1", "Use HitTest for Object Selection", ""},
      {"ResettoDefaults1", "Reset to Defaults", ""},
      {"Help2", "Online Help", "F1"},
      {"UpdateNotifications1", "Update Notifications", ""},
      {"SendFeedback1", "Send &Feedback...", ""},
      {"About1", "&About...", ""},
      {"SplitPolyButton1", "Split Polygon Button", ""},
      {"DeletePolyButton1", "Delete Polygon Button", ""},
      {"Charts11", "Charts1", ""},
      {"Charts21", "Charts2", ""},
      {"Diagram11", "Diagram1", ""},
      {"Diagram21", "Diagram2", ""},
      {"Flowchart1", "Flowchart", ""},
      {"Hierarchy1", "Hierarchy", ""},
      {"Network11", "Network1", ""},
      {"Network21", "Network2", ""},
  };
  // Each row is looked up by object name across the whole window. SCOPED_TRACE puts the failing
  // name into every message raised inside the loop.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const QList<QAction*> found = form->findChildren<QAction*>(QString::fromLatin1(r.name));
    // Exactly one match is required, so a missing name or a duplicated one both fail. Because this
    // is an ASSERT, the test stops before found[0] is indexed on an empty list.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->text(), QString::fromLatin1(r.caption));
    // PortableText gives the "Ctrl+..." spelling on every platform. An action without a shortcut
    // yields an empty string, which matches the rows' "".
    EXPECT_EQ(found[0]->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(r.shortcut));
    // Only the hidden Bezier text command and the update option start out unavailable
    // (Qt reports a hidden action as disabled too).
    const QString name = QString::fromLatin1(r.name);
    // Only actTextBezier is hidden. The update option is visible but disabled, so it appears only
    // in the enabled check below.
    EXPECT_EQ(found[0]->isVisible(), name != "actTextBezier");
    // Undo and redo wait for a step.
    EXPECT_EQ(found[0]->isEnabled(), name != "actTextBezier" && name != "UpdateNotifications1" &&
                                         name != "actUndo" && name != "actRedo");
  }
  // shortcut() returns only the first key sequence, which the row above checks. Here the full list
  // must also contain the alternate Ctrl+Y after it.
  EXPECT_EQ(form->actRedo->shortcuts(), QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                                             QKeySequence(QStringLiteral("Ctrl+Y"))}));
}

TEST_F(AppFormTest, CheckItemsStartAsLaidOut) {
  // Only the starting states are checked. The persisted settings are isolated by the global
  // environment, so these are the layout's own defaults.
  EXPECT_TRUE(form->UseHitTest1->isCheckable());
  EXPECT_TRUE(form->UseHitTest1->isChecked());
  EXPECT_TRUE(form->UseTextDialogPrompt1->isCheckable());
  EXPECT_FALSE(form->UseTextDialogPrompt1->isChecked());
  EXPECT_TRUE(form->DisableDesigning1->isCheckable());
  EXPECT_FALSE(form->DisableDesigning1->isChecked());
  // UpdateNotifications1 starts checked while also disabled, as the first test expects.
  EXPECT_TRUE(form->UpdateNotifications1->isChecked());
  EXPECT_TRUE(form->actGrid->isCheckable());
  EXPECT_TRUE(form->actGrid->isChecked());
}

TEST_F(AppFormTest, MainMenuHoldsItsItemsInOrder) {
  QStringList top, captions;
  // Every menu-bar entry must carry a menu; a plain action there would make a->menu() null here.
  for (QAction* a : form->menuBar()->actions()) {
    top << a->menu()->objectName();
    captions << a->text();
  }
  EXPECT_EQ(top, QStringList({"File1", "Edit1", "View1", "Examples1", "Options1", "Help1"}));
  // Of the six top-level captions, only View has a keyboard accelerator marker.
  EXPECT_EQ(captions, QStringList({"File", "Edit", "&View", "Examples", "Options", "Help"}));

  // Separators are compared as "-", so their positions count as much as the names do.
  EXPECT_EQ(Items(form->File1),
            QStringList({"New1", "actOpen", "OpenRecent1", "actSave", "actSaveAs", "actExport", "-",
                         "DisableDesigning1", "-", "actPrint", "-", "Exit1"}));
  EXPECT_EQ(Items(form->Edit1), QStringList({"actUndo",
                                             "actRedo",
                                             "-",
                                             "actProperties",
                                             "-",
                                             "actDelete",
                                             "-",
                                             "actCut",
                                             "actCopy",
                                             "actCopyAsBitmap",
                                             "actCopyAsMetafile",
                                             "actPaste",
                                             "actSelectAll",
                                             "-",
                                             "Align1",
                                             "Spacing1",
                                             "Sizing1",
                                             "-",
                                             "actGrowTop",
                                             "actGrow",
                                             "actShrinkTop",
                                             "actShrink",
                                             "actRotate"}));
  // Items gives only object names, so each submenu's title, with its accelerator, is checked on
  // its own.
  EXPECT_EQ(Items(form->Align1),
            QStringList({"actAlignLeft", "actAlignTop", "actAlignRight", "actAlignBottom",
                         "actAlignCenterHorz", "actAlignCenterVert", "-", "actSnapToGrid"}));
  EXPECT_EQ(form->Align1->title(), "&Align");
  EXPECT_EQ(Items(form->Spacing1), QStringList({"actSpaceHorz", "actSpaceVert"}));
  EXPECT_EQ(form->Spacing1->title(), "&Spacing");
  EXPECT_EQ(Items(form->Sizing1), QStringList({"actEqualWidths", "actEqualHeights"}));
  EXPECT_EQ(form->Sizing1->title(), "Si&zing");
  EXPECT_EQ(Items(form->Examples1), QStringList({"Charts11", "Charts21", "Diagram11", "Diagram21",
                                                 "Flowchart1", "Hierarchy1", "Network11", "Network21"}));
  EXPECT_EQ(Items(form->Options1),
            QStringList({"DefaultLineProperties1", "DefaultSolidProperties1", "-", "actBackground", "actGrid",
                         "-", "UseTextDialogPrompt1", "UseHitTest1", "-", "ResettoDefaults1"}));
  EXPECT_EQ(Items(form->Help1),
            QStringList({"Help2", "-", "UpdateNotifications1", "SendFeedback1", "About1"}));
}

TEST_F(AppFormTest, PopupMenusHoldTheirItemsInOrder) {
  // The diagram popup is the properties item, the full creation list with its separator, then the
  // editing commands.
  QStringList diagram = {"actProperties", "-"};
  diagram << CreationNames(true);
  diagram << QStringList({"-", "actDelete", "-", "actBringToFront", "actSendToBack", "-", "actGrowTop",
                          "actGrow", "actShrinkTop", "actShrink", "actRotate", "actFlip", "SplitPolyButton1",
                          "DeletePolyButton1", "actSavePicToBMP"});
  EXPECT_EQ(Items(form->PopupMenuDiagram), diagram);
  // The properties command is the popup's default action.
  EXPECT_EQ(form->PopupMenuDiagram->defaultAction(), form->actProperties);
  EXPECT_EQ(Items(form->PopupMenuNew), CreationNames(true));
  EXPECT_EQ(Items(form->PopupMenuSave), QStringList({"actSaveAs"}));

  QStringList listed;
  // CreationActions() must list the same 16 commands in menu order, without the separator.
  for (QAction* a : form->CreationActions()) listed << a->objectName();
  EXPECT_EQ(listed, CreationNames(false));
}

TEST_F(AppFormTest, ToolBarButtonsStandInOrderWithTheirCaptions) {
  QStringList order;
  // Each button was placed as a widget, so widgetForAction maps the tool bar's action back to the
  // QToolButton to read its name.
  for (QAction* a : form->ToolBar1->actions())
    order << (a->isSeparator() ? QStringLiteral("-") : form->ToolBar1->widgetForAction(a)->objectName());
  EXPECT_EQ(order, QStringList({"ToolButton1", "ToolButton2", "-", "toolButtonNew", "-", "ToolButton8",
                                "ToolButton4", "ToolButton6", "toolButtonUndo", "toolButtonRedo", "-",
                                "ToolButton10", "-", "ToolButton11"}));

  struct Row {
    QToolButton* button;
    QAction* action;
    const char* caption;
  };
  // toolButtonNew has no default action. Its "&Add" caption and its menu belong to the button
  // itself.
  const Row rows[] = {
      {form->ToolButton1, form->actOpen, "&Open"},
      {form->ToolButton2, form->actSave, "&Save"},
      {form->toolButtonNew, nullptr, "&Add"},
      {form->ToolButton8, form->actCut, "Cut"},
      {form->ToolButton4, form->actCopy, "&Copy"},
      {form->ToolButton6, form->actPaste, "&Paste"},
      {form->toolButtonUndo, form->actUndo, "Undo"},
      {form->toolButtonRedo, form->actRedo, "Redo"},
      {form->ToolButton10, form->actProperties, "&Properties"},
      {form->ToolButton11, form->actPrint, "&Print Preview"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.caption);
    EXPECT_EQ(r.button->defaultAction(), r.action);
    EXPECT_EQ(r.button->text(), QString::fromLatin1(r.caption));
    EXPECT_EQ(r.button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_FALSE(r.button->icon().isNull());
    EXPECT_EQ(r.button->height(), 44);
    // Drop-down buttons add their arrow to the common width.
    EXPECT_EQ(r.button->width() == 76, r.button->menu() == nullptr);
    EXPECT_GE(r.button->width(), 76);
  }
  EXPECT_EQ(form->ToolButton2->menu(), form->PopupMenuSave);
  EXPECT_EQ(form->toolButtonNew->menu(), form->PopupMenuNew);
  // The tool bar keeps its preferred height, so it is neither stretched nor squeezed by the window
  // layout.
  EXPECT_EQ(form->ToolBar1->height(), form->ToolBar1->sizeHint().height());
}

// Changing an action's enabled state notifies the buttons that use it as their default action.
// This test shows that the notification does not replace a button's short caption with the
// action's long one.
TEST_F(AppFormTest, ToolBarKeepsItsShortCaptionsWhenTheActionsChange) {
  // The availability rules enable and disable these actions all the time.
  form->actCut->setEnabled(false);
  form->actCopy->setEnabled(false);
  form->actPaste->setEnabled(true);
  EXPECT_EQ(form->ToolButton8->text(), "Cut");
  EXPECT_EQ(form->ToolButton4->text(), "&Copy");
  EXPECT_EQ(form->ToolButton6->text(), "&Paste");
  // The enabled state, unlike the caption, does follow the action.
  EXPECT_FALSE(form->ToolButton8->isEnabled());
  // The menus keep the long captions.
  EXPECT_EQ(form->actCut->text(), "Cut Focused Objects");
}

TEST_F(AppFormTest, AddButtonDropsItsMenuWhenClicked) {
  QMenu* shown = nullptr;
  QPoint where;
  // Swapping the popup hook records the menu and position instead of running a modal menu, which
  // would block the test.
  form->PopupMenu = [&](QMenu* m, const QPoint& at) {
    shown = m;
    where = at;
  };
  // (20, 20) lies inside the 44-pixel-high button.
  QTest::mouseClick(form->toolButtonNew, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(shown, form->PopupMenuNew);
  // The menu drops from the button's bottom-left corner: with the height of 44, the local point
  // (0, 44) is mapped to screen coordinates.
  EXPECT_EQ(where, form->toolButtonNew->mapToGlobal(QPoint(0, form->toolButtonNew->height())));
}

TEST_F(AppFormTest, RightClickOnSurfaceOrObjectOpensTheDiagramMenu) {
  // The object spans x 100–140 and y 80–110 on the surface. It is owned by the window, which
  // deletes it.
  auto* object = new TControl(form.get());
  object->SetBounds(100, 80, 40, 30);
  object->SetParent(form->ScrollBox1);
  // (300, 200) hits the empty surface, and (110, 90) hits inside the object. Both must open the
  // diagram menu at the clicked point.
  for (QPoint at : {QPoint(300, 200), QPoint(110, 90)}) {
    SCOPED_TRACE(at.x());
    QMenu* shown = nullptr;
    QPoint where;
    form->PopupMenu = [&](QMenu* m, const QPoint& p) {
      shown = m;
      where = p;
    };
    // Through the window, as the system delivers it, so Qt turns the press into a context menu request.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, form->ScrollBox1->mapTo(form.get(), at));
    EXPECT_EQ(shown, form->PopupMenuDiagram);
    EXPECT_EQ(where, form->ScrollBox1->mapToGlobal(at));
  }
}

TEST_F(AppFormTest, StartUpSetsCaptionIdentityAndClipboardFormat) {
  // With the place for the modified mark, which an unchanged document leaves empty.
  EXPECT_EQ(form->windowTitle(), "QUORVANE - Vellumo[*]");
  EXPECT_FALSE(form->isWindowModified());
  EXPECT_EQ(AppTitle, "QUORVANE - Vellumo");
  EXPECT_EQ(AppVersion, "1.1");
  // The global must equal a fresh registration of the same name, so registering a name twice
  // yields the same format.
  EXPECT_EQ(ObjectsClipboardFormat, RegisterClipboardFormat("Glyphon Format"));
  EXPECT_TRUE(ObjectsClipboardFormat.startsWith("application/x-"));
  // The trailing slash lets file names be appended to the folder directly.
  EXPECT_TRUE(SettingsFolder.endsWith('/'));
}

TEST_F(AppFormTest, ClientAreaHasItsDesignSizeBelowTheMenuBar) {
  // The client area excludes the menu bar, so its origin is just below it, where the tool bar
  // begins.
  EXPECT_EQ(form->ClientSize(), QSize(784, 541));
  // The tool bar is the first thing in the client area.
  const QPoint toolBarScreen = form->ToolBar1->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(form->ScreenToClient(TPoint(toolBarScreen.x(), toolBarScreen.y())), TPoint(0, 0));
  const TPoint p(37, 52);
  // A client point sent to the screen and back must return unchanged, here (37, 52).
  EXPECT_EQ(form->ScreenToClient(form->ClientToScreen(p)), p);
  // Centred on the screen.
  const QRect screen = form->screen()->availableGeometry();
  // A tolerance of one pixel allows for halving an odd difference between window and screen sizes.
  EXPECT_LE(std::abs(form->geometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(form->geometry().center().y() - screen.center().y()), 1);
}

TEST_F(AppFormTest, StatusBarHasOneFiftyPixelPanelBelowTheSurface) {
  ASSERT_EQ(form->statusBar(), form->StatusBar1);
  // The panel, and the view's zoom at the far end.
  const QList<QLabel*> panels = form->StatusBar1->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(panels, (QList<QLabel*>{form->StatusPanel1, form->ZoomPanel}));
  EXPECT_EQ(form->StatusPanel1->width(), 50);
  EXPECT_TRUE(form->StatusPanel1->text().isEmpty());
  EXPECT_GE(form->StatusBar1->geometry().top(), form->centralWidget()->geometry().bottom());
  // QRect::bottom() is top + height − 1, so the status bar's last row is the window's last row.
  EXPECT_EQ(form->StatusBar1->geometry().bottom(), form->height() - 1);
}

TEST_F(AppFormTest, SurfaceIsAFramelessScrollingHostInTheWindowColour) {
  EXPECT_EQ(form->centralWidget(), form->ScrollBox1View);
  EXPECT_EQ(form->ScrollBox1View->widget(), form->ScrollBox1);
  EXPECT_EQ(form->ScrollBox1View->frameShape(), QFrame::NoFrame);
  EXPECT_TRUE(form->ScrollBox1View->widgetResizable());
  EXPECT_EQ(form->ScrollBox1->HostFont()->Name(), "Tahoma");
  EXPECT_EQ(form->ScrollBox1->HostFont()->Height(), -11);

  // Color is exposed as a Qt property. setProperty returns true only for a declared property, so
  // the ASSERT below proves it is declared rather than created dynamically.
  EXPECT_EQ(form->property("Color").toInt(), clBtnFace);
  EXPECT_EQ(form->ScrollBox1->Color(), clBtnFace);
  ASSERT_TRUE(form->setProperty("Color", clWhite));
  EXPECT_EQ(form->Color(), clWhite);
  // Setting the window's colour is passed on to the surface.
  EXPECT_EQ(form->ScrollBox1->Color(), clWhite);
}

TEST_F(AppFormTest, GridLayerLiesAtTheBottomThreePixelsInsideTheSurface) {
  TGridLayer* grid = form->PaintBox1;
  ASSERT_FALSE(form->ScrollBox1->Controls().isEmpty());
  // Index 0 puts the grid layer beneath every object added after it.
  EXPECT_EQ(form->ScrollBox1->Control(0), grid);
  EXPECT_EQ(grid->Name(), "PaintBox1");
  EXPECT_TRUE(grid->Visible());
  EXPECT_EQ(grid->Pen()->Color(), GridLineColor(clBtnFace));
  const QSize view = form->ScrollBox1View->viewport()->size();
  // The layer is inset by 3 on every side. With an 800 × 500 viewport, for example, the bounds are
  // (3, 3, 797, 497).
  EXPECT_EQ(grid->BoundsRect(), TRect(3, 3, view.width() - 3, view.height() - 3));

  // The layer follows the window's size.
  form->resize(form->width() + 40, form->height() + 24);
  // Lets the resize events arrive before the layer's bounds are read again.
  QCoreApplication::processEvents();
  const QSize bigger = form->ScrollBox1View->viewport()->size();
  EXPECT_EQ(grid->BoundsRect(), TRect(3, 3, bigger.width() - 3, bigger.height() - 3));
  EXPECT_EQ(form->ScrollBox1->size(), bigger);  // the layer itself never makes the surface scroll
}

TEST_F(AppFormTest, GridLayerCoversObjectsBeyondTheVisibleArea) {
  auto* far = new TControl(form.get());
  far->SetParent(form->ScrollBox1);
  // The object ends at x 1520 and y 1210, beyond the visible area.
  far->SetBounds(1500, 1200, 20, 10);
  QCoreApplication::processEvents();
  // The surface grows to the object's far corner (1520 × 1210), and the layer stays 3 pixels
  // inside it: 1520 − 3 = 1517 and 1210 − 3 = 1207.
  EXPECT_EQ(form->PaintBox1->BoundsRect(), TRect(3, 3, 1517, 1207));
  EXPECT_EQ(form->ScrollBox1->size(), QSize(1520, 1210));
  // Adding an object keeps the layer at the bottom.
  EXPECT_EQ(form->ScrollBox1->Control(0), form->PaintBox1);

  // Once nothing lies beyond the viewport, both the surface and the layer shrink back to the
  // viewport.
  far->SetBounds(10, 10, 20, 10);
  QCoreApplication::processEvents();
  const QSize view = form->ScrollBox1View->viewport()->size();
  EXPECT_EQ(form->PaintBox1->BoundsRect(), TRect(3, 3, view.width() - 3, view.height() - 3));
  EXPECT_EQ(form->ScrollBox1->size(), view);
}

TEST_F(AppFormTest, ShowGridShowsTheLayerExactlyWhileChecked) {
  // Triggering a checkable action toggles it. The layer starts checked and visible, so the first
  // trigger hides it.
  form->actGrid->trigger();
  EXPECT_FALSE(form->actGrid->isChecked());
  EXPECT_FALSE(form->PaintBox1->Visible());
  form->actGrid->trigger();
  EXPECT_TRUE(form->PaintBox1->Visible());
  // Changing the check state without triggering must also hide the layer, so visibility follows
  // the state, not only the triggered signal.
  form->actGrid->setChecked(false);  // as the settings file may set it
  EXPECT_FALSE(form->PaintBox1->Visible());
}

TEST_F(AppFormTest, CustomColoursStartWithWindowColourCreamGreenAndSkyBlue) {
  // Six uppercase hex digits, zero-padded, giving the same text form as the other three entries.
  const QString windowColour = QStringLiteral("%1").arg(ColorToRGB(clBtnFace), 6, 16, QChar('0')).toUpper();
  ASSERT_NE(form->fCustomColors, nullptr);
  EXPECT_EQ(form->fCustomColors->List(),
            QStringList({"ColorA=" + windowColour, "ColorB=F0FBFF", "ColorC=C0DCC0", "ColorD=F0CAA6"}));
  // Handed to the colour dialog: 0x00BBGGRR, so cream is red FF, green FB, blue F0.
  EXPECT_EQ(QColorDialog::customColor(1), QColor(0xFF, 0xFB, 0xF0));
  // Slot 3 is ColorD, F0CAA6: red A6, green CA, blue F0.
  EXPECT_EQ(QColorDialog::customColor(3), QColor(0xA6, 0xCA, 0xF0));
  // The first four dialog custom colours are the same entries as the window's list.
  EXPECT_EQ(DialogCustomColors().mid(0, 4), form->fCustomColors->List());
}

TEST_F(AppFormTest, DialogsAreConfiguredForDocumentsAndBitmaps) {
  struct Row {
    QFileDialog* dialog;
    const char* name;
    QFileDialog::AcceptMode mode;
    const char* filter;
    const char* suffix;
  };
  const Row rows[] = {
      {form->OpenDialog1(), "OpenDialog1", QFileDialog::AcceptOpen, "Vellumo File (*.vlmx)", "vlmx"},
      {form->SaveDialog1(), "SaveDialog1", QFileDialog::AcceptSave, "Vellumo File (*.vlmx)", "vlmx"},
      {form->OpenPictureDialog1(), "OpenPictureDialog1", QFileDialog::AcceptOpen, "Bitmap Pictures (*.bmp)",
       "bmp"},
      {form->SavePictureDialog1(), "SavePictureDialog1", QFileDialog::AcceptSave, "Bitmap Pictures (*.bmp)",
       "bmp"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.dialog->objectName(), r.name);
    EXPECT_EQ(r.dialog->acceptMode(), r.mode);
    // Open dialogs accept only existing files, while save dialogs accept any name.
    EXPECT_EQ(r.dialog->fileMode(),
              r.mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Overwrite confirmation stays on for both save dialogs.
    EXPECT_FALSE(r.dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(r.dialog->nameFilters(), QStringList({r.filter}));
    // The default suffix is added to a typed name that has no extension.
    EXPECT_EQ(r.dialog->defaultSuffix(), r.suffix);
    EXPECT_FALSE(r.dialog->isVisible());
  }
  // One dialog each, kept for the window's life (it remembers the last file).
  EXPECT_EQ(form->OpenDialog1(), rows[0].dialog);
  // Repeated calls must return the same dialog object.
  EXPECT_EQ(form->ColorDialog1(), form->ColorDialog1());
  EXPECT_EQ(form->ColorDialog1()->objectName(), "ColorDialog1");
}

TEST_F(AppFormTest, ActionManagerUpdatesWhenIdleAndBeforeMenusUnlessSuspended) {
  int updates = 0;
  form->ActionManager1->OnUpdate = [&] { ++updates; };
  // The dispatcher emits aboutToBlock before it waits for events, meaning the application is idle.
  // Emitting it here stands in for idleness: one update.
  emit QAbstractEventDispatcher::instance()->aboutToBlock();
  EXPECT_EQ(updates, 1);
  emit form->Edit1->aboutToShow();
  emit form->PopupMenuDiagram->aboutToShow();
  // Each menu about to open causes one more update: 1 + 2 = 3.
  EXPECT_EQ(updates, 3);

  form->FormDeactivate();
  EXPECT_EQ(form->ActionManager1->State(), asSuspended);
  emit QAbstractEventDispatcher::instance()->aboutToBlock();
  // While suspended, idleness causes no update, so the count stays at 3.
  EXPECT_EQ(updates, 3);
  form->FormActivate();
  emit QAbstractEventDispatcher::instance()->aboutToBlock();
  // After reactivation the next idle moment updates again: 4.
  EXPECT_EQ(updates, 4);
}

TEST_F(AppFormTest, ActivationSwitchesTheActionManager) {
  // Real activation changes are used here; processEvents delivers the activation events that
  // switch the manager's state.
  QApplication::setActiveWindow(form.get());
  QCoreApplication::processEvents();
  EXPECT_EQ(form->ActionManager1->State(), asNormal);
  QWidget other;
  // A separate top-level widget that takes activation away from the window.
  other.show();
  QApplication::setActiveWindow(&other);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->ActionManager1->State(), asSuspended);
  QApplication::setActiveWindow(form.get());
  QCoreApplication::processEvents();
  EXPECT_EQ(form->ActionManager1->State(), asNormal);
}

TEST_F(AppFormTest, ExitClosesTheWindow) {
  ASSERT_TRUE(form->isVisible());
  form->Exit1->trigger();
  // Exit only closes the window; the fixture still deletes it afterwards.
  EXPECT_FALSE(form->isVisible());
}

TEST(AppFormStart, KeepsTheCommandLineDocument) {
  // Outside the fixture and never shown. The path is kept exactly as given, including its space.
  TAppForm form(QStringLiteral("/tmp/some diagram.vlmx"));
  EXPECT_EQ(form.CommandLineDocument(), "/tmp/some diagram.vlmx");
  // A window built without an argument has no command-line document.
  EXPECT_TRUE(TAppForm().CommandLineDocument().isEmpty());
}
