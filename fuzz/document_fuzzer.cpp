// libFuzzer target: the document reader on arbitrary bytes, as a file or a paste would give
// them, then the writer on whatever was loaded, and the reader again on what it wrote.
#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Glyphon1.h"
#include "Glyphon2.h"
#include "controls.h"
#include "fonts.h"

namespace {

QStringList LoadAndSave(const QStringList& lines) {
  // The surface outlives the objects' owner, as the editor's window outlives its objects.
  TControlHost surface;
  QObject owner;
  LoadObjectsFromStrings(lines, &owner, &surface, nullptr);
  QStringList written;
  SaveObjectsToStrings(DrawObjectsOf(&surface), written);
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "document_fuzzer";
  static char* argv[] = {name, nullptr};
  // Never destroyed: at exit Qt's thread storage is gone before a static's destructor would run.
  new QApplication(argc, argv);
  RegisterBundledFonts();
  RegisterGlyphonClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QStringList lines = ReadDocumentLines(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const QStringList written = LoadAndSave(lines);
  // What the program writes it must read again without trouble.
  LoadAndSave(written);
  return 0;
}
