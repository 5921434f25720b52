// The version block of the program file: company, product, version strings and
// the file version number.
//
// The build writes the block into the program (its values come from the build's
// compile definitions); the reader finds it in a program file on disk, so any file
// can be asked and one without a block is an error, as on the desktop system.
#pragma once
#include <QString>

// The twelve standard string entries, in the order the version-resource standard lists
// them. An entry the block lacks stays empty.
struct TEXEVersionData {
  QString Comments;
  QString CompanyName;
  QString FileDescription;
  QString FileVersion;
  QString InternalName;
  QString LegalCopyright;
  QString LegalTrademarks;
  QString OriginalFilename;
  QString PrivateBuild;
  QString ProductName;
  QString ProductVersion;
  QString SpecialBuild;
};

// The fixed file version: major.minor.release.build.
struct TFileVersionNumber {
  int Major = 0;
  int Minor = 0;
  int Release = 0;
  int Build = 0;
};

// Both throw EToolkitError naming the file when it cannot be read or holds no version block.
TEXEVersionData ReadExeVersionData(const QString& fileName);
TFileVersionNumber ReadExeFileVersion(const QString& fileName);
