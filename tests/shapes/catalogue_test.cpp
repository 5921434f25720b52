// A document mixing every class of the catalogue built so far, with attached lines:
// it loads with its links, and survives a write and a read unchanged.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "Glyphon2.h"
#include "registry.h"
#include "test_support.h"

namespace {

// Loads a document file into an owner and a 900 by 700 host, registering the classes first, and
// keeps the host's draw objects; a failed load is reported with the loader's error text, but
// construction goes on with whatever objects the host holds.
struct Loaded {
  QObject owner;
  TControlHost host;
  QList<TDrawObject*> objects;
  explicit Loaded(const QString& path) {
    RegisterGlyphonClasses();
    host.resize(900, 700);
    QString error;
    EXPECT_TRUE(LoadDocumentFile(path, &owner, &host, nullptr, &error)) << error.toStdString();
    objects = DrawObjectsOf(&host);
  }
  template <class T>
  T* Find(const QString& name) {
    // Returns the first object with the given name, cast to T; null when no object has that name
    // or when qobject_cast finds it is not a T.
    for (TDrawObject* o : objects)
      if (o->Name() == name) return qobject_cast<T*>(o);
    return nullptr;
  }
};

}  // namespace

TEST(Catalogue, EveryClassIsRegisteredByItsName) {
  RegisterGlyphonClasses();
  for (const char* name : {"TLine", "TLLine", "TZLine", "TRectangle", "TDiamond", "TEllipse", "TText"}) {
    SCOPED_TRACE(name);
    const TRegisteredClass* cls = FindRegisteredClass(name);
    ASSERT_NE(cls, nullptr);
    QObject owner;
    TComponent* made = cls->Create(&owner);
    // The created object must report the registered name as its own class name, so a lookup cannot
    // hand back a base class.
    EXPECT_STREQ(made->metaObject()->className(), name);
  }
}

TEST(Catalogue, MixedDocumentLoadsWithItsLinks) {
  Loaded doc(SourcePath("tests/fixtures/catalogue.vlmx"));
  QSet<QString> classes;
  for (TDrawObject* o : doc.objects) classes.insert(QString::fromLatin1(o->metaObject()->className()));
  // A set ignores order and repeats: each of the seven classes must appear at least once, and no
  // other class may appear.
  EXPECT_EQ(classes, QSet<QString>({"TLine", "TLLine", "TZLine", "TRectangle", "TDiamond", "TEllipse", "TText"}));

  auto* start = doc.Find<TRectangle>("Rectangle1");
  auto* decision = doc.Find<TDiamond>("Diamond1");
  auto* z = doc.Find<TZLine>("ZLine1");
  auto* l = doc.Find<TLLine>("LLine1");
  ASSERT_TRUE(start && decision && z && l);
  EXPECT_EQ(z->Connection1(), start);
  EXPECT_EQ(z->Connection2(), decision);
  EXPECT_EQ(l->Connection1(), decision);
  // The rectangle stands above the diamond: a vertical Z from its bottom to the diamond's top.
  EXPECT_EQ(z->Orientation(), oVertical);
  // Buttons 0 and 3 are the Z line's two ends, mapped to screen coordinates to compare with the
  // side midpoints of the two solids.
  EXPECT_EQ(z->ClientToScreen(z->Button(0)), start->QuadScreenPt(qcBottom));
  EXPECT_EQ(z->ClientToScreen(z->Button(3)), decision->QuadScreenPt(qcTop));
  ASSERT_NE(start->ConnectorList(), nullptr);
  EXPECT_TRUE(start->ConnectorList()->contains(z));

  auto* turned = doc.Find<TRectangle>("Rectangle3");
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->Angle(), 30);
  EXPECT_FALSE(turned->Rounded());
}

TEST(Catalogue, MixedDocumentSurvivesAWriteAndARead) {
  const QString path = SourcePath("tests/fixtures/catalogue.vlmx");
  QStringList original;
  QString error;
  ASSERT_TRUE(ReadDocumentFile(path, &original, &error)) << error.toStdString();
  Loaded doc(path);
  QStringList again;
  SaveObjectsToStrings(doc.objects, again);
  // The saved strings must equal the file's lines exactly, in order and in spelling.
  EXPECT_EQ(again, original);
}
