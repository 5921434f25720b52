#include "document.h"

#include <new>

#include "Glyphon1.h"
#include "controls.h"
#include "proptext.h"

// ---- Objects read aside ----

TStagedObjects::TStagedObjects()
    : fOwner(std::make_unique<QObject>()), fSurface(std::make_unique<TControlHost>()) {}

TStagedObjects::~TStagedObjects() {
  // The surface goes first, so no object is left standing on a dead one, and the objects die
  // with their owner, connectors after the solids' notifications.
  for (int i = fSurface->ControlCount() - 1; i >= 0; --i) delete fSurface->Control(i);
  fSurface.reset();
  fOwner.reset();
}

bool TStagedObjects::Read(const QStringList& lines, QString* error) {
  QString why;
  try {
    LoadObjectsFromStrings(lines, fOwner.get(), fSurface.get(), nullptr);
    return true;
  } catch (const EToolkitError& e) {
    why = e.Message();
  } catch (const std::bad_alloc&) {
    why = QStringLiteral("There is not enough memory to read the document.");
  } catch (const std::exception& e) {
    why = QString::fromLocal8Bit(e.what());
  } catch (...) {
    why = QStringLiteral("The document could not be read.");
  }
  for (int i = fSurface->ControlCount() - 1; i >= 0; --i) delete fSurface->Control(i);
  if (error) *error = why;
  return false;
}

QList<TDrawObject*> TStagedObjects::Objects() const { return DrawObjectsOf(fSurface.get()); }

void TStagedObjects::MoveTo(QObject* owner, TControlHost* surface,
                            const std::function<void(TDrawObject*)>& adopted) {
  for (TDrawObject* o : Objects()) {
    if (TComponent::NameTaken(owner, o->Name())) o->SetName(QString());
    o->ChangeOwner(owner);
    if (o->Name().isEmpty()) AssignUniqueName(o);
    o->SetParent(surface);
    if (adopted) adopted(o);
  }
}
