// Small helpers shared by the test programs.
#pragma once
#include <QString>

inline QString SourcePath(const QString& rel) { return QStringLiteral(VELLUMO_SOURCE_DIR "/") + rel; }
