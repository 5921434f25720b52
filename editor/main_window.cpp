// The main window's layout (tool bar, surface, grid layer, status bar, menus, actions,
// dialogs), its start-up and shut-down, and the program-wide values.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "icons.h"
#include "main.h"
#include "translation.h"
#include "versioninfo.h"

// Program-wide values: they stay empty until LoadAppIdentity, FormCreate and the clipboard
// registration in FormCreate fill them, so code that runs earlier sees empty strings.
QString AppCompanyName;
QString AppProductName;
QString AppTitle;
QString AppVersion;
QString SettingsFolder;
QString ObjectsClipboardFormat;

void LoadAppIdentity(const QString& programFile) {
  const TEXEVersionData data = ReadExeVersionData(programFile);
  const TFileVersionNumber version = ReadExeFileVersion(programFile);
  AppCompanyName = data.CompanyName;
  AppProductName = data.ProductName;
  AppVersion = QString::asprintf("%d.%d", version.Major, version.Minor);
  AppTitle = AppCompanyName + QStringLiteral(" - ") + AppProductName;
}

// Turns a format name into a MIME type that instances of the program share. For example, "Glyphon
// Format" is lowercased to "glyphon format", and the space becomes '-', giving
// "application/x-glyphon-format".
QString RegisterClipboardFormat(const QString& name) {
  // Clipboards on Linux name their formats by MIME type; the same name always gives the
  // same type, which is what lets instances exchange objects.
  QString slug;
  // Each character that is not a letter or a digit becomes its own '-', with no trimming or
  // merging, so "a  b" gives "a--b".
  for (QChar ch : name.toLower()) slug += ch.isLetterOrNumber() ? ch : u'-';
  return QStringLiteral("application/x-") + slug;
}

// ---- The named mutex ----

TNamedMutex::TNamedMutex(const QString& name) : fShared(name) {
  // Whoever comes first creates it; later instances attach. Neither result stops anyone.
  if (!fShared.create(1)) fShared.attach();
}

// ---- Message dialog ----

namespace {
// One row of the button table. It links a TMsgDlgBtn flag to the Qt button that shows it and to
// the result stored on that button.
struct TDialogButton {
  TMsgDlgBtn Button;
  QMessageBox::StandardButton Standard;  // NoButton: a button of our own
  TModalResult Result;
};
// In dialog order.
const TDialogButton kDialogButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbAll, QMessageBox::NoButton, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbHelp, QMessageBox::Help, mrHelp},
    {mbClose, QMessageBox::Close, mrClose},
};
// Each added button keeps its TModalResult, as an int, in this dynamic property.
// CustomMessageDialog reads it back from the clicked button after exec.
constexpr const char* kModalResultProperty = "ModalResult";

// Maps a dialog kind to a Qt icon. mtCustom, and any value no case names, falls through to NoIcon.
QMessageBox::Icon IconOf(TMsgDlgType kind) {
  switch (kind) {
    case mtWarning:
      return QMessageBox::Warning;
    case mtError:
      return QMessageBox::Critical;
    case mtInformation:
      return QMessageBox::Information;
    case mtConfirmation:
      return QMessageBox::Question;
    case mtCustom:
      // Breaks out so that mtCustom shares the NoIcon return below the switch.
      break;
  }
  return QMessageBox::NoIcon;
}
}  // namespace

// Builds the box without running it, and the caller owns it. Buttons are added in table order,
// whatever order the flags were given in. The captions list is matched to the buttons actually
// added, in that order. With buttons mbYes|mbNo|mbCancel and captions {"Save","Discard"}, Yes
// shows "Save", No shows "Discard", and Cancel keeps Qt's text. Any extra captions are ignored.
std::unique_ptr<QMessageBox> CreateMessageDialog(const QString& message, TMsgDlgType kind,
                                                 TMsgDlgButtons buttons, const QString& caption,
                                                 const QStringList& captions, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(IconOf(kind), TranslateFilled(caption), TranslateFilled(message),
                                           QMessageBox::NoButton, parent);
  // Counts the buttons added so far, not table rows. This keeps captions[next] in step with the
  // visible buttons.
  int next = 0;
  for (const TDialogButton& b : kDialogButtons) {
    if (!buttons.testFlag(b.Button)) continue;
    // mbAll has no Qt standard button. It gets a button of its own with the accept role, and Qt's
    // translated "&All" as its text.
    QAbstractButton* button = b.Standard != QMessageBox::NoButton
                                  ? static_cast<QAbstractButton*>(box->addButton(b.Standard))
                                  : box->addButton(QMessageBox::tr("&All"), QMessageBox::AcceptRole);
    // The result is stored before the caption override, so a renamed button still reports its
    // original result.
    button->setProperty(kModalResultProperty, static_cast<int>(b.Result));
    if (next < captions.size()) button->setText(TranslateFilled(captions[next]));
    ++next;
  }
  return box;
}

// Runs the dialog modally over whichever window is active and returns the stored result of the
// clicked button, as an int.
int CustomMessageDialog(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons,
                        const QString& caption, const QStringList& captions) {
  auto box = CreateMessageDialog(message, kind, buttons, caption, captions, QApplication::activeWindow());
  box->exec();
  const QAbstractButton* clicked = box->clickedButton();
  // If the box records no clicked button, the answer is mrCancel.
  return clicked ? clicked->property(kModalResultProperty).toInt() : static_cast<int>(mrCancel);
}

// ---- Custom colours ----

QString CustomColorLine(int slot, TColor color) {
  // The colour's RGB value in hex, padded to six digits and uppercased. For example, 0xFF becomes
  // "0000FF".
  const QString hex = QStringLiteral("%1").arg(ColorToRGB(color), 6, 16, QChar(u'0')).toUpper();
  // The slot number picks a letter counted from 'A': slot 2 with 0xFF gives "ColorC=0000FF". This
  // is the format SetDialogCustomColors parses.
  return QStringLiteral("Color%1=%2").arg(QChar(u'A' + slot), hex);
}

// Loads the lines into Qt's shared custom-colour slots. lines must not be null. Malformed lines
// are skipped without any report. Order does not matter, because the letter picks the slot, and a
// later line for the same slot overwrites an earlier one.
void SetDialogCustomColors(const TStrings* lines) {
  for (const QString& line : lines->List()) {
    // "ColorA=BBGGRR": the letter picks the slot, the value is 0x00BBGGRR.
    if (line.size() < 8 || !line.startsWith(QStringLiteral("Color")) || line[6] != u'=') continue;
    // Only capital letters from 'A' give slots 0 and up. Other characters, lowercase ones
    // included, fall outside the range check below.
    const int slot = line[5].unicode() - 'A';
    bool ok = false;
    // For "ColorB=00FF00", mid(7) is "00FF00", which parses as 0x00FF00.
    const uint value = line.mid(7).toUInt(&ok, 16);
    // Rejects text that is not hex, slots beyond Qt's slot count, and values wider than 24 bits.
    if (!ok || slot < 0 || slot >= QColorDialog::customCount() || value > 0xFFFFFF) continue;
    QColorDialog::setCustomColor(slot, ToQColor(static_cast<TColor>(value)));
  }
}

// The reverse of SetDialogCustomColors. It writes one line for every Qt custom slot, unused slots
// included.
QStringList DialogCustomColors() {
  QStringList lines;
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    lines << CustomColorLine(i, FromQColor(QColorDialog::customColor(i)));
  return lines;
}

// ---- Action manager ----

TActionManager::TActionManager(QObject* parent) : QObject(parent) {
  // "Idle" is the moment the event loop is about to wait for the next event.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TActionManager::UpdateActions);
}

// Runs the availability callback only while the state is asNormal and a callback is set. It is
// called when the event loop goes idle and just before any menu made by NewMenu opens.
void TActionManager::UpdateActions() {
  if (fState == asNormal && OnUpdate) OnUpdate();
}

// ---- The window ----

namespace {
// Filter captions, translated when MakeFileDialog applies them.
const QString kDocumentFilter = QStringLiteral("Vellumo File (*.vlmx)");
const QString kPictureFilter = QStringLiteral("Bitmap Pictures (*.bmp)");
// Fixed size of every tool button. Drop-down buttons add the style's arrow width to this width.
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 44;
// Design size of the client area. The window height adds ClientTop on top of this.
constexpr int kClientWidth = 784;
constexpr int kClientHeight = 541;
// Fixed width of the single status bar panel.
constexpr int kStatusPanelWidth = 50;

// Makes a file dialog parented to the window. The suffix is added when the user types a name
// without one.
QFileDialog* MakeFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode,
                            const QString& filter, const QString& suffix) {
  auto* d = new QFileDialog(parent);
  d->setObjectName(QString::fromLatin1(name));
  d->setAcceptMode(mode);
  // Opening demands an existing file; saving asks before overwriting (Qt's default).
  d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  d->setNameFilter(Translate(filter));
  d->setDefaultSuffix(suffix);
  d->setSizeGripEnabled(true);
  return d;
}
}  // namespace

// Order matters here. Actions come before menus, which add them. Menus come before the tool bar,
// whose buttons attach PopupMenuSave and PopupMenuNew. The surface and tool bar come before
// ConnectCommands, which connects to them. FormCreate runs last, so the settings it reads can
// override the placement set just before.
TAppForm::TAppForm(const QString& commandLineDocument, QWidget* parent)
    : QMainWindow(parent), fCommandLineDocument(commandLineDocument) {
  setObjectName(QStringLiteral("AppForm"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);

  // Dialogs and popups are run through these function members, so other code can assign another
  // way to run them. By default the dialogs are modal and succeed only when accepted.
  ExecuteFileDialog = [](QFileDialog* d) { return d->exec() == QDialog::Accepted; };
  ExecuteColorDialog = [](QColorDialog* d) { return d->exec() == QDialog::Accepted; };
  // popup returns at once, unlike exec, so nothing here waits for a menu choice.
  PopupMenu = [](QMenu* menu, const QPoint& at) { menu->popup(at); };

  // Must exist before CreateActions, because NewAction parents every action to it.
  ActionManager1 = new TActionManager(this);
  ActionManager1->setObjectName(QStringLiteral("ActionManager1"));
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateSurface();
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusPanel1 = new QLabel(StatusBar1);
  StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  // The panel keeps this fixed width whatever text is placed in it.
  StatusPanel1->setFixedWidth(kStatusPanelWidth);
  StatusPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StatusBar1->addWidget(StatusPanel1);
  // The status bar is laid out below the surface by the main window itself, so nothing
  // has to move it once the window shows.
  setStatusBar(StatusBar1);
  // Needs the tool bar, surface and menus that the calls above created.
  ConnectCommands();

  // The layout's placement: the client area (below the menu bar) at its design size,
  // centred on the screen. The settings may replace it while the window is created.
  QRect placement(0, 0, kClientWidth, kClientHeight + ClientTop());
  // Without a screen, the window stays at the origin.
  if (const QScreen* s = screen()) placement.moveCenter(s->availableGeometry().center());
  setGeometry(placement);

  // Runs after the window's parts are built, since it sets the grid pen and reads settings.
  FormCreate();
}

// Saves the settings while the members still exist.
TAppForm::~TAppForm() { FormDestroy(); }

// Actions are parented to the action manager. Captions are passed as given here, and the shortcut
// may be empty.
QAction* TAppForm::NewAction(const char* name, const QString& caption, const QKeySequence& shortcut) {
  auto* a = new QAction(caption, ActionManager1);
  a->setObjectName(QString::fromLatin1(name));
  a->setShortcut(shortcut);
  // On the window itself too, so shortcuts work whether or not a menu shows the action.
  addAction(a);
  return a;
}

void TAppForm::CreateActions() {
  actUndo = NewAction("actUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
  actRedo = NewAction("actRedo", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  // Replaces the single shortcut from NewAction with two. The first one in the list is the one
  // menus show.
  actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  actSelectAll = NewAction("actSelectAll", QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
  actOpen = NewAction("actOpen", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
  actSave = NewAction("actSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
  actSaveAs = NewAction("actSaveAs", QStringLiteral("Save &As..."));
  actPrint = NewAction("actPrint", QStringLiteral("&Print Preview"), QKeySequence(Qt::CTRL | Qt::Key_P));
  actProperties = NewAction("actProperties", QStringLiteral("&Properties"));
  actDelete = NewAction("actDelete", QStringLiteral("Delete Selected Objects"), QKeySequence(Qt::Key_Delete));
  actCut = NewAction("actCut", QStringLiteral("Cut Focused Objects"), QKeySequence(Qt::CTRL | Qt::Key_X));
  actCopy = NewAction("actCopy", QStringLiteral("Copy Focused Objects"), QKeySequence(Qt::CTRL | Qt::Key_C));
  actCopyAsBitmap = NewAction("actCopyAsBitmap", QStringLiteral("Copy Objects as Bitmap"));
  actCopyAsMetafile = NewAction("actCopyAsMetafile", QStringLiteral("Copy Objects as Metafile"));
  actPaste = NewAction("actPaste", QStringLiteral("&Paste Objects"), QKeySequence(Qt::CTRL | Qt::Key_V));
  actSavePicToBMP = NewAction("actSavePicToBMP", QStringLiteral("Save Picture to &BMP file..."));
  actAlignLeft = NewAction("actAlignLeft", QStringLiteral("Align &Left"));
  actAlignTop = NewAction("actAlignTop", QStringLiteral("Align &Top"));
  actAlignRight = NewAction("actAlignRight", QStringLiteral("Align &Right"));
  actAlignBottom = NewAction("actAlignBottom", QStringLiteral("Align &Bottom"));
  actAlignCenterHorz = NewAction("actAlignCenterHorz", QStringLiteral("Align Center &Horizontally"));
  actAlignCenterVert = NewAction("actAlignCenterVert", QStringLiteral("Align Center &Vertically"));
  actSnapToGrid = NewAction("actSnapToGrid", QStringLiteral("Snap to Grid"));
  actSpaceHorz = NewAction("actSpaceHorz", QStringLiteral("Space Equally &Horizontally"));
  actSpaceVert = NewAction("actSpaceVert", QStringLiteral("Space Equally &Vertically"));
  actEqualWidths = NewAction("actEqualWidths", QStringLiteral("Equal &Widths"));
  actEqualHeights = NewAction("actEqualHeights", QStringLiteral("Equal &Heights"));
  actGrid = NewAction("actGrid", QStringLiteral("Show &Grid"), QKeySequence(Qt::CTRL | Qt::Key_G));
  actBackground =
      NewAction("actBackground", QStringLiteral("Bac&kground Color"), QKeySequence(Qt::CTRL | Qt::Key_K));
  actBringToFront =
      NewAction("actBringToFront", QStringLiteral("Bring to Front"), QKeySequence(Qt::CTRL | Qt::Key_F));
  actSendToBack =
      NewAction("actSendToBack", QStringLiteral("Send to Back"), QKeySequence(Qt::CTRL | Qt::Key_B));
  actRotate = NewAction("actRotate", QStringLiteral("&Rotate..."), QKeySequence(Qt::CTRL | Qt::Key_R));
  actFlip = NewAction("actFlip", QStringLiteral("Flip &Horizontally"));
  actGrowTop = NewAction("actGrowTop", QStringLiteral("Grow Line from Top"));
  actGrow = NewAction("actGrow", QStringLiteral("Grow Line from Bottom"));
  actShrinkTop = NewAction("actShrinkTop", QStringLiteral("Shrink Line from Top"));
  actShrink = NewAction("actShrink", QStringLiteral("Shrink Line from Bottom"));

  actRectangle = NewAction("actRectangle", QStringLiteral("New Rectangle"));
  actDiamond = NewAction("actDiamond", QStringLiteral("New Diamond"));
  actEllipse = NewAction("actEllipse", QStringLiteral("New Ellipse"));
  actPlainText = NewAction("actPlainText", QStringLiteral("New Text"));
  actTextBezier = NewAction("actTextBezier", QStringLiteral("New Bezier Text"));
  actArc = NewAction("actArc", QStringLiteral("New Arc"));
  actPolygon = NewAction("actPolygon", QStringLiteral("New Polygon"));
  actStar = NewAction("actStar", QStringLiteral("New Star"));
  actArrow = NewAction("actArrow", QStringLiteral("New Solid Arrow"));
  actSolidBezier = NewAction("actSolidBezier", QStringLiteral("New Solid Bezier"));
  actSolidPoint = NewAction("actSolidPoint", QStringLiteral("New Solid Point"));
  actPic = NewAction("actPic", QStringLiteral("New Bitmap Picture..."));
  actLine = NewAction("actLine", QStringLiteral("New Line"));
  actLLine = NewAction("actLLine", QStringLiteral("New LLine"));
  actZLine = NewAction("actZLine", QStringLiteral("New ZLine"));
  actBezier = NewAction("actBezier", QStringLiteral("New Bezier"));
  // Still created and listed in CreationActions, but hidden, so no menu shows it.
  actTextBezier->setVisible(false);

  actGrid->setCheckable(true);
  // The grid starts out shown.
  actGrid->setChecked(true);

  // Menu items that are not commands of the action manager.
  New1 = NewAction("New1", QStringLiteral("&New"));
  // A checkable menu item. Its meaning is handled where it is connected.
  DisableDesigning1 = NewAction("DisableDesigning1", QStringLiteral("&Disable Designing"));
  DisableDesigning1->setCheckable(true);
  Exit1 = NewAction("Exit1", QStringLiteral("E&xit"));
  Charts11 = NewAction("Charts11", QStringLiteral("Charts1"));
  Charts21 = NewAction("Charts21", QStringLiteral("Charts2"));
  Diagram11 = NewAction("Diagram11", QStringLiteral("Diagram1"));
  Diagram21 = NewAction("Diagram21", QStringLiteral("Diagram2"));
  Flowchart1 = NewAction("Flowchart1", QStringLiteral("Flowchart"));
  Hierarchy1 = NewAction("Hierarchy1", QStringLiteral("Hierarchy"));
  Network11 = NewAction("Network11", QStringLiteral("Network1"));
  Network21 = NewAction("Network21", QStringLiteral("Network2"));
  DefaultLineProperties1 = NewAction("DefaultLineProperties1", QStringLiteral("Default &Line Properties"));
  DefaultSolidProperties1 = NewAction("DefaultSolidProperties1", QStringLiteral("Default &Solid Properties"));
  UseTextDialogPrompt1 =
      NewAction("UseTextDialogPrompt1", QStringLiteral("Prompt for Text when creating new Solids"));
  UseTextDialogPrompt1->setCheckable(true);
  UseHitTest1 = NewAction("UseHitTest1", QStringLiteral("Use HitTest for Object Selection"));
  UseHitTest1->setCheckable(true);
  // Hit-test selection starts out on.
  UseHitTest1->setChecked(true);
  ResettoDefaults1 = NewAction("ResettoDefaults1", QStringLiteral("Reset to Defaults"));
  Help2 = NewAction("Help2", QStringLiteral("Online Help"), QKeySequence(Qt::Key_F1));
  UpdateNotifications1 = NewAction("UpdateNotifications1", QStringLiteral("Update Notifications"));
  UpdateNotifications1->setCheckable(true);
  UpdateNotifications1->setChecked(true);
  // Shown as checked, but disabled, so the user cannot change it from this menu.
  UpdateNotifications1->setEnabled(false);
  SendFeedback1 = NewAction("SendFeedback1", QStringLiteral("Send &Feedback..."));
  About1 = NewAction("About1", QStringLiteral("&About..."));
  SplitPolyButton1 = NewAction("SplitPolyButton1", QStringLiteral("Split Polygon Button"));
  DeletePolyButton1 = NewAction("DeletePolyButton1", QStringLiteral("Delete Polygon Button"));

  // Only these actions get drawn icons. Undo and redo get style icons in CreateToolBar.
  actOpen->setIcon(MakeToolIcon(TToolIcon::Open));
  actSave->setIcon(MakeToolIcon(TToolIcon::Save));
  actCut->setIcon(MakeToolIcon(TToolIcon::Cut));
  actCopy->setIcon(MakeToolIcon(TToolIcon::Copy));
  actPaste->setIcon(MakeToolIcon(TToolIcon::Paste));
  actProperties->setIcon(MakeToolIcon(TToolIcon::Properties));
  actPrint->setIcon(MakeToolIcon(TToolIcon::PrintPreview));
}

// Order matters. AddCreationActions puts a separator after the first twelve, rectangle through
// picture, so inserting an action here moves which items fall on each side of it.
QList<QAction*> TAppForm::CreationActions() const {
  return {actRectangle, actDiamond, actEllipse, actPlainText,   actTextBezier, actArc,
          actPolygon,   actStar,    actArrow,   actSolidBezier, actSolidPoint, actPic,
          actLine,      actLLine,   actZLine,   actBezier};
}

// Each menu refreshes action availability just before it opens, so enabled states are current even
// if no idle update has run since the last change.
QMenu* TAppForm::NewMenu(const char* name, const QString& caption) {
  auto* menu = new QMenu(caption, this);
  menu->setObjectName(QString::fromLatin1(name));
  connect(menu, &QMenu::aboutToShow, ActionManager1, &TActionManager::UpdateActions);
  return menu;
}

// Splits at twelve: items 0 to 11 are the shape actions, and items 12 to 15 are the four line
// kinds.
void TAppForm::AddCreationActions(QMenu* menu) {
  const QList<QAction*> all = CreationActions();
  menu->addActions(all.mid(0, 12));
  menu->addSeparator();
  menu->addActions(all.mid(12));
}

void TAppForm::CreateMenus() {
  File1 = NewMenu("File1", QStringLiteral("File"));
  File1->addActions({New1, actOpen});
  // Made by QMenu::addMenu rather than NewMenu, so opening it does not trigger an availability
  // update.
  OpenRecent1 = File1->addMenu(QStringLiteral("Open &Recent"));
  OpenRecent1->setObjectName(QStringLiteral("OpenRecent1"));
  File1->addActions({actSave, actSaveAs});
  File1->addAction(CreateExportAction());
  File1->addSeparator();
  File1->addAction(DisableDesigning1);
  File1->addSeparator();
  File1->addAction(actPrint);
  File1->addSeparator();
  File1->addAction(Exit1);

  Align1 = NewMenu("Align1", QStringLiteral("&Align"));
  Align1->addActions(
      {actAlignLeft, actAlignTop, actAlignRight, actAlignBottom, actAlignCenterHorz, actAlignCenterVert});
  Align1->addSeparator();
  Align1->addAction(actSnapToGrid);
  Spacing1 = NewMenu("Spacing1", QStringLiteral("&Spacing"));
  Spacing1->addActions({actSpaceHorz, actSpaceVert});
  Sizing1 = NewMenu("Sizing1", QStringLiteral("Si&zing"));
  Sizing1->addActions({actEqualWidths, actEqualHeights});

  Edit1 = NewMenu("Edit1", QStringLiteral("Edit"));
  Edit1->addActions({actUndo, actRedo});
  Edit1->addSeparator();
  Edit1->addAction(actProperties);
  Edit1->addSeparator();
  Edit1->addAction(actDelete);
  Edit1->addSeparator();
  Edit1->addActions({actCut, actCopy, actCopyAsBitmap, actCopyAsMetafile, actPaste, actSelectAll});
  Edit1->addSeparator();
  Edit1->addMenu(Align1);
  Edit1->addMenu(Spacing1);
  Edit1->addMenu(Sizing1);
  Edit1->addSeparator();
  Edit1->addActions({actGrowTop, actGrow, actShrinkTop, actShrink, actRotate});

  Examples1 = NewMenu("Examples1", QStringLiteral("Examples"));
  Examples1->addActions(
      {Charts11, Charts21, Diagram11, Diagram21, Flowchart1, Hierarchy1, Network11, Network21});

  Options1 = NewMenu("Options1", QStringLiteral("Options"));
  Options1->addActions({DefaultLineProperties1, DefaultSolidProperties1});
  Options1->addSeparator();
  Options1->addActions({actBackground, actGrid});
  Options1->addSeparator();
  Options1->addActions({UseTextDialogPrompt1, UseHitTest1});
  Options1->addSeparator();
  Options1->addAction(ResettoDefaults1);

  Help1 = NewMenu("Help1", QStringLiteral("Help"));
  Help1->addAction(Help2);
  Help1->addSeparator();
  Help1->addActions({UpdateNotifications1, SendFeedback1, About1});

  CreateViewMenu();  // zoom.cpp
  // View1 comes from CreateViewMenu and must exist before the loop below adds it.
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  // The menu bar order is File, Edit, View, Examples, Options, Help.
  for (QMenu* m : {File1, Edit1, View1, Examples1, Options1, Help1}) bar->addMenu(m);

  // Context menu of the surface. It has no title and is shown from the right-click handler in
  // ConnectCommands.
  PopupMenuDiagram = NewMenu("PopupMenuDiagram", QString());
  PopupMenuDiagram->addAction(actProperties);
  PopupMenuDiagram->setDefaultAction(actProperties);  // shown bold
  PopupMenuDiagram->addSeparator();
  AddCreationActions(PopupMenuDiagram);
  PopupMenuDiagram->addSeparator();
  PopupMenuDiagram->addAction(actDelete);
  PopupMenuDiagram->addSeparator();
  PopupMenuDiagram->addActions({actBringToFront, actSendToBack});
  PopupMenuDiagram->addSeparator();
  PopupMenuDiagram->addActions({actGrowTop, actGrow, actShrinkTop, actShrink, actRotate, actFlip,
                                SplitPolyButton1, DeletePolyButton1, actSavePicToBMP});

  // Shared by the Add button's arrow and its click handler, and also listed in the surface's
  // context menu.
  PopupMenuNew = NewMenu("PopupMenuNew", QString());
  AddCreationActions(PopupMenuNew);
  // Holds only Save As. It drops down from the Save button's arrow.
  PopupMenuSave = NewMenu("PopupMenuSave", QString());
  PopupMenuSave->addAction(actSaveAs);
}

// Makes a fixed-size button in ToolBar1. With an action, the button's text, icon and enabled state
// follow that action. With nullptr, the caller sets them itself.
QToolButton* TAppForm::NewToolButton(const char* name, QAction* action) {
  auto* b = new QToolButton(ToolBar1);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setAutoRaise(true);
  if (action) b->setDefaultAction(action);
  b->setFixedSize(kButtonWidth, kButtonHeight);
  ToolBar1->addWidget(b);
  return b;
}

void TAppForm::CreateToolBar() {
  // Must run after CreateMenus, because two buttons attach popups made there.
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(24, 24));
  // The tool bar has no context menu, and the request is not handed on to the main window either.
  ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  // A tool button shows its action's icon text: the toolbar's captions go there, so the
  // clipboard buttons can be shorter than their menu captions.
  actOpen->setIconText(actOpen->text());
  actSave->setIconText(actSave->text());
  actCut->setIconText(QStringLiteral("Cut"));
  actCopy->setIconText(QStringLiteral("&Copy"));
  actPaste->setIconText(QStringLiteral("&Paste"));
  actProperties->setIconText(actProperties->text());
  actPrint->setIconText(actPrint->text());

  // A drop-down button is as wide as the others plus its arrow.
  const int arrow = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, ToolBar1);
  ToolButton1 = NewToolButton("ToolButton1", actOpen);
  ToolButton2 = NewToolButton("ToolButton2", actSave);
  ToolButton2->setMenu(PopupMenuSave);
  // In MenuButtonPopup mode, the arrow opens the menu and the button body triggers Save.
  ToolButton2->setPopupMode(QToolButton::MenuButtonPopup);
  ToolButton2->setFixedWidth(kButtonWidth + arrow);
  ToolBar1->addSeparator();
  // This button has no default action. Its text and icon are set directly, and its click is
  // connected in ConnectCommands.
  toolButtonNew = NewToolButton("toolButtonNew", nullptr);
  toolButtonNew->setText(QStringLiteral("&Add"));
  toolButtonNew->setIcon(MakeToolIcon(TToolIcon::Add));
  toolButtonNew->setMenu(PopupMenuNew);
  toolButtonNew->setPopupMode(QToolButton::MenuButtonPopup);
  // Same widened width as the Save button, for the same arrow.
  toolButtonNew->setFixedWidth(kButtonWidth + arrow);
  ToolBar1->addSeparator();
  ToolButton8 = NewToolButton("ToolButton8", actCut);
  ToolButton4 = NewToolButton("ToolButton4", actCopy);
  ToolButton6 = NewToolButton("ToolButton6", actPaste);
  // Undo and redo get their tool bar text and style icons here, not in CreateActions.
  actUndo->setIconText(QStringLiteral("Undo"));
  actUndo->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  actRedo->setIconText(QStringLiteral("Redo"));
  actRedo->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  toolButtonUndo = NewToolButton("toolButtonUndo", actUndo);
  toolButtonRedo = NewToolButton("toolButtonRedo", actRedo);
  ToolBar1->addSeparator();
  ToolButton10 = NewToolButton("ToolButton10", actProperties);
  ToolBar1->addSeparator();
  ToolButton11 = NewToolButton("ToolButton11", actPrint);
}

// The surface is a TControlHost inside a scroll area that resizes it. The grid layer PaintBox1
// sits inside the host and is refitted whenever another control's bounds change or the viewport
// resizes.
void TAppForm::CreateSurface() {
  ScrollBox1View = new QScrollArea(this);
  ScrollBox1View->setObjectName(QStringLiteral("ScrollBox1View"));
  ScrollBox1View->setFrameShape(QFrame::NoFrame);
  ScrollBox1View->setWidgetResizable(true);
  ScrollBox1 = new TControlHost;
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  // The form's font, which objects with ParentFont take.
  ScrollBox1->HostFont()->SetName(QStringLiteral("Tahoma"));
  ScrollBox1->HostFont()->SetHeight(-11);
  // fColor holds its initial value here. SetColor keeps it and the host in step afterwards.
  ScrollBox1->SetColor(fColor);
  // A right click then emits customContextMenuRequested, which ConnectCommands answers with
  // PopupMenuDiagram.
  ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  ScrollBox1View->setWidget(ScrollBox1);
  setCentralWidget(ScrollBox1View);

  PaintBox1 = new TGridLayer(this);
  PaintBox1->SetName(QStringLiteral("PaintBox1"));
  PaintBox1->SetAlignWithMargins(true);
  PaintBox1->SetParent(ScrollBox1);
  ScrollBox1->SetOutsideExtent(PaintBox1);
  // Any control other than PaintBox1 that moves or resizes refits the grid. Changes to PaintBox1's
  // own bounds do not trigger a refit.
  ScrollBox1->OnControlBoundsChanged = [this](TControl* c) {
    if (c != PaintBox1) FitGridLayer();
  };
  // Sees the viewport's resize before the scroll area sizes the surface from it.
  ScrollBox1View->viewport()->installEventFilter(this);
  // The first fit, made before any resize or bounds change has been seen.
  FitGridLayer();
}

void TAppForm::ConnectCommands() {
  connect(ScrollBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Here the menu comes with the right press, and once open it takes the mouse, so the
    // surface would never see that button's release and would go on sending every later
    // press to what took this one. The press is finished first, as where the menu only
    // opens after the release.
    if (QGuiApplication::mouseButtons() & Qt::RightButton) {
      // The synthetic release is at the same point and for the right button, with that button
      // removed from the set still held.
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(ScrollBox1->mapToGlobal(at)),
                          Qt::RightButton, QGuiApplication::mouseButtons() & ~Qt::RightButton,
                          QGuiApplication::keyboardModifiers());
      QCoreApplication::sendEvent(ScrollBox1, &release);
    }
    PopupMenu(PopupMenuDiagram, ScrollBox1->mapToGlobal(at));
  });
  // A click on the "Add" button itself drops its menu down too, under the button.
  connect(toolButtonNew, &QToolButton::clicked, this, [this] {
    // The menu opens below the button: y is the button's height, 44 pixels at the fixed size,
    // measured from its top-left.
    PopupMenu(PopupMenuNew, toolButtonNew->mapToGlobal(QPoint(0, toolButtonNew->height())));
  });
  // The remaining command groups are wired after the surface and tool bar handlers above.
  ConnectArrangeCommands();
  ConnectClipboardCommands();
  connect(Exit1, &QAction::triggered, this, &TAppForm::Exit1Click);
  connect(actPrint, &QAction::triggered, this, &TAppForm::actPrintClick);
  ConnectSelection();
  ConnectShapeCommands();
  ConnectDocumentCommands();
  ConnectAvailability();
  ConnectHelpCommands();
  ConnectRecovery();
  ConnectZoom();
}

// LoadAppIdentity goes first, because the title and the settings folder both use the company and
// product names. The settings folder is chosen before the translation and settings load. The
// custom colours are seeded before CreateTemplatesAndReadSettings runs.
void TAppForm::FormCreate() {
  LoadAppIdentity(QCoreApplication::applicationFilePath());
  setWindowTitle(AppTitle + QStringLiteral("[*]"));  // the place of the modified mark
  // A non-empty override takes precedence. Otherwise ChooseSettingsFolder decides from the program
  // folder, the user config home and the names.
  SettingsFolder = !SettingsFolderOverride.isEmpty()
                       ? SettingsFolderOverride
                       : ChooseSettingsFolder(QCoreApplication::applicationDirPath(), UserConfigHome(),
                                              AppCompanyName, AppProductName);
  LoadTranslation();
  DragList.clear();
  fCustomColors = new TStrings();
  // Slot A starts as the current background colour. Slots B to D get fixed colours.
  fCustomColors->Add(CustomColorLine(0, Color()));
  fCustomColors->Add(CustomColorLine(1, clCream));
  fCustomColors->Add(CustomColorLine(2, clMoneyGreen));
  fCustomColors->Add(CustomColorLine(3, clSkyBlue));
  SetDialogCustomColors(fCustomColors);
  // Takes a copy of the seeded lines as the background dialog's starting colours.
  fBackgroundCustomColors = fCustomColors->List();
  CreateTemplatesAndReadSettings();
  // The same name is used on every run, so every instance registers the same MIME type.
  ObjectsClipboardFormat = RegisterClipboardFormat(QStringLiteral("Glyphon Format"));
  // The grid pen colour is derived from the background by GridLineColor.
  PaintBox1->Pen()->SetColor(GridLineColor(Color()));
  // Qt paints every widget through a back buffer, so the surface is double-buffered already.
  OpenCommandLineDocument();
}

// Runs in reverse order of FormCreate. fCustomColors is already null by the time
// SaveSettingsAndFreeTemplates runs.
void TAppForm::FormDestroy() {
  qApp->removeEventFilter(this);  // the key preview ends with the window
  DragList.clear();
  delete fCustomColors;
  fCustomColors = nullptr;
  SaveSettingsAndFreeTemplates();
}

// The catalogue follows the user's interface language; the editor never names one. Qt's own
// texts and every window the program makes from now on follow it too.
void TAppForm::LoadTranslation() { LoadInterfaceLanguage(this); }

// Closes the window through the normal close path rather than quitting directly.
void TAppForm::Exit1Click() { close(); }

// Idle availability updates resume as soon as the window is active again.
void TAppForm::FormActivate() { ActionManager1->SetState(asNormal); }
// While another window is active no availability update runs, so popupPt keeps its value.
void TAppForm::FormDeactivate() { ActionManager1->SetState(asSuspended); }

// Activation changes switch the action manager between normal and suspended. The base handler
// still gets every change.
void TAppForm::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange) {
    if (isActiveWindow())
      FormActivate();
    else
      FormDeactivate();
  }
  QMainWindow::changeEvent(e);
}

// The selection filter and the zoom filter may each consume the event, and are tried in that
// order. Otherwise a viewport resize refits the grid, and the event continues to the base filter.
bool TAppForm::eventFilter(QObject* watched, QEvent* e) {
  if (SelectionEventFilter(watched, e) || ZoomEventFilter(watched, e)) return true;
  if (e->type() == QEvent::Resize && ScrollBox1View && watched == ScrollBox1View->viewport()) FitGridLayer();
  return QMainWindow::eventFilter(watched, e);
}

// Sets the stored colour and the surface's colour together. The grid pen is not changed here.
void TAppForm::SetColor(TColor c) {
  fColor = c;
  ScrollBox1->SetColor(c);
}

// Before the window is shown, the bar is not hidden but not yet visible either, so its size hint
// gives the height. Once it is visible, its real bottom is used: a bar at y 0 that is 21 pixels
// high has bottom 20, giving 21.
int TAppForm::ClientTop() const {
  // The client area starts below the menu bar, as on the desktop system the layout
  // was designed for, where the menu bar is not part of it.
  const QWidget* bar = menuWidget();
  if (!bar || bar->isHidden()) return 0;
  return bar->isVisible() ? bar->geometry().bottom() + 1 : bar->sizeHint().height();
}

// Client y 0 is the first row below the menu bar. With ClientTop 21, a window point at y 30
// becomes client y 9.
TPoint TAppForm::ScreenToClient(TPoint p) const {
  const QPoint q = mapFromGlobal(QPoint(p.X, p.Y));
  return TPoint(q.x(), q.y() - ClientTop());
}

// The reverse of ScreenToClient: ClientTop is added back before mapping to screen coordinates.
TPoint TAppForm::ClientToScreen(TPoint p) const {
  const QPoint q = mapToGlobal(QPoint(p.X, p.Y + ClientTop()));
  return TPoint(q.x(), q.y());
}

// Counts the whole window below the menu bar, including the tool bar and status bar.
QSize TAppForm::ClientSize() const { return QSize(width(), height() - ClientTop()); }

// Made on first use, owned by the window, and reused afterwards, so its state carries over from
// one use to the next.
QColorDialog* TAppForm::ColorDialog1() {
  if (!fColorDialog1) {
    fColorDialog1 = new QColorDialog(this);
    fColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
  }
  return fColorDialog1;
}

// The file dialogs are made on first use: building them costs more than the rest of the window.
QFileDialog* TAppForm::OpenDialog1() {
  // Each dialog is a separate instance, even where two share a filter, so each keeps its own
  // state, such as the folder last shown.
  if (!fOpenDialog1)
    fOpenDialog1 = MakeFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen, kDocumentFilter, "vlmx");
  return fOpenDialog1;
}

QFileDialog* TAppForm::SaveDialog1() {
  // Saving asks before overwriting and adds ".vlmx" when the user types a name with no suffix.
  if (!fSaveDialog1)
    fSaveDialog1 = MakeFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave, kDocumentFilter, "vlmx");
  return fSaveDialog1;
}

QFileDialog* TAppForm::OpenPictureDialog1() {
  // Opening a picture needs an existing file, and only ".bmp" files are offered.
  if (!fOpenPictureDialog1)
    fOpenPictureDialog1 =
        MakeFileDialog(this, "OpenPictureDialog1", QFileDialog::AcceptOpen, kPictureFilter, "bmp");
  return fOpenPictureDialog1;
}

QFileDialog* TAppForm::SavePictureDialog1() {
  // Pictures are saved with ".bmp" added when the typed name has no suffix.
  if (!fSavePictureDialog1)
    fSavePictureDialog1 =
        MakeFileDialog(this, "SavePictureDialog1", QFileDialog::AcceptSave, kPictureFilter, "bmp");
  return fSavePictureDialog1;
}
