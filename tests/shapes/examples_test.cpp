// The example documents shipped with the program: each loads whole with its links, together
// they show every class and every way a connector can be attached, and each reads back as
// the program writes it.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>
#include <map>
#include <set>

#include "Glyphon2.h"
#include "arcpointpic.h"
#include "docfile.h"
#include "test_support.h"

namespace {

const char* const kExamples[] = {"Charts1",   "Charts2",   "Diagram1", "Diagram2",
                                 "Flowchart", "Hierarchy", "Network1", "Network2"};

QString ExamplePath(const QString& name) {
  return SourcePath(QStringLiteral("resources/Examples/%1.vlmx").arg(name));
}

struct Example {
  QObject owner;
  TControlHost host;
  QStringList lines;
  QList<TDrawObject*> objects;

  explicit Example(const QString& name) {
    RegisterGlyphonClasses();
    QString error;
    EXPECT_TRUE(ReadDocumentFile(ExamplePath(name), &lines, &error)) << error.toStdString();
    LoadObjectsFromStrings(lines, &owner, &host, nullptr);
    objects = DrawObjectsOf(&host);
  }

  // Section headers as the reader finds them: lines that start with "[".
  int Sections() const {
    int n = 0;
    for (const QString& l : lines) n += l.startsWith(u'[');
    return n;
  }
  int Lines(const QString& prefix) const {
    int n = 0;
    for (const QString& l : lines) n += l.startsWith(prefix);
    return n;
  }
};

// The document text of the objects, one string so a failure shows the lines that differ.
std::string Written(const QList<TDrawObject*>& objects) {
  QStringList out;
  SaveObjectsToStrings(objects, out);
  return out.join(u'\n').toStdString();
}

}  // namespace

TEST(Examples, EachLoadsEverySectionAndEveryLink) {
  for (const char* name : kExamples) {
    SCOPED_TRACE(name);
    Example doc(name);
    ASSERT_FALSE(doc.lines.isEmpty());
    EXPECT_EQ(doc.objects.size(), doc.Sections()) << "a section was skipped";
    // Every reference written resolves to an attached end once loaded.
    int attached = 0;
    for (TDrawObject* o : doc.objects)
      if (auto* c = qobject_cast<TConnector*>(o))
        attached += (c->Connection1() != nullptr) + (c->Connection2() != nullptr);
    EXPECT_EQ(attached, doc.Lines("Connection1=") + doc.Lines("Connection2="));
    // Names are the writer's own: none had to be made up because of a clash or a bad header.
    QSet<QString> names;
    for (TDrawObject* o : doc.objects) names.insert(o->Name().toLower());
    EXPECT_EQ(names.size(), doc.objects.size());
  }
}

TEST(Examples, TogetherUseEveryClassAndEveryConnectorAttachment) {
  std::set<std::string> classes;
  // For each connector class: which numbers of attached ends (0, 1, 2) occur.
  std::map<std::string, std::set<int>> attachments;
  int pictures = 0;
  for (const char* name : kExamples) {
    Example doc(name);
    for (TDrawObject* o : doc.objects) {
      const std::string cls = o->metaObject()->className();
      classes.insert(cls);
      if (auto* c = qobject_cast<TConnector*>(o); c && !qobject_cast<TUnattachedBezier*>(o))
        attachments[cls].insert((c->Connection1() != nullptr) + (c->Connection2() != nullptr));
      if (auto* pic = qobject_cast<TPic*>(o)) {
        // The picture came back from the document's data block, not from a file.
        EXPECT_GT(pic->Picture().width(), 0) << name;
        EXPECT_GT(pic->DataStream()->Size(), 0) << name;
        ++pictures;
      }
    }
  }
  const std::set<std::string> all = {"TLine",       "TZLine",      "TLLine", "TBezier",     "TSolidBezier",
                                     "TTextBezier", "TRectangle",  "TText",  "TDiamond",    "TEllipse",
                                     "TPolygon",    "TRandomPoly", "TStar",  "TSolidArrow", "TArc",
                                     "TSolidPoint", "TPic"};
  EXPECT_EQ(classes, all);
  for (const char* cls : {"TLine", "TLLine", "TZLine", "TBezier"})
    EXPECT_EQ(attachments[cls], (std::set<int>{0, 1, 2})) << cls;
  EXPECT_GT(pictures, 0);
}

// Opening an example and saving it at once gives back the shipped text, and so does every
// further read and write.
TEST(Examples, WriteReadWriteIsUnchanged) {
  for (const char* name : kExamples) {
    SCOPED_TRACE(name);
    Example doc(name);
    const std::string first = Written(doc.objects);
    EXPECT_EQ(first, doc.lines.join(u'\n').toStdString());

    QObject owner;
    TControlHost host;
    LoadObjectsFromStrings(QString::fromStdString(first).split(u'\n'), &owner, &host, nullptr);
    const std::string second = Written(DrawObjectsOf(&host));
    EXPECT_EQ(second, first);
  }
}
