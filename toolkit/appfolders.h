// Where the program finds what it ships beside itself. In a build folder the example
// documents and catalogues stand next to the program; an installed program (bin/vellumo)
// finds them under ../share/vellumo/, where `cmake --install` puts them.
#pragma once
#include <QString>

// The folder, relative to the program's folder, that holds the shipped data when installed.
inline const QString kInstalledDataFolder = QStringLiteral("../share/vellumo");

// Whether the program in `programFolder` runs from an installed tree: its data folder
// holds the shipped catalogues.
bool IsInstalledLayout(const QString& programFolder);
// The folder of the shipped data `name` ("Examples", "Languages") for the program in
// `programFolder`: under the installed data folder when installed, otherwise beside the
// program. Always ends with '/'.
QString ProgramDataFolder(const QString& programFolder, const QString& name);
