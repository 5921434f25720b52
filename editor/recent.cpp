/*
 * Keeps the recently used document paths, newest first and capped at kMaxCount, and mirrors them
 * to the Recent section of an ini file, one key per position. Add and Remove edit the list in
 * memory; Load rebuilds it from the file and Save writes it back.
 */
#include "recent.h"

#include "inifile.h"

namespace {
const QString kRecent = QStringLiteral("Recent");
QString SlotKey(int i) { return QStringLiteral("File%1").arg(i + 1); }
}  // namespace

void TRecentDocuments::Add(const QString& path) {
  if (path.isEmpty()) return;
  fPaths.removeAll(path);
  fPaths.prepend(path);
  while (fPaths.size() > kMaxCount) fPaths.removeLast();
}

void TRecentDocuments::Remove(const QString& path) { fPaths.removeAll(path); }

void TRecentDocuments::Load(const TIniFile& ini) {
  fPaths.clear();
  for (int i = 0; i < kMaxCount; ++i) {
    // Trimmed first, so an entry holding only spaces counts as empty and is skipped.
    const QString path = ini.ReadString(kRecent, SlotKey(i), QString()).trimmed();
    if (!path.isEmpty() && !fPaths.contains(path)) fPaths.append(path);
  }
}

void TRecentDocuments::Save(TIniFile& ini) const {
  // A settings file that never had a list gets none while there is nothing to list.
  if (fPaths.isEmpty() && !ini.ReadValue(kRecent, SlotKey(0))) return;
  // value(i) gives an empty string past the end of the list, so slots beyond it are blanked.
  for (int i = 0; i < kMaxCount; ++i) ini.WriteString(kRecent, SlotKey(i), fPaths.value(i));
}
