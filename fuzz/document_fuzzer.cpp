// libFuzzer target: the document reader on arbitrary bytes, read, drawn, written and read
// again (see document_round_trip.h).
#include <QApplication>

#include "Glyphon1.h"
#include "Glyphon2.h"
#include "document_round_trip.h"
#include "fonts.h"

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
  document_round_trip::Check(QByteArrayView(data, static_cast<qsizetype>(size)));
  return 0;
}
