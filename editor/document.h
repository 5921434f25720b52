// Objects read aside before they replace anything.
#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TControlHost;
class TDrawObject;

// Objects read whole from document text onto a surface of their own, before they take the
// place of anything: a read that fails in any way leaves the drawing as it was.
class TStagedObjects {
 public:
  TStagedObjects();
  ~TStagedObjects();
  TStagedObjects(const TStagedObjects&) = delete;
  TStagedObjects& operator=(const TStagedObjects&) = delete;

  // Reads the lines; false with the reason in *error when the reader refused them or failed in
  // any way (nothing read is kept then).
  bool Read(const QStringList& lines, QString* error);
  // The objects read, in the document's order.
  QList<TDrawObject*> Objects() const;
  // Hands every object to `owner` and puts it on top of `surface`, in order, then calls
  // `adopted` for it. An object whose name the owner already uses gets the first free one.
  void MoveTo(QObject* owner, TControlHost* surface, const std::function<void(TDrawObject*)>& adopted);

 private:
  std::unique_ptr<QObject> fOwner;
  std::unique_ptr<TControlHost> fSurface;
};
