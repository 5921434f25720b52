#include "versioninfo.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

#include "component.h"

namespace {

constexpr int kEntryCount = 12;
constexpr int kEntrySize = 64;

// The block as it lies in the program file. Entries follow TEXEVersionData's order;
// an empty entry is one the block lacks.
struct TEmbeddedVersionBlock {
  char Magic[24];
  uint32_t Size;
  uint16_t FileVersion[4];
  char Entries[kEntryCount][kEntrySize];
};

#define VELLUMO_STR2(x) #x
#define VELLUMO_STR(x) VELLUMO_STR2(x)
#define VELLUMO_VERSION_TEXT VELLUMO_STR(VELLUMO_VERSION_MAJOR) "." VELLUMO_STR(VELLUMO_VERSION_MINOR)

// Kept in the program although no code reads it in memory: the reader looks for it on disk.
[[gnu::used]] const TEmbeddedVersionBlock kVersionBlock = {
    "\x7fVELLUMO-VERSION-BLOCK\x1a",
    sizeof(TEmbeddedVersionBlock),
    {VELLUMO_VERSION_MAJOR, VELLUMO_VERSION_MINOR, 0, 0},
    {
        "",                           // Comments
        VELLUMO_COMPANY_NAME,         // CompanyName
        "",                           // FileDescription
        VELLUMO_VERSION_TEXT ".0.0",  // FileVersion
        "",                           // InternalName
        "",                           // LegalCopyright
        "",                           // LegalTrademarks
        "",                           // OriginalFilename
        "",                           // PrivateBuild
        VELLUMO_PRODUCT_NAME,         // ProductName
        VELLUMO_VERSION_TEXT,         // ProductVersion
        "",                           // SpecialBuild
    },
};

// Finds the block in the file's bytes; throws when the file cannot be read or has none.
TEmbeddedVersionBlock FindVersionBlock(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EToolkitError(
        QStringLiteral("Cannot read the version block of \"%1\": %2").arg(fileName, file.errorString()));
  QByteArray copy;
  std::string_view bytes;
  if (uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
    bytes = std::string_view(reinterpret_cast<const char*>(mapped), static_cast<size_t>(file.size()));
  } else {
    copy = file.readAll();
    bytes = std::string_view(copy.constData(), static_cast<size_t>(copy.size()));
  }
  // Read the magic through a volatile pointer so it stays one piece of data in the program
  // and is not folded into the search code.
  const char* volatile magicPtr = kVersionBlock.Magic;
  const std::string_view magic(magicPtr, sizeof kVersionBlock.Magic);
  const std::boyer_moore_horspool_searcher searcher(magic.begin(), magic.end());
  auto from = bytes.begin();
  while (true) {
    auto hit = std::search(from, bytes.end(), searcher);
    if (hit == bytes.end()) break;
    const size_t offset = static_cast<size_t>(hit - bytes.begin());
    if (bytes.size() - offset >= sizeof(TEmbeddedVersionBlock)) {
      TEmbeddedVersionBlock block;
      std::memcpy(&block, bytes.data() + offset, sizeof block);
      if (block.Size == sizeof block) return block;
    }
    from = hit + 1;
  }
  throw EToolkitError(QStringLiteral("No version information found in \"%1\"").arg(fileName));
}

QString EntryText(const TEmbeddedVersionBlock& block, int index) {
  const char* e = block.Entries[index];
  return QString::fromUtf8(e, static_cast<qsizetype>(strnlen(e, kEntrySize)));
}

}  // namespace

TEXEVersionData ReadExeVersionData(const QString& fileName) {
  const TEmbeddedVersionBlock block = FindVersionBlock(fileName);
  TEXEVersionData d;
  QString* fields[kEntryCount] = {&d.Comments,     &d.CompanyName,    &d.FileDescription, &d.FileVersion,
                                  &d.InternalName, &d.LegalCopyright, &d.LegalTrademarks, &d.OriginalFilename,
                                  &d.PrivateBuild, &d.ProductName,    &d.ProductVersion,  &d.SpecialBuild};
  for (int i = 0; i < kEntryCount; ++i) *fields[i] = EntryText(block, i);
  return d;
}

TFileVersionNumber ReadExeFileVersion(const QString& fileName) {
  const TEmbeddedVersionBlock block = FindVersionBlock(fileName);
  return {block.FileVersion[0], block.FileVersion[1], block.FileVersion[2], block.FileVersion[3]};
}
