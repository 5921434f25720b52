// TStrings, a string list that reports every change, and TMemoryStream, a byte buffer.
#pragma once
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>

#include "callback.h"

// A list of lines held inside its owner, like the pen and the font (see TPen): a gadget, with
// changes reported through OwnerChanged.
class TStrings {
  Q_GADGET
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;
  int Count() const { return static_cast<int>(fList.size()); }
  const QString& operator[](int i) const { return fList.at(i); }
  QString Strings(int i) const { return fList.value(i); }
  void Set(int i, const QString& s) { if (i >= 0 && i < Count() && fList[i] != s) { fList[i] = s; Changed(); } }
  void Add(const QString& s) { fList.append(s); Changed(); }
  void Insert(int i, const QString& s) { fList.insert(i, s); Changed(); }
  void Delete(int i) { if (i >= 0 && i < Count()) { fList.removeAt(i); Changed(); } }
  void Clear() { if (!fList.isEmpty()) { fList.clear(); Changed(); } }
  void Assign(const TStrings* o) { if (o && o != this) SetList(o->fList); }
  void SetList(const QStringList& l) { if (l != fList) { fList = l; Changed(); } }
  const QStringList& List() const { return fList; }
  // The lines joined with line breaks (each line followed by one), as the desktop list does.
  QString Text() const;
  void SetText(const QString& text);
  // Batches several changes into one notification.
  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate() { if (fUpdateCount > 0 && --fUpdateCount == 0 && fPending) { fPending = false; Announce(); } }
  // What the object holding this list does on every change (see TPen::OwnerChanged).
  TCallback<void()> OwnerChanged;

 private:
  void Changed() { if (fUpdateCount) fPending = true; else Announce(); }
  void Announce() {
    if (OwnerChanged) OwnerChanged();
  }
  QStringList fList;
  int fUpdateCount = 0;
  bool fPending = false;
};

class TMemoryStream {
 public:
  QByteArray& Data() { return fData; }
  const QByteArray& Data() const { return fData; }
  qint64 Size() const { return fData.size(); }
  void Clear() { fData.clear(); fPosition = 0; }
  void Write(const QByteArray& bytes) { fData.append(bytes); fPosition = fData.size(); }
  qint64 Position() const { return fPosition; }
  void SetPosition(qint64 p) { fPosition = p; }

 private:
  QByteArray fData;
  qint64 fPosition = 0;
};
