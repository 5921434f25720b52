// The main window TAppForm and the values the whole program reads (identity,
// settings folder, grid size, clipboard format).
#pragma once
#include <QFlags>
#include <QKeySequence>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QSharedMemory>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "controls.h"
#include "recent.h"
#include "tstrings.h"
#include "types.h"

class QAction;
class QCloseEvent;
class QUrl;
class QColorDialog;
class QFileDialog;
class QLabel;
class QMenu;
class QMessageBox;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;
class TConnector;
class TDrawObject;
class TSolid;
class TObjInspectForm;
class TStagedObjects;
class TDiagramDocument;
class QDialog;
class TIniFile;
class TUpdateCheck;

// ---- Program-wide values, set at start-up ----

extern QString AppCompanyName;          // the version block's CompanyName
extern QString AppProductName;          // the version block's ProductName
extern QString AppTitle;                // AppCompanyName + " - " + AppProductName
extern QString AppVersion;              // "major.minor" of the program file's version
extern QString SettingsFolder;          // where settings.ini lives; always ends with '/'
extern QString ObjectsClipboardFormat;  // MIME type of the private "Glyphon Format"
constexpr int GridSize = 8;
// True from start-up; "Reset to Defaults" clears it so the closing window does not write
// the settings file it has just deleted.
extern bool SaveSettingsOnExit;
// When not empty, start-up keeps the settings here instead of choosing a folder: test
// programs give their windows a folder of their own this way. Ends with '/'.
extern QString SettingsFolderOverride;
// The same for the folder of recovery copies (ends with '/'); empty: the user's state folder.
extern QString RecoveryFolderOverride;

// The application object's title; window captions of documents start with it.
inline const QString ApplicationTitle = QStringLiteral("Vellumo");

// Reads the version block of `programFile` and sets AppCompanyName, AppProductName,
// AppVersion and AppTitle from it. Throws EToolkitError when the file has no block.
void LoadAppIdentity(const QString& programFile);

// Registers a clipboard format by name: every instance asking for the same name gets
// the same identifier, so objects travel between instances.
QString RegisterClipboardFormat(const QString& name);

// ---- Settings folder ----

// Whether a new file can be created in `folder`: creates "chk.tmp" exclusively and
// removes it again. A "chk.tmp" left in the folder makes the answer false.
bool IsFolderWritable(const QString& folder);
// The per-user configuration folder: $XDG_CONFIG_HOME when it is an absolute path,
// otherwise ~/.config.
QString UserConfigHome();
// The program folder when it is writable; otherwise configHome/company/product/,
// created on the way (a failure to create it is ignored). Always ends with '/'.
QString ChooseSettingsFolder(const QString& programFolder, const QString& configHome, const QString& company,
                             const QString& product);

// ---- Settings file ----

// SettingsFolder + "settings.ini".
QString SettingsFileName();

// Where the main window opens, from the placement stored in the settings.
struct TWindowPlacement {
  enum TKind { Centred, Maximised, Placed };
  TKind Kind = Centred;
  QRect Rect;  // for Placed: the window's place and size
};
// The stored placement counts only with Left and Top present and Width and Height over 100;
// both of Left and Top negative means maximised. Otherwise the window goes back to the
// monitor it was on (`screens`: the work areas of the monitors attached now), pulled back
// inside that work area's right and bottom edges; one that would lie on none of them opens
// centred.
TWindowPlacement StoredWindowPlacement(std::optional<int> left, std::optional<int> top, int width, int height,
                                       const QList<QRect>& screens);

// ---- Grid ----

// The colour of grid lines on a background: each channel at 31/32, rounded down.
TColor GridLineColor(TColor background);

// PaintBox1: the grid layer at the bottom of the surface's z-order.
class TGridLayer : public TControl {
  Q_OBJECT
 public:
  explicit TGridLayer(QObject* owner);
  TPen* Pen() { return &fPen; }
  void Paint() override;

 private:
  TPen fPen;
};

// ---- The named mutex ----

// The program holds a named system object "QUORVANE_Vellumo" for its whole life so that
// other software can see that an instance runs. It never keeps a second instance from
// starting. On Linux it is a System V shared memory segment (QSharedMemory), created by
// the first instance and attached by the others; the system removes it after the last
// one detaches.
class TNamedMutex {
 public:
  explicit TNamedMutex(const QString& name);
  // Whether this process holds the object (false only when the system refused both
  // creating and attaching; the program runs on regardless).
  bool Held() const { return fShared.isAttached(); }
  QString Key() const { return fShared.key(); }

 private:
  QSharedMemory fShared;
};

// ---- The message dialog with custom button captions ----

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
// In the order the buttons stand on the dialog.
enum TMsgDlgBtn {
  mbYes = 0x1,
  mbNo = 0x2,
  mbOK = 0x4,
  mbCancel = 0x8,
  mbAbort = 0x10,
  mbRetry = 0x20,
  mbIgnore = 0x40,
  mbAll = 0x80,
  mbNoToAll = 0x100,
  mbYesToAll = 0x200,
  mbHelp = 0x400,
  mbClose = 0x800
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)
enum TModalResult {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrClose = 8,
  mrHelp = 9,
  mrAll = 12,
  mrNoToAll = 13,
  mrYesToAll = 14
};

// Builds the standard message box of the kind and buttons, with `caption` as its title;
// the first captions.size() buttons, in dialog order, get the given captions.
std::unique_ptr<QMessageBox> CreateMessageDialog(const QString& message, TMsgDlgType kind,
                                                 TMsgDlgButtons buttons, const QString& caption,
                                                 const QStringList& captions, QWidget* parent = nullptr);
// Shows that box modally and returns the result of the button that closed it.
int CustomMessageDialog(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons,
                        const QString& caption, const QStringList& captions);

// ---- The action manager ----

enum TActionListState { asNormal, asSuspended };

// Owns the window's actions and raises OnUpdate whenever the application becomes idle
// and before a menu shows its items, unless it is suspended.
class TActionManager : public QObject {
  Q_OBJECT
 public:
  explicit TActionManager(QObject* parent);
  TActionListState State() const { return fState; }
  void SetState(TActionListState s) { fState = s; }
  // Raises OnUpdate when the state is normal.
  void UpdateActions();
  std::function<void()> OnUpdate;

 private:
  TActionListState fState = asNormal;
};

// The rubber band: a dotted rectangle on the surface that never takes the mouse.
class TRubberBandShape : public TControl {
  Q_OBJECT
 public:
  explicit TRubberBandShape(QObject* owner) : TControl(owner) {}
  void Paint() override;
  bool HitTest(int, int) override { return false; }
};

// A record of the group drag: an object and where it stood when the drag began.
struct TDragItem {
  QPointer<TControl> Control;
  int Left = 0;
  int Top = 0;
};

// ---- The main window ----

class TAppForm : public QMainWindow {
  Q_OBJECT
  // The window's colour; the surface is painted in it and diagram objects read it
  // through their owner for their bitmap's transparent colour.
  Q_PROPERTY(int Color READ Color WRITE SetColor)
 public:
  // `commandLineDocument` is the document named on the command line (empty for none).
  explicit TAppForm(const QString& commandLineDocument = QString(), QWidget* parent = nullptr);
  ~TAppForm() override;

  TColor Color() const { return fColor; }
  void SetColor(TColor c);
  QString CommandLineDocument() const { return fCommandLineDocument; }

  // Points between the screen and the window's client area, which starts below the menu bar.
  TPoint ScreenToClient(TPoint p) const;
  TPoint ClientToScreen(TPoint p) const;
  // The size of the client area (below the menu bar).
  QSize ClientSize() const;

  // Fields read and written by the commands.
  TPoint popupPt;
  TDrawObject* tmpLine = nullptr;
  TDrawObject* tmpSolid = nullptr;
  bool fPastingFromClipboard = false;
  TStrings* fCustomColors = nullptr;
  std::vector<TDragItem> DragList;
  TPoint startDragPt;

  // Controls.
  QToolBar* ToolBar1 = nullptr;
  QToolButton* ToolButton1 = nullptr;
  QToolButton* ToolButton2 = nullptr;
  QToolButton* toolButtonNew = nullptr;
  QToolButton* ToolButton8 = nullptr;
  QToolButton* ToolButton4 = nullptr;
  QToolButton* ToolButton6 = nullptr;
  QToolButton* toolButtonUndo = nullptr;
  QToolButton* toolButtonRedo = nullptr;
  QToolButton* ToolButton10 = nullptr;
  QToolButton* ToolButton11 = nullptr;
  QScrollArea* ScrollBox1View = nullptr;  // scrolls the surface
  TControlHost* ScrollBox1 = nullptr;     // the drawing surface: its controls are the document
  TGridLayer* PaintBox1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanel1 = nullptr;

  // Dialogs, created on first use.
  QColorDialog* ColorDialog1();
  QFileDialog* OpenDialog1();
  QFileDialog* SaveDialog1();
  QFileDialog* OpenPictureDialog1();
  QFileDialog* SavePictureDialog1();
  // Run a dialog modally and answer whether the user confirmed it. Tests replace these.
  std::function<bool(QFileDialog*)> ExecuteFileDialog;
  std::function<bool(QColorDialog*)> ExecuteColorDialog;
  // Opens a context menu at a screen point. Tests replace it.
  std::function<void(QMenu*, const QPoint&)> PopupMenu;

  TActionManager* ActionManager1 = nullptr;

  // Read settings.ini into the templates, the window and the options; write them back.
  // SaveSettings throws EToolkitError "Unable to write to <file>" when the file cannot be
  // written, leaving the old file as it was.
  void LoadSettings();
  void SaveSettings();
  // Shows the error of writing the settings when the window closes. Tests replace it.
  std::function<void(const QString&)> ShowSettingsError;

  // Actions.
  QAction *actUndo, *actRedo, *actSelectAll;
  QAction *actOpen, *actSave, *actSaveAs, *actPrint, *actProperties, *actDelete;
  QAction *actCut, *actCopy, *actCopyAsBitmap, *actCopyAsMetafile, *actPaste, *actSavePicToBMP;
  QAction *actAlignLeft, *actAlignTop, *actAlignRight, *actAlignBottom, *actAlignCenterHorz,
      *actAlignCenterVert;
  QAction *actSnapToGrid, *actSpaceHorz, *actSpaceVert, *actEqualWidths, *actEqualHeights;
  QAction *actGrid, *actBackground, *actBringToFront, *actSendToBack;
  QAction *actRotate, *actFlip, *actGrowTop, *actGrow, *actShrinkTop, *actShrink;
  // The sixteen creation actions.
  QAction *actRectangle, *actDiamond, *actEllipse, *actPlainText, *actTextBezier, *actArc;
  QAction *actPolygon, *actStar, *actArrow, *actSolidBezier, *actSolidPoint, *actPic;
  QAction *actLine, *actLLine, *actZLine, *actBezier;

  // Menus and the menu items that carry no action of the manager.
  QMenu *File1, *Edit1, *Examples1, *Options1, *Help1;
  // File > Open Recent: the documents of RecentDocuments, newest first, and "Clear List".
  QMenu* OpenRecent1 = nullptr;
  TRecentDocuments RecentDocuments;
  QMenu *Align1, *Spacing1, *Sizing1;
  QMenu *PopupMenuDiagram, *PopupMenuNew, *PopupMenuSave;
  QAction *New1, *DisableDesigning1, *Exit1;
  QAction *Charts11, *Charts21, *Diagram11, *Diagram21, *Flowchart1, *Hierarchy1, *Network11, *Network21;
  QAction *DefaultLineProperties1, *DefaultSolidProperties1, *UseTextDialogPrompt1, *UseHitTest1,
      *ResettoDefaults1;
  QAction *Help2, *UpdateNotifications1, *SendFeedback1, *About1;
  QAction *SplitPolyButton1, *DeletePolyButton1;

  // The sixteen creation actions in menu order, the twelve solids first.
  QList<QAction*> CreationActions() const;

  void FormActivate();
  void FormDeactivate();

  // ---- Creating, selecting and dragging objects (creation.cpp, selection.cpp) ----
  struct TFocusedObjects {
    int Count = 0;
    TDrawObject* Last = nullptr;  // the last focused object in child order
  };
  void NewSolidBezier1Click(QObject* Sender);
  void SetupObject(TDrawObject* Obj);
  void UnfocusAllObjects();
  bool HasObjects() const;
  TFocusedObjects GetFocusedObjects() const;
  TSolid* SolidAtScreenPt(TPoint ScreenPt) const;
  static bool HasUnfocusedConnection(const TConnector* Connector);
  void ObjectMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ObjectMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
  void ObjectMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ObjectDblClick(QObject* Sender);
  void ScrollBox1Click(QObject* Sender);
  void ScrollBox1MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ScrollBox1MouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
  void ScrollBox1MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormKeyPress(QObject* Sender, QChar& Key);
  void Delete1Click();
  void Properties1Click();
  void DisableDesigning1Click();
  void UseTextDialogPrompt1Click();
  void UseHitTest1Click();
  void InspectorClosing(QObject* Inspector);

  // The one-line input dialog: answers whether the user confirmed; `value` holds the
  // initial text going in and the answer coming out. Tests replace it.
  std::function<bool(const QString& caption, const QString& prompt, QString& value)> InputQuery;
  TRubberBandShape* RubberBandShape = nullptr;
  TRect RubberBandRect;

  // Shape commands: they change the one selected object's shape, or the templates.
  void Rotate1Click();
  void actFlipExecute();
  // Sender tells the top end (actGrowTop, actShrinkTop) from the bottom end.
  void GrowLine1Click(QAction* Sender);
  void ShrinkLine1Click(QAction* Sender);
  void SplitPolyButton1Click();
  void DeletePolyButton1Click();
  void DefaultLineProperties1Click();
  void DefaultSolidProperties1Click();
  void ResettoDefaults1Click();
  // Starts a program detached from this one; false when it could not be started. "Reset to
  // Defaults" starts the program again through it. Tests replace it.
  std::function<bool(const QString& program, const QStringList& arguments)> StartDetachedProcess;

  // ---- Documents (documents.cpp) ----
  // The open document: its file, its saved state and its history.
  TDiagramDocument* Document = nullptr;
  // Undo and redo of the document's steps: the selection becomes the objects the step
  // touched, the view keeps its place and open inspectors show the values put back.
  void actUndoExecute();
  void actRedoExecute();
  void actSelectAllExecute();
  void New1Click();
  void actOpenClick();
  // Both answer whether the document was written.
  bool actSaveClick();
  bool actSaveAsClick();
  // Replaces the surface's objects by the file's; a file that cannot be read is reported and
  // leaves the current document alone. Answers whether the file was opened.
  bool OpenDocument(const QString& Path);
  bool SaveDocument(const QString& Path);
  // The folder of the "Examples" menu's documents: "Examples/" in the program's folder.
  QString ExamplesFolder;
  QString ExamplePath(const QString& fileName) const { return ExamplesFolder + fileName; }
  // When the document has changed since it was opened, saved or made new, asks whether to
  // save it first. False when the user cancels or the save fails: the caller must stop.
  bool QuerySaveChanges();
  // Whether the document has changed since the last open, save or new.
  bool IsDocumentModified() const;
  // The current document's path ("" while untitled) and the open dialog's file name.
  QString DocumentFileName() const;
  QString OpenDialogFileName() const { return fOpenDialogPath; }
  // Opens a document of the recent list as Open does; a file that is gone is taken off the
  // list with a message.
  void OpenRecentClick(const QString& path);
  // Runs a message box modally and returns the standard button that closed it. Tests replace it.
  std::function<int(QMessageBox*)> ExecuteMessageBox;

  // ---- Command availability (availability.cpp) ----
  void ActionManager1Update();
  void Help2Click();
  // The online help page: MakerBaseAddress + "help/" + product slug + "/".
  QString HelpAddress() const;
  // The maker's web address, ending with '/'.
  QString MakerBaseAddress = QStringLiteral("https://www.quorvane.com/");
  // Opens an address in the default browser. Tests replace it.
  std::function<bool(const QUrl&)> OpenUrl;

  // ---- The Help menu's maker services (help_commands.cpp) ----
  void SendFeedback1Click();
  void About1Click();
  void UpdateNotifications1Click();
  // Asks the maker's server in the background whether a newer version exists; runs once,
  // when the window is first shown.
  void StartUpdateCheck();
  // settings.ini's [Maker] FeedbackAddress, VersionAddress and CACertificates as written
  // there; only https: addresses are used, any other counts as unset.
  QString FeedbackAddress, VersionAddress, CACertificates;
  // The "Update Notifications" setting ([Setup] UpdateNotifications), on by default.
  bool UpdateNotificationsOn = true;
  TUpdateCheck* UpdateCheck1 = nullptr;
  // Shows a maker's window modally; it frees itself when closed. Tests replace it.
  std::function<void(QDialog*)> ShowModalWindow;

  // Clipboard and picture commands (clipboard.cpp). A drawing too large for a bitmap and a
  // picture file that cannot be written are reported by raising EToolkitError.
  void CopyObject1Click();
  void actCutExecute();
  void PasteObject1Click();
  void CopyAsBitmapClick();
  void actCopyAsMetafileClick();
  void actSavePicToBMPClick();

  // Records the whole drawing and shows it in the print preview, modally (print_preview.cpp).
  void actPrintClick();

  // ---- Crash recovery (recovery_window.cpp) ----
  // Seconds between recovery copies of a modified document ([Setup] RecoveryInterval); 0: none.
  int RecoveryInterval = 60;
  void SetRecoveryInterval(int seconds);
  // Where every instance keeps its recovery copy; ends with '/'.
  QString RecoveryFolderPath() const;
  // This instance's copy.
  QString OwnRecoveryFile() const;
  // Hands the modified document's text to the writer thread now; removes the copy when the
  // document is unchanged. The timer calls it; answers whether a copy was handed over.
  bool WriteRecoveryCopy();
  // Waits until the writer thread has done what it was given.
  void FlushRecoveryCopy();
  // Opens the copy in `file` in this window as a modified, untitled document, taking the copy
  // over (the --recover option); a damaged, foreign or still-used copy is reported, not opened.
  // No question about other copies is asked then.
  bool RecoverFromFile(const QString& file);
  // The question about the copies of instances that ended without closing; asked once, when
  // the window is first shown.
  void OfferRecovery();

 private:
  // Recovery copies: the timer, the writer and the first-show question.
  void ConnectRecovery();
  // The document is what its file says, or new: its copy goes, and so does the path offered.
  void DropRecoveryCopy();
  bool OpenRecoveredCopy(const struct TRecoveryCopy& copy, QString* error);
  class TRecoveryKeeper* fRecovery = nullptr;
  // The path a recovered untitled document had; Save As offers it.
  QString fRecoveredPath;
  // ---- End of crash recovery ----

 public:
  // ---- File > Export... (export_window.cpp) ----
  // The whole drawing as a PNG, SVG or PDF picture, the format from the dialog's filter; a
  // progress dialog with Cancel shows once it takes longer than ExportProgressDelay ms.
  QAction* actExport = nullptr;
  QAction* CreateExportAction();
  void actExportClick();
  QFileDialog* ExportDialog1();
  int ExportProgressDelay = 500;
  QPointer<QFileDialog> fExportDialog1;
  QString fExportPath;  // the last picture exported, where the dialog starts next time

  // ---- The view's zoom (zoom.cpp) ----
  QMenu* View1 = nullptr;
  QAction* actZoomIn = nullptr;
  QAction* actZoomOut = nullptr;
  QAction* actZoom100 = nullptr;
  QAction* actZoomFit = nullptr;
  QLabel* ZoomPanel = nullptr;  // the zoom, in the status bar
  void CreateViewMenu();
  void ConnectZoom();
  // Sets the zoom (clamped to the steps' range) keeping the drawing point shown at `anchor`
  // (a point of the viewport) where it is.
  void SetViewZoom(double zoom, QPoint anchor);
  // The next step up (direction > 0) or down from the current zoom, about `anchor`.
  void ZoomStep(int direction, QPoint anchor);
  // The largest zoom at which every object shows in the window, scrolled to the drawing's origin.
  void ZoomToFit();
  // The drawing point where the menu was opened (popupPt).
  TPoint PopupDrawingPt() const;
  // Where a new object's top-left corner goes.
  TPoint NewObjectPlace() const;
  // Back to 100 %: a new or opened document starts there.
  void ResetZoom();
  // Ctrl + wheel over the surface; true when the event is consumed.
  bool ZoomEventFilter(QObject* watched, QEvent* e);
  int fWheelZoomDelta = 0;  // wheel travel not yet turned into a step

 protected:
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QAction* NewAction(const char* name, const QString& caption, const QKeySequence& shortcut = QKeySequence());
  QMenu* NewMenu(const char* name, const QString& caption);
  void AddCreationActions(QMenu* menu);
  QToolButton* NewToolButton(const char* name, QAction* action);
  int ClientTop() const;
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateSurface();
  void ConnectCommands();
  void FormCreate();
  void FormDestroy();
  // Start-up and shut-down steps that come with the translation catalogue, the settings
  // file with its templates, and the document commands.
  void LoadTranslation();
  void CreateTemplatesAndReadSettings();
  void OpenCommandLineDocument();
  void SaveSettingsAndFreeTemplates();
  void Exit1Click();
  void ConnectShapeCommands();
  // Shows a template object in an inspector, live on its bottom panel.
  TObjInspectForm* InspectTemplate(TDrawObject* templ, int panelHeight, const QMargins& inset,
                                   const QStringList& ignore);
  void ConnectDocumentCommands();
  void ConnectAvailability();
  void ConnectHelpCommands();
  void ReadServiceSettings(const TIniFile& ini);
  void WriteServiceSettings(TIniFile& ini) const;
  void ShowFileError(const QString& message);
  // The modified mark and the undo and redo commands follow the document's history.
  void DocumentChanged();
  void UndoOrRedo(bool redo);
  // Ends the step of a drag whose mouse release never came.
  void EndDragStep();
  bool fDragStep = false;
  // Moves the selection by the arrow keys; true when the key was one of them.
  bool MoveSelectionByKey(int key, Qt::KeyboardModifiers modifiers);
  void SetDocumentCaption(const QString& path);
  void ReplaceDocument(const QString& path, TStagedObjects& staged);
  // Keeps the grid layer over the whole scrollable surface, 3 pixels inside its edges.
  void FitGridLayer();
  // Hooks the surface, the grid layer, the key preview and the selection commands up.
  void ConnectSelection();
  // Key preview; true when the event is consumed.
  bool SelectionEventFilter(QObject* watched, QEvent* e);
  void CopyTemplateLooks(TDrawObject* Obj);
  TDrawObject* CreateObjectFor(QObject* Sender);
  bool fSurfacePressed = false;  // a left press on the bare surface awaits its release

  // Arrange commands. A handler serving several actions tells them apart by `Sender`.
  void ConnectArrangeCommands();
  void actAlignLeftClick(QAction* Sender);
  void actSpaceHorzClick(QAction* Sender);
  void actEqualWidthsClick(QAction* Sender);
  void actSnapToGridClick();
  void actGridClick();
  void actBackgroundClick();
  void BringtoFront1Click();
  void SendtoBack1Click();
  // The focused diagram objects, bottom of the z-order first.
  QList<TDrawObject*> FocusedObjectsInChildOrder() const;

 public:
  // The name a step of the history takes from the command's caption: "Align &Left" gives
  // "Align Left".
  static QString StepName(const QAction* action);

 private:
  void ConnectClipboardCommands();

  TColor fColor = clBtnFace;
  QString fCommandLineDocument;
  // OpenDialog1's file name; the dialog is given it when it runs.
  QString fOpenDialogPath;
  // Puts a document opened or saved at the head of the recent list; the examples are not listed.
  void RememberRecent(const QString& path);
  void FillRecentMenu();
  // Set once the user has answered the question about unsaved changes for a closing that
  // follows at once ("Reset to Defaults"), so that closing does not ask again.
  bool fChangesAnswered = false;
  QPointer<QColorDialog> fColorDialog1;
  // The custom colours ColorDialog1 offers next time: those it held after its last use,
  // at first the ones set at start-up. Other colour dialogs share Qt's global list, so the
  // background dialog keeps its own.
  QStringList fBackgroundCustomColors;
  QPointer<QFileDialog> fOpenDialog1, fSaveDialog1, fOpenPictureDialog1, fSavePictureDialog1;
};

// The custom colours of a colour dialog as lines "ColorA=BBGGRR" (six upper-case hex digits
// of the 0x00BBGGRR value), A to P; set from such lines (missing or malformed ones left as they are).
void SetDialogCustomColors(const TStrings* lines);
// One such line: slot 0 is "ColorA".
QString CustomColorLine(int slot, TColor color);
QStringList DialogCustomColors();

// The clipboard block of the private format for document lines: each line ended by CR LF,
// as UTF-16 little-endian with one terminating zero character.
QByteArray ObjectsClipboardPayload(const QStringList& lines);
// The lines of such a block; stops at the first zero character or the block's end.
QStringList ObjectsClipboardLines(const QByteArray& payload);
