// The documents opened or saved last, newest first, as File > Open Recent lists them. They
// are kept in settings.ini under [Recent] as File1 ... File8.
#pragma once
#include <QStringList>

class TIniFile;

class TRecentDocuments {
 public:
  static constexpr int kMaxCount = 8;

  const QStringList& Paths() const { return fPaths; }
  // Puts path first, once (an earlier place of it is dropped), keeping at most kMaxCount.
  void Add(const QString& path);
  void Remove(const QString& path);
  void Clear() { fPaths.clear(); }

  // Reads [Recent]; empty and repeated entries are skipped.
  void Load(const TIniFile& ini);
  // Writes every slot, the unused ones empty, so that a shorter list leaves no old entry behind;
  // nothing while the list is empty and the file has no list yet.
  void Save(TIniFile& ini) const;

 private:
  QStringList fPaths;
};
