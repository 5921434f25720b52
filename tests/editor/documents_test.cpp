// Document commands through the window's actions: New, Open, Save, Save As, the example
// items, the command-line document, the caption, and the question about unsaved changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Glyphon2.h"
#include "docfile.h"
#include "document.h"
#include "fresh_settings.h"
#include "main.h"
#include "test_support.h"

namespace {

using Answer = QMessageBox::StandardButton;

class DocumentsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterGlyphonClasses(); }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    form = MakeForm();
    form->show();
    QCoreApplication::processEvents();
  }

  std::unique_ptr<TAppForm> MakeForm(const QString& commandLine = QString()) {
    auto f = std::make_unique<TAppForm>(commandLine);
    f->ExecuteMessageBox = [this](QMessageBox* box) -> int {
      if (box->standardButtons() & QMessageBox::Save) {
        questions << box->text();
        if (answers.isEmpty()) {
          ADD_FAILURE() << "unexpected question: " << box->text().toStdString();
          return QMessageBox::Cancel;
        }
        return answers.takeFirst();
      }
      errors << box->text();
      return QMessageBox::Ok;
    };
    // A dialog "confirmed" with the next chosen file; none left means the user cancels.
    f->ExecuteFileDialog = [this](QFileDialog* d) {
      dialogs << d->objectName();
      if (chosen.isEmpty()) return false;
      d->selectFile(chosen.takeFirst());
      return true;
    };
    return f;
  }

  QString Path(const QString& name) const { return dir.filePath(name); }

  // Objects made here count as a change of the user's: one step of the history each.
  TRectangle* AddRect(int left, int top, const QString& text = QString()) {
    const TDocumentStep step(form->Document, QStringLiteral("Add"), {});
    auto* o = new TRectangle(form.get());
    AssignUniqueName(o);
    o->SetParent(form->ScrollBox1);
    o->SetBounds(left, top, o->Width(), o->Height());
    if (!text.isEmpty()) o->Strings()->SetText(text);
    form->SetupObject(o);
    return o;
  }
  // A small diagram: two boxes and a line between them.
  void AddDiagram() {
    const TDocumentStep step(form->Document, QStringLiteral("Add"), {});
    auto* a = AddRect(20, 20, QStringLiteral("Start"));
    auto* b = AddRect(220, 160, QStringLiteral("End"));
    auto* line = new TLine(form.get());
    AssignUniqueName(line);
    line->SetParent(form->ScrollBox1);
    form->SetupObject(line);
    line->SetConnection1(a);
    line->SetConnection2(b);
  }

  QStringList Names() const {
    QStringList names;
    for (TDrawObject* o : DrawObjectsOf(form->ScrollBox1)) names << o->Name();
    return names;
  }
  static QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Saves the current objects as a titled document without any dialog.
  void SaveAsFile(const QString& path) {
    chosen << path;
    ASSERT_TRUE(form->actSaveAsClick());
    ASSERT_EQ(form->DocumentFileName(), path);
  }
  // The caption as the window shows it, with the modified mark.
  QString Caption() const {
    QString t = form->windowTitle();
    return t.replace(QStringLiteral("[*]"), form->isWindowModified() ? QStringLiteral("*") : QString());
  }

  QTemporaryDir dir;
  std::unique_ptr<TAppForm> form;
  QStringList questions, errors, dialogs, chosen;
  QList<int> answers;
};

}  // namespace

TEST_F(DocumentsTest, NewFreesEveryObjectAndMakesTheDocumentUntitled) {
  for (int i = 0; i < 10; ++i) AddDiagram();  // 30 objects, lines attached to boxes
  ASSERT_EQ(Names().size(), 30);
  SaveAsFile(Path("big.vlmx"));
  form->New1->trigger();
  EXPECT_TRUE(Names().isEmpty());
  EXPECT_EQ(form->ScrollBox1->IndexOf(form->PaintBox1), 0);  // the grid layer stays
  EXPECT_EQ(Caption(), "Vellumo - [untitled]");
  EXPECT_TRUE(form->DocumentFileName().isEmpty());
  EXPECT_TRUE(questions.isEmpty());  // the document was saved

  // An untitled document asks for a file name on Save.
  AddRect(10, 10);
  dialogs.clear();
  chosen << Path("second.vlmx");
  form->actSave->trigger();
  EXPECT_EQ(dialogs, QStringList{"SaveDialog1"});
  EXPECT_EQ(Caption(), "Vellumo - second.vlmx");
  EXPECT_EQ(form->OpenDialogFileName(), Path("second.vlmx"));
  QStringList lines;
  ASSERT_TRUE(ReadDocumentFile(Path("second.vlmx"), &lines, nullptr));
  EXPECT_TRUE(lines.contains("[TRectangle:Rectangle1]"));
  // Titled now: the next Save writes without a dialog.
  form->actSave->trigger();
  EXPECT_EQ(dialogs.size(), 1);
}

TEST_F(DocumentsTest, OpenThenSaveWritesTheSameDocument) {
  AddDiagram();
  AddRect(400, 40, QStringLiteral("Third"));
  SaveAsFile(Path("first.vlmx"));
  const QByteArray written = Bytes(Path("first.vlmx"));
  const QStringList names = Names();
  form->New1->trigger();

  chosen << Path("first.vlmx");
  form->actOpen->trigger();
  EXPECT_EQ(dialogs.last(), "OpenDialog1");
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(Caption(), "Vellumo - first.vlmx");
  EXPECT_EQ(form->DocumentFileName(), Path("first.vlmx"));
  EXPECT_EQ(form->OpenDialogFileName(), Path("first.vlmx"));
  EXPECT_EQ(form->GetFocusedObjects().Count, 0);  // a fresh document has no selection
  auto* line = qobject_cast<TLine*>(DrawObjectsOf(form->ScrollBox1).at(2));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Connection1(), DrawObjectsOf(form->ScrollBox1).at(0));

  form->actSave->trigger();
  EXPECT_EQ(Bytes(Path("first.vlmx")), written);
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DocumentsTest, OpeningTheSameDocumentTwiceGivesTheSameNames) {
  AddDiagram();
  SaveAsFile(Path("twice.vlmx"));
  ASSERT_TRUE(form->OpenDocument(Path("twice.vlmx")));
  const QStringList first = Names();
  ASSERT_TRUE(form->OpenDocument(Path("twice.vlmx")));
  EXPECT_EQ(Names(), first);
  EXPECT_EQ(first, (QStringList{"Rectangle1", "Rectangle2", "Line1"}));
}

TEST_F(DocumentsTest, AFileThatCannotBeOpenedKeepsTheCurrentDocument) {
  QFile notes(Path("notes.txt"));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("just some notes\nand no diagram\n");
  notes.close();
  const QString missing = Path("gone.vlmx");

  AddDiagram();
  SaveAsFile(Path("current.vlmx"));
  AddRect(300, 300);  // an unsaved change: no question is due, since nothing is replaced
  const QStringList names = Names();
  struct Case {
    const char* what;
    std::function<void()> open;
    QString named;
  };
  const Case cases[] = {
      {"missing file", [&] { form->OpenDocument(missing); }, missing},
      {"open dialog, missing",
       [&] {
         chosen << missing;
         form->actOpen->trigger();
       },
       missing},
      {"not a document", [&] { form->OpenDocument(Path("notes.txt")); }, Path("notes.txt")},
      {"missing example", [&] { form->Flowchart1->trigger(); }, Path("Flowchart.vlmx")},
  };
  form->ExamplesFolder = dir.path() + u'/';
  for (const Case& c : cases) {
    errors.clear();
    c.open();
    ASSERT_EQ(errors.size(), 1) << c.what;
    EXPECT_TRUE(errors[0].contains(c.named)) << c.what << ": " << errors[0].toStdString();
    EXPECT_EQ(Names(), names) << c.what;
    EXPECT_EQ(Caption(), "Vellumo - current.vlmx*") << c.what;
    EXPECT_EQ(form->DocumentFileName(), Path("current.vlmx")) << c.what;
    EXPECT_EQ(form->OpenDialogFileName(), Path("current.vlmx")) << c.what;
  }
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_TRUE(form->IsDocumentModified());
}

// Files the reader gets past the file system but then refuses, or cannot read at all: none of
// them may cost the open drawing anything, not its objects, its file name or its saved state.
TEST_F(DocumentsTest, AFailedReadLeavesTheOpenDocumentAndItsFileAsTheyWere) {
  auto write = [this](const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return Path(name);
  };
  // A box whose text block runs on for 14.5 million empty lines: too large to read.
  QByteArray huge("[TRectangle:Rectangle1]\nLeft=10\nStrings={\n");
  huge.append(QByteArray(14'500'000, '\n'));
  huge.append("}\n");
  const QString tooLarge = write("toolarge.vlmx", huge);
  const QString garbage = write("garbage.vlmx", QByteArray("\x00\x01\xff\xfe[\x00", 6));
  const QString folder = Path("folder.vlmx");
  ASSERT_TRUE(QDir().mkdir(folder));
  // Larger than any document file is allowed to be; sparse, so it costs no disk.
  const QString oversized = Path("oversized.vlmx");
  {
    QFile f(oversized);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kMaxDocumentFileSize + 1));
  }

  AddDiagram();
  SaveAsFile(Path("current.vlmx"));
  const QByteArray onDisk = Bytes(Path("current.vlmx"));
  const QStringList names = Names();
  for (const QString& bad : {tooLarge, garbage, folder, oversized, Path("missing.vlmx")}) {
    SCOPED_TRACE(bad.toStdString());
    errors.clear();
    EXPECT_FALSE(form->OpenDocument(bad));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QFileInfo(bad).fileName())) << errors[0].toStdString();
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(Caption(), "Vellumo - current.vlmx");
    EXPECT_EQ(form->DocumentFileName(), Path("current.vlmx"));
    EXPECT_FALSE(form->IsDocumentModified());
    // Save and close write what is on the surface: the same document as before.
    form->actSave->trigger();
    EXPECT_EQ(Bytes(Path("current.vlmx")), onDisk);
  }
  EXPECT_TRUE(questions.isEmpty());

  // Named on the command line, the refused document leaves the program running, empty.
  for (const QString& bad : {tooLarge, garbage}) {
    SCOPED_TRACE(bad.toStdString());
    form = MakeForm(bad);
    form->show();
    errors.clear();
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_TRUE(form->DocumentFileName().isEmpty());
    EXPECT_TRUE(form->isVisible());
  }
}

TEST_F(DocumentsTest, CancellingADialogChangesNothing) {
  AddRect(10, 10);
  form->actSaveAs->trigger();
  form->actOpen->trigger();
  EXPECT_EQ(dialogs, (QStringList{"SaveDialog1", "OpenDialog1"}));
  EXPECT_EQ(Names(), QStringList{"Rectangle1"});
  EXPECT_TRUE(form->DocumentFileName().isEmpty());
  EXPECT_EQ(Caption(), AppTitle + u'*');  // the start-up caption, marked, until a document command
}

// Each command that would drop the document, with each answer to the question.
TEST_F(DocumentsTest, UnsavedChangesAreOfferedForSavingFirst) {
  AddDiagram();
  AddRect(300, 40);
  SaveAsFile(Path("Network2.vlmx"));  // something to open, an example too
  enum Command { New, Open, Example, Close };
  const char* commandNames[] = {"New", "Open", "Example", "Close"};
  for (Command command : {New, Open, Example, Close}) {
    for (Answer answer : {QMessageBox::Cancel, QMessageBox::Discard, QMessageBox::Save}) {
      SCOPED_TRACE(std::string(commandNames[command]) + " / " + std::to_string(answer));
      form = MakeForm();
      form->ExamplesFolder = dir.path() + u'/';
      form->show();
      AddDiagram();
      SaveAsFile(Path("work.vlmx"));
      const QByteArray saved = Bytes(Path("work.vlmx"));
      AddRect(500, 500);  // the unsaved change
      questions.clear();
      answers = {answer};

      bool replaced = false;
      switch (command) {
        case New:
          form->New1->trigger();
          replaced = Names().isEmpty();
          break;
        case Open:
          chosen << Path("Network2.vlmx");
          form->actOpen->trigger();
          replaced = form->DocumentFileName() == Path("Network2.vlmx");
          break;
        case Example:
          form->Network21->trigger();
          replaced = form->DocumentFileName() == Path("Network2.vlmx");
          break;
        case Close:
          form->close();
          replaced = !form->isVisible();
          break;
      }
      EXPECT_EQ(questions, QStringList{"Save changes to work.vlmx?"});
      EXPECT_EQ(replaced, answer != QMessageBox::Cancel);
      if (answer == QMessageBox::Save)
        EXPECT_NE(Bytes(Path("work.vlmx")), saved);
      else
        EXPECT_EQ(Bytes(Path("work.vlmx")), saved);
      if (answer == QMessageBox::Cancel) EXPECT_EQ(Names().size(), 4);
    }
  }
}

TEST_F(DocumentsTest, AnyEditCountsAsAChangeAndSavingClearsIt) {
  EXPECT_FALSE(form->IsDocumentModified());
  form->close();  // an untouched new document goes without a question
  EXPECT_TRUE(questions.isEmpty());
  form->show();

  auto* box = AddRect(10, 10, QStringLiteral("Box"));
  SaveAsFile(Path("edit.vlmx"));
  EXPECT_FALSE(form->IsDocumentModified());
  auto edit = [&](const std::function<void()>& change) {
    const TDocumentStep step(form->Document, QStringLiteral("Edit"), {box});
    change();
  };
  edit([&] { box->SetBounds(box->Left() + 8, box->Top(), box->Width(), box->Height()); });
  EXPECT_TRUE(form->IsDocumentModified());
  form->actUndo->trigger();
  EXPECT_FALSE(form->IsDocumentModified());  // back at the saved point
  edit([&] { box->Strings()->SetText(QStringLiteral("Renamed")); });
  EXPECT_TRUE(form->IsDocumentModified());
  // A step that changes nothing is none.
  edit([] {});
  form->actUndo->trigger();
  EXPECT_FALSE(form->IsDocumentModified());
  form->actRedo->trigger();
  form->actSave->trigger();
  EXPECT_FALSE(form->IsDocumentModified());
  ASSERT_TRUE(form->OpenDocument(Path("edit.vlmx")));
  EXPECT_FALSE(form->IsDocumentModified());
}

TEST_F(DocumentsTest, AnUntitledDocumentIsSavedThroughTheDialogOrNotAtAll) {
  AddRect(10, 10);
  questions.clear();
  // Save, then the dialog is cancelled: New must not go on.
  answers = {QMessageBox::Save};
  form->New1->trigger();
  EXPECT_EQ(questions, QStringList{"Save changes to untitled?"});
  EXPECT_EQ(dialogs, QStringList{"SaveDialog1"});
  EXPECT_EQ(Names(), QStringList{"Rectangle1"});

  // Save into a file that cannot be written: the error is shown and New stops too.
  QFile blocker(Path("plainfile"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  answers = {QMessageBox::Save};
  chosen << Path("plainfile/doc.vlmx");
  form->New1->trigger();
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(Names(), QStringList{"Rectangle1"});

  // Save into a good file: the document is written, then New goes ahead.
  answers = {QMessageBox::Save};
  chosen << Path("kept.vlmx");
  form->New1->trigger();
  EXPECT_TRUE(Names().isEmpty());
  QStringList lines;
  ASSERT_TRUE(ReadDocumentFile(Path("kept.vlmx"), &lines, nullptr));
  EXPECT_TRUE(lines.contains("[TRectangle:Rectangle1]"));
}

TEST_F(DocumentsTest, AFailedSaveKeepsTheCaptionAndFileNames) {
  AddDiagram();
  SaveAsFile(Path("good.vlmx"));
  const QByteArray good = Bytes(Path("good.vlmx"));
  QFile blocker(Path("plainfile"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  AddRect(300, 300);

  chosen << Path("plainfile/bad.vlmx");
  form->actSaveAs->trigger();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(Path("plainfile/bad.vlmx"))) << errors[0].toStdString();
  EXPECT_EQ(Caption(), "Vellumo - good.vlmx*");
  EXPECT_EQ(form->DocumentFileName(), Path("good.vlmx"));
  EXPECT_EQ(form->OpenDialogFileName(), Path("good.vlmx"));
  EXPECT_EQ(form->SaveDialog1()->selectedFiles().value(0), Path("good.vlmx"));
  EXPECT_TRUE(form->IsDocumentModified());
  EXPECT_EQ(Bytes(Path("good.vlmx")), good);

  // The next Save goes to the document's own file.
  form->actSave->trigger();
  EXPECT_EQ(errors.size(), 1);
  EXPECT_NE(Bytes(Path("good.vlmx")), good);
  EXPECT_FALSE(form->IsDocumentModified());
}

TEST_F(DocumentsTest, AnEmptiedDocumentCanStillBeSaved) {
  AddRect(10, 10);
  SaveAsFile(Path("emptied.vlmx"));
  emit form->File1->aboutToShow();
  EXPECT_TRUE(form->actSave->isEnabled());
  {
    const TDocumentStep step(form->Document, QStringLiteral("Delete"), DrawObjectsOf(form->ScrollBox1));
    qDeleteAll(DrawObjectsOf(form->ScrollBox1));
  }
  emit form->File1->aboutToShow();
  EXPECT_TRUE(form->actSave->isEnabled());
  EXPECT_TRUE(form->actSaveAs->isEnabled());
  form->actSave->trigger();
  QStringList lines;
  ASSERT_TRUE(ReadDocumentFile(Path("emptied.vlmx"), &lines, nullptr));
  EXPECT_TRUE(lines.isEmpty());
  emit form->File1->aboutToShow();
  EXPECT_FALSE(form->actSave->isEnabled());  // the empty file and the empty surface agree
}

TEST_F(DocumentsTest, TheCommandLineDocumentOpensAtStartUp) {
  AddDiagram();
  SaveAsFile(Path("start.vlmx"));
  const QStringList names = Names();

  form = MakeForm(Path("start.vlmx"));
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(form->GetFocusedObjects().Count, 0);
  EXPECT_EQ(Caption(), "Vellumo - start.vlmx");
  EXPECT_EQ(form->DocumentFileName(), Path("start.vlmx"));
  EXPECT_FALSE(form->IsDocumentModified());

  // One that cannot be read leaves an empty untitled window and says why once it is up.
  form = MakeForm(Path("nowhere.vlmx"));
  EXPECT_TRUE(Names().isEmpty());
  EXPECT_EQ(Caption(), AppTitle);
  EXPECT_TRUE(form->DocumentFileName().isEmpty());
  errors.clear();
  QCoreApplication::processEvents();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(Path("nowhere.vlmx")));
}

TEST_F(DocumentsTest, DialogsStartAtTheCurrentDocument) {
  AddRect(10, 10);
  SaveAsFile(Path("here.vlmx"));
  QStringList offered;
  form->ExecuteFileDialog = [&](QFileDialog* d) {
    offered << d->selectedFiles().value(0);
    return false;
  };
  form->actOpen->trigger();
  form->actSaveAs->trigger();
  EXPECT_EQ(offered, (QStringList{Path("here.vlmx"), Path("here.vlmx")}));
}

TEST_F(DocumentsTest, EveryExampleItemOpensItsShippedDocument) {
  form->ExamplesFolder = SourcePath(QStringLiteral("resources/Examples/"));
  const std::pair<QAction*, QString> items[] = {
      {form->Charts11, "Charts1.vlmx"},     {form->Charts21, "Charts2.vlmx"},
      {form->Diagram11, "Diagram1.vlmx"},   {form->Diagram21, "Diagram2.vlmx"},
      {form->Flowchart1, "Flowchart.vlmx"}, {form->Hierarchy1, "Hierarchy.vlmx"},
      {form->Network11, "Network1.vlmx"},   {form->Network21, "Network2.vlmx"}};
  for (const auto& [item, file] : items) {
    item->trigger();
    EXPECT_EQ(Caption(), "Vellumo - " + file);
    EXPECT_EQ(form->DocumentFileName(), form->ExamplesFolder + file);
    EXPECT_GE(Names().size(), 4) << file.toStdString();
    EXPECT_FALSE(form->IsDocumentModified()) << file.toStdString();
  }
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(questions.isEmpty());
}

// ---- Open Recent ----

namespace {
QStringList RecentItems(TAppForm* form) {
  QStringList items;
  for (QAction* a : form->OpenRecent1->actions())
    if (!a->isSeparator()) items << a->text();
  return items;
}
}  // namespace

TEST_F(DocumentsTest, OpenRecentListsOpenedAndSavedDocumentsNewestFirstButNoExamples) {
  AddDiagram();
  SaveAsFile(Path("a.vlmx"));
  SaveAsFile(Path("b & c.vlmx"));
  chosen << Path("a.vlmx");
  form->actOpen->trigger();
  form->ExamplesFolder = QStringLiteral(VELLUMO_SOURCE_DIR "/resources/Examples/");
  form->Flowchart1->trigger();  // an example: not listed
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(RecentItems(form.get()),
            QStringList({"&1 a.vlmx  (" + Path("a.vlmx") + ")",
                         "&2 b && c.vlmx  (" + Path("b & c.vlmx") + ")", "Clear List"}));

  // Choosing an item opens it as Open does.
  form->OpenRecent1->actions().at(1)->trigger();
  EXPECT_EQ(form->DocumentFileName(), Path("b & c.vlmx"));
  EXPECT_TRUE(RecentItems(form.get()).first().startsWith("&1 b && c.vlmx"));

  // At most eight, the oldest dropped.
  for (int i = 0; i < 9; ++i) SaveAsFile(Path(QStringLiteral("n%1.vlmx").arg(i)));
  const QStringList items = RecentItems(form.get());
  ASSERT_EQ(items.size(), 9);
  EXPECT_TRUE(items[0].startsWith("&1 n8.vlmx"));
  EXPECT_TRUE(items[7].startsWith("&8 n1.vlmx"));
}

TEST_F(DocumentsTest, OpenRecentDropsAMissingFileWithAMessageAndKeepsTheListAcrossStarts) {
  AddDiagram();
  SaveAsFile(Path("gone.vlmx"));
  SaveAsFile(Path("kept.vlmx"));
  ASSERT_TRUE(QFile::remove(Path("gone.vlmx")));
  form->OpenRecent1->actions().at(1)->trigger();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(Path("gone.vlmx"))) << errors[0].toStdString();
  EXPECT_EQ(form->DocumentFileName(), Path("kept.vlmx"));  // nothing else changed
  EXPECT_EQ(RecentItems(form.get()).size(), 2);

  // The list lives in settings.ini and comes back with the next window.
  form.reset();
  form = MakeForm();
  EXPECT_EQ(RecentItems(form.get()),
            QStringList({"&1 kept.vlmx  (" + Path("kept.vlmx") + ")", "Clear List"}));
  // Clear List empties it, and the menu is then disabled.
  form->OpenRecent1->actions().last()->trigger();
  EXPECT_EQ(RecentItems(form.get()), QStringList{"Clear List"});
  EXPECT_FALSE(form->OpenRecent1->isEnabled());
}
