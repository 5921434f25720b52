// The program's entry point: the command line, then the editor window.
#include "main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "Glyphon2.h"
#include "filenames.h"
#include "fonts.h"
#include "headless_export.h"
#include "largepages.h"

namespace {

enum class TCommand { RunEditor, ShowHelp, ShowVersion, Export, Error };

// File names stay in the system's bytes as argv gives them until DecodeFileName makes them
// QStrings that keep every byte.
struct TCommandLine {
  TCommand Command = TCommand::RunEditor;
  QByteArray Document;      // the document to open, or to export
  QByteArray ExportTarget;  // --export: the picture to write
  QByteArray RecoveryFile;  // --recover: the recovery copy to open
  QString Error;
};

void PrintLine(FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fputc('\n', stream);
}

TCommandLine ParseCommandLine(int argc, char** argv) {
  TCommandLine cl;
  bool optionsEnded = false;
  QList<QByteArray> plain;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QFile::decodeName(argv[i]);
    if (optionsEnded || !arg.startsWith(u'-') || arg == QStringLiteral("-")) {
      plain << QByteArray(argv[i]);
    } else if (arg == QStringLiteral("--")) {
      optionsEnded = true;
    } else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
      cl.Command = TCommand::ShowHelp;
      return cl;
    } else if (arg == QStringLiteral("--version")) {
      cl.Command = TCommand::ShowVersion;
      return cl;
    } else if (arg == QStringLiteral("--export")) {
      if (i + 2 >= argc) {
        cl.Command = TCommand::Error;
        cl.Error = QStringLiteral("--export needs two arguments: OUT and DOCUMENT.vlmx");
        return cl;
      }
      cl.Command = TCommand::Export;
      cl.ExportTarget = argv[++i];
      cl.Document = argv[++i];
    } else if (arg == QStringLiteral("--recover")) {
      if (i + 1 >= argc) {
        cl.Command = TCommand::Error;
        cl.Error = QStringLiteral("--recover needs an argument: the recovery copy FILE");
        return cl;
      }
      cl.RecoveryFile = argv[++i];
    } else {
      cl.Command = TCommand::Error;
      cl.Error = QStringLiteral("unknown option: %1").arg(arg);
      return cl;
    }
  }
  if (!cl.RecoveryFile.isEmpty() && cl.Command == TCommand::RunEditor && !plain.isEmpty()) {
    // The recovered drawing takes the window: a document named too would have nowhere to go.
    cl.Command = TCommand::Error;
    cl.Error = QStringLiteral("--recover opens no other document: %1")
                   .arg(DisplayFileName(DecodeFileName(plain.join(' '))));
  } else if (plain.size() > (cl.Command == TCommand::Export ? 0 : 1)) {
    cl.Command = TCommand::Error;
    cl.Error = QStringLiteral("too many arguments: %1").arg(DisplayFileName(DecodeFileName(plain.join(' '))));
  } else if (!plain.isEmpty()) {
    cl.Document = plain.first();
  }
  return cl;
}

QString HelpText(const char* program) {
  return QStringLiteral(
             "Usage: %1 [DOCUMENT.vlmx]\n"
             "       %1 --export OUT DOCUMENT.vlmx\n"
             "       %1 --recover FILE\n"
             "\n"
             "Vellumo, a diagram editor. Opens DOCUMENT.vlmx when one is named.\n"
             "\n"
             "Options:\n"
             "  --export OUT DOCUMENT.vlmx  draw the document into OUT (.png, .svg, .pdf) or\n"
             "                              write it again (.vlmx), without opening a window\n"
             "  --recover FILE              open the unsaved drawing kept in the recovery copy\n"
             "                              FILE (left by a Vellumo that was not closed\n"
             "                              properly) as a new, unsaved document\n"
             "  --version                   print the program's name and version and exit\n"
             "  -h, --help                  print this help and exit\n"
             "  --                          end of options: the next argument is a document")
      .arg(QFileInfo(QFile::decodeName(program)).fileName());
}

// Qt complains on every start when the session has no runtime folder; give it a private one.
void EnsureRuntimeDir() {
  if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) return;
  QByteArray dir = "/tmp/vellumo-runtime-" + QByteArray::number(static_cast<qulonglong>(getuid()));
  ::mkdir(dir.constData(), 0700);
  struct stat st {};
  // Someone else's folder of that name, or a link, is not private: make a fresh one instead.
  if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
    QByteArray pattern = "/tmp/vellumo-runtime-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    dir = pattern;
  } else if ((st.st_mode & 0777) != 0700) {
    ::chmod(dir.constData(), 0700);
  }
  qputenv("XDG_RUNTIME_DIR", dir);
}

// The application object: an exception escaping a command is shown in a message box and
// the program goes on.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* e) override {
    try {
      return QApplication::notify(receiver, e);
    } catch (const std::exception& ex) {
      ShowException(QString::fromLocal8Bit(ex.what()));
    } catch (...) {
      ShowException(QStringLiteral("Unknown error"));
    }
    return false;
  }

  static void ShowException(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), ApplicationTitle, message);
  }
};

int ShowVersion(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  try {
    LoadAppIdentity(QCoreApplication::applicationFilePath());
  } catch (const std::exception& ex) {
    PrintLine(stderr, QStringLiteral("vellumo: ") + QString::fromLocal8Bit(ex.what()));
    return EXIT_FAILURE;
  }
  PrintLine(stdout, AppTitle + u' ' + AppVersion);
  return EXIT_SUCCESS;
}

int RunEditor(int argc, char** argv, const QByteArray& nativeDocument, const QByteArray& recoveryFile) {
  // Held for the process's life; it does not keep other instances from starting.
  TNamedMutex mutex(QStringLiteral("QUORVANE_Vellumo"));
  TApplication app(argc, argv);
  QApplication::setApplicationName(ApplicationTitle);
  RegisterBundledFonts();
  RegisterGlyphonClasses();
  // Made absolute here from the name's bytes: Qt would do it through its own decoding, which
  // loses the bytes of names that are not UTF-8.
  const QString documentPath = nativeDocument.isEmpty() ? QString() : FileNameFromArgument(nativeDocument);
  std::unique_ptr<TAppForm> form;
  try {
    form = std::make_unique<TAppForm>(documentPath);
  } catch (const std::exception& ex) {
    // Start-up stops here, as when the program file has no version block.
    TApplication::ShowException(QString::fromLocal8Bit(ex.what()));
    return EXIT_FAILURE;
  }
  if (!recoveryFile.isEmpty()) form->RecoverFromFile(FileNameFromArgument(recoveryFile));
  form->show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const TCommandLine cl = ParseCommandLine(argc, argv);
  switch (cl.Command) {
    case TCommand::ShowHelp:
      PrintLine(stdout, HelpText(argv[0]));
      return EXIT_SUCCESS;
    case TCommand::ShowVersion:
      return ShowVersion(argc, argv);
    case TCommand::Error:
      PrintLine(stderr,
                QStringLiteral("vellumo: %1\nTry 'vellumo --help' for more information.").arg(cl.Error));
      return 2;
    case TCommand::Export:
      UseLargePagesForHeap();
      EnsureRuntimeDir();
      return RunHeadlessExport(DecodeFileName(cl.ExportTarget), DecodeFileName(cl.Document));
    case TCommand::RunEditor:
      break;
  }
  UseLargePagesForHeap();
  EnsureRuntimeDir();
  return RunEditor(argc, argv, cl.Document, cl.RecoveryFile);
}
