// The main window and its dialogs in the user's language: every text of every menu, action and
// dialog has an entry in each shipped catalogue, and a window started in German, French or
// Spanish shows its menus, tool bar, hidden commands, later additions, messages, dialogs and
// Qt's own buttons in that language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "Glyphon2.h"
#include "document.h"
#include "main.h"
#include "modal_watch.h"
#include "objInspector.h"
#include "print_preview.h"
#include "rotation.h"
#include "test_support.h"
#include "translation.h"

// Texts in failure messages as words, not as code units.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const char* const kCatalogues[] = {"German.lang.txt", "French.lang.txt", "Spanish.lang.txt"};

// A catalogue's entries as its lines stand: English text to translation, the first line winning.
QHash<QString, QString> Entries(const QString& file) {
  QFile f(SourcePath("resources/Languages/") + file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  QHash<QString, QString> entries;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
    const qsizetype close = line.indexOf(u'}');
    if (!line.startsWith(u'{') || close < 0) continue;
    const QString english = line.mid(1, close - 1);
    if (!entries.contains(english)) entries.insert(english, line.mid(close + 1));
  }
  return entries;
}

bool HasLetters(const QString& text) {
  for (const QChar c : text)
    if (c.isLetter()) return true;
  return false;
}

// The texts of a window a user can read: the captions and tool-bar captions of every action it
// holds (hidden and disabled ones too), menu titles, buttons, and its title.
QStringList ReadableTexts(QWidget* window) {
  QStringList texts{window->windowTitle()};
  QList<QAction*> actions = window->findChildren<QAction*>();
  for (QMenu* m : window->findChildren<QMenu*>()) actions << m->menuAction() << m->actions();
  for (QAction* a : actions) {
    if (a->isSeparator()) continue;
    texts << a->text();
    // A tool-bar caption set on its own; one that follows the caption needs no entry of its own.
    QString stripped = a->text();
    stripped.remove(QRegularExpression("&(?!&)")).remove("...");
    if (a->iconText() != stripped.trimmed()) texts << a->iconText();
  }
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) texts << b->text();
  texts.removeIf([](const QString& t) { return !HasLetters(t); });
  texts.removeDuplicates();
  return texts;
}

// A window with no catalogue at all, whatever language the machine runs in.
class EnglishWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }
  void SetUp() override {
    LanguageFolderOverride = empty.path();
    form = std::make_unique<TAppForm>();
  }
  void TearDown() override {
    form.reset();
    LanguageFolderOverride.clear();
  }
  QTemporaryDir empty;
  std::unique_ptr<TAppForm> form;
};

}  // namespace

TEST_F(EnglishWindow, EveryMenuItemActionAndDialogTextHasATranslationInEachCatalogue) {
  QStringList texts = ReadableTexts(form.get());
  texts.removeAll(form->windowTitle());  // the program's and the document's names
  // A command that is never on show and one that only shows with a picture selected.
  ASSERT_TRUE(texts.contains("New Bezier Text"));
  ASSERT_TRUE(texts.contains("Save Picture to &BMP file..."));
  TRotationForm rotation(form.get());
  TObjInspectForm inspector(form.get());
  TPrintPreviewForm preview(form.get());
  for (QWidget* dialog : std::initializer_list<QWidget*>{&rotation, &inspector})
    texts << ReadableTexts(dialog);
  QStringList previewTexts = ReadableTexts(&preview);
  previewTexts.removeAll(preview.windowTitle());  // made of names; its words are checked below
  texts << previewTexts << "Print Preview";

  for (const char* file : kCatalogues) {
    const QHash<QString, QString> entries = Entries(file);
    for (const QString& text : texts)
      EXPECT_FALSE(entries.value(text).trimmed().isEmpty())
          << file << " lacks \"" << text.toStdString() << '"';
  }
}

// The catalogues translate the same texts, and every translation keeps the numbered places its
// text is filled in at and, for a menu caption, one key letter.
TEST(Catalogues, AgreeOnTheirTextsAndKeepPlacesAndKeyLetters) {
  static const QRegularExpression place("%[1-9s]");
  static const QRegularExpression keyLetter("&(?!&)");
  auto sorted = [](QStringList list) {
    list.sort();
    return list;
  };
  auto matches = [](const QRegularExpression& re, const QString& text) {
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();) found << it.next().captured();
    found.sort();
    return found;
  };
  const QHash<QString, QString> german = Entries(kCatalogues[0]);
  for (const char* file : kCatalogues) {
    const QHash<QString, QString> entries = Entries(file);
    EXPECT_EQ(sorted(entries.keys()), sorted(german.keys())) << file;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
      const std::string where = std::string(file) + ": " + it.key().toStdString();
      EXPECT_EQ(matches(place, it.value()), matches(place, it.key())) << where;
      EXPECT_EQ(matches(keyLetter, it.value()).size(), matches(keyLetter, it.key()).size()) << where;
    }
  }
}

namespace {

// What a window started in one language shows.
struct TLanguageCase {
  const char* Name;
  const char* Variable;  // the environment variable that names the language
  const char* Value;
  const char* FileMenu;
  const char* HiddenCommand;      // "New Bezier Text", never on show
  const char* CutButton;          // the tool bar's "Cut"
  const char *ViewMenu, *ZoomIn;  // a menu added once the window is up
  const char* UndoNewRectangle;
  const char* SaveQuestion;  // "Save changes to untitled?"
  const char *RotateTitle, *RotateLabel;
  const char *InspectorTitle, *InspectorClose;  // the object inspector
  const char *PreviewTitleEnd, *PreviewFit;     // the print preview
  const char *QtSave, *QtDiscard, *QtCancel;    // Qt's own standard buttons
};

const TLanguageCase kLanguages[] = {
    {"German", "LANG", "de_DE.UTF-8", "Datei", "Neuer Bézier-Text", "Ausschneiden", "&Ansicht", "Ver&größern",
     "&Rückgängig: Neues Rechteck", "Änderungen an unbenannt speichern?", "Objekt drehen", "&Drehwinkel: 0",
     "Objektinspektor", "&Schließen", "  -  Druckvorschau", "&Ganze Seite", "Speichern", "Verwerfen",
     "Abbrechen"},
    {"French", "LANGUAGE", "fr_FR", "Fichier", "Nouveau texte Bézier", "Couper", "&Affichage", "Zoom &avant",
     "&Annuler : Nouveau rectangle", "Enregistrer les modifications de sans titre ?", "Faire pivoter l'objet",
     "&Angle de rotation : 0", "Inspecteur d'objets", "&Fermer", "  -  Aperçu avant impression",
     "&Page entière", "Enregistrer", "Ne pas tenir compte", "Annuler"},
    {"Spanish", "LC_ALL", "es_ES.UTF-8", "Archivo", "Nuevo texto Bézier", "Cortar", "&Ver", "&Acercar",
     "&Deshacer Nuevo rectángulo", "¿Guardar los cambios en sin título?", "Girar el objeto",
     "Á&ngulo de giro: 0", "Inspector de objetos", "&Cerrar", "  -  Vista preliminar", "&Página completa",
     "Guardar", "Descartar", "Cancelar"},
};

QString Text(const char* s) { return QString::fromUtf8(s); }
// Lists compared as one text, so a difference reads as words.
std::string Joined(const QStringList& texts) { return texts.join(" | ").toStdString(); }

QStringList ButtonTexts(QWidget* w) {
  QStringList texts;
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) texts << b->text().remove(u'&');
  return texts;
}

}  // namespace

// Qt reads the user's language once per process, so each language runs this test program again
// with its environment; the run itself checks the window.
TEST(InterfaceLanguage, TheWindowFollowsTheUserLanguage) {
  const QByteArray wanted = qgetenv("VELLUMO_TEST_LANGUAGE");
  if (wanted.isEmpty()) {
    for (const TLanguageCase& c : kLanguages) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) env.remove(name);
      env.insert(c.Variable, c.Value);
      env.insert("VELLUMO_TEST_LANGUAGE", c.Name);
      QProcess child;
      child.setProcessEnvironment(env);
      child.setProcessChannelMode(QProcess::MergedChannels);
      child.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=InterfaceLanguage.TheWindowFollowsTheUserLanguage"});
      ASSERT_TRUE(child.waitForFinished(120000)) << c.Name;
      EXPECT_EQ(child.exitCode(), 0) << c.Name << '\n' << child.readAll().toStdString();
    }
    return;
  }
  const TLanguageCase* found = nullptr;
  for (const TLanguageCase& c : kLanguages)
    if (wanted == c.Name) found = &c;
  ASSERT_NE(found, nullptr);
  const TLanguageCase& c = *found;

  RegisterGlyphonClasses();
  LanguageFolderOverride = SourcePath("resources/Languages");
  auto form = std::make_unique<TAppForm>();
  ASSERT_TRUE(TranslationCataloguePath().endsWith(QString(c.Name) + ".lang.txt"));
  ASSERT_TRUE(QtTranslationLoaded()) << "Qt's translations (qt6-translations-l10n) are not installed";
  form->ExecuteMessageBox = [](QMessageBox*) { return int(QMessageBox::Cancel); };
  form->resize(900, 700);
  form->show();
  QCoreApplication::processEvents();

  // Menus, the tool bar and a command that never shows.
  EXPECT_EQ(form->File1->title(), Text(c.FileMenu));
  EXPECT_EQ(form->actTextBezier->text(), Text(c.HiddenCommand));
  EXPECT_EQ(form->ToolButton8->text(), Text(c.CutButton));
  EXPECT_EQ(form->menuBar()->actions().first()->text(), Text(c.FileMenu));

  // A menu and a command added once the window is up, as any later part of the program adds them.
  QMenu* view = form->menuBar()->addMenu(QStringLiteral("&View"));
  QAction* zoomIn = view->addAction(QStringLiteral("Zoom &In"));
  EXPECT_EQ(view->title(), Text(c.ViewMenu));
  EXPECT_EQ(zoomIn->text(), Text(c.ZoomIn));
  zoomIn->setText(QStringLiteral("Zoom &In"));  // set again in English: translated again
  EXPECT_EQ(zoomIn->text(), Text(c.ZoomIn));

  // The undo command names the step in the language, from the context menu's new rectangle.
  form->PopupMenu = [](QMenu* menu, const QPoint&) {
    emit menu->aboutToShow();  // what showing it does first: the commands' availability
    for (QAction* a : menu->actions())
      if (a->objectName() == "actRectangle") a->trigger();
  };
  const QPoint at(120, 120);
  QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, form->ScrollBox1->mapTo(form.get(), at));
  ASSERT_EQ(form->Document->StepCount(), 1);
  EXPECT_EQ(form->actUndo->text(), Text(c.UndoNewRectangle));
  const TControl* rectangle = form->ScrollBox1->Controls().last();

  // A message: the question about unsaved changes, with Qt's own buttons.
  QStringList question;
  form->ExecuteMessageBox = [&question](QMessageBox* box) {
    question << box->text() << box->button(QMessageBox::Save)->text().remove(u'&')
             << box->button(QMessageBox::Discard)->text().remove(u'&')
             << box->button(QMessageBox::Cancel)->text().remove(u'&');
    return int(QMessageBox::Cancel);
  };
  form->New1->trigger();
  EXPECT_EQ(question,
            QStringList({Text(c.SaveQuestion), Text(c.QtSave), Text(c.QtDiscard), Text(c.QtCancel)}));

  // A dialog of the program's own: the rotate dialog, opened by its key on the selected rectangle.
  QTest::mouseClick(
      form->ScrollBox1, Qt::LeftButton, {},
      QPoint(rectangle->Left() + rectangle->Width() / 2, rectangle->Top() + rectangle->Height() / 2));
  QTest::qWait(50);  // the idle moment that enables the commands for the selection
  QStringList rotate;
  TModalWatch watch;
  watch.WhenModalShows([&rotate](QWidget* w) {
    auto* d = qobject_cast<TRotationForm*>(w);
    if (!d) {
      w->close();
      return;
    }
    rotate << d->windowTitle() << d->lblAngle->text() << d->btnCancel->text();
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
  });
  QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(Joined(rotate), Joined({Text(c.RotateTitle), Text(c.RotateLabel), Text(c.QtCancel)}));

  // The object inspector, a window of its own, and the print preview.
  form->actProperties->trigger();
  auto* inspector = form->findChild<TObjInspectForm*>();
  ASSERT_NE(inspector, nullptr);
  EXPECT_EQ(inspector->windowTitle(), Text(c.InspectorTitle));
  EXPECT_EQ(inspector->btnClose->text(), Text(c.InspectorClose));
  QTest::mouseClick(inspector->btnClose, Qt::LeftButton);
  QStringList preview;
  watch.WhenModalShows([&preview](QWidget* w) {
    auto* p = qobject_cast<TPrintPreviewForm*>(w);
    if (p) preview << p->windowTitle().mid(AppTitle.size()) << p->tbFit->text();
    w->close();
  });
  form->activateWindow();
  QTest::qWait(50);
  ASSERT_TRUE(form->actPrint->isEnabled());
  form->actPrint->trigger();
  EXPECT_EQ(Joined(preview), Joined({Text(c.PreviewTitleEnd), Text(c.PreviewFit)}));

  // Qt's own dialog: the background colour's buttons.
  QStringList colorButtons;
  form->ExecuteColorDialog = [&colorButtons](QColorDialog* d) {
    colorButtons = ButtonTexts(d);
    return false;
  };
  form->actBackground->trigger();
  EXPECT_TRUE(colorButtons.contains(Text(c.QtCancel))) << colorButtons.join(", ").toStdString();
}
