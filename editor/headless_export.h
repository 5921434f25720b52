// Drawing a document into a file without a window: `vellumo --export OUT DOCUMENT.vlmx`.
#pragma once
#include <QList>
#include <QString>

#include "drawing_output.h"

class TDrawObject;

// Loads the document at docPath onto a surface that is never shown and writes outPath by its
// extension: .png (the drawing on the window background), .svg and .pdf (the drawing alone,
// one page of its size) or .vlmx (the document written again). Returns the process exit code:
// 0 on success; 1 after printing one line naming the file to stderr when the document cannot
// be read, holds no object, or outPath has another extension or cannot be written. outPath is
// only ever replaced whole: a failed export leaves no partial file and any previous one as it was,
// and an existing outPath that is not a regular file or may not be written is refused. Both names
// reach the system through EncodeFileName, so names that are not UTF-8 work too.
// Creates the application object itself when there is none yet.
int RunHeadlessExport(const QString& outPath, const QString& docPath);

// The part of that export that writes a picture: objects (laid out already) drawn into outPath as
// PNG, SVG or PDF by its extension, with the title and the messages naming docPath. Answers an
// empty text on success, else the message the command line would print, outPath left as it was;
// progress is handed to the writer (a stopped export fails with its reason kOutputCancelled).
QString ExportDrawing(const QString& outPath, const QList<TDrawObject*>& objects, const QString& docPath,
                      const TOutputProgress& progress = TOutputProgress());
