// TComponent: an owned QObject with a validated Name and removal notifications.
#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <stdexcept>
#include <string>

enum TOperation { opInsert, opRemove };

// Errors the caller must not ignore carry an English message, like the original's exceptions.
class EToolkitError : public std::runtime_error {
 public:
  explicit EToolkitError(const QString& msg) : std::runtime_error(msg.toStdString()) {}
  explicit EToolkitError(const char* msg) : std::runtime_error(msg) {}
  QString Message() const { return QString::fromStdString(what()); }
};

class TComponent : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(int Tag READ Tag WRITE SetTag)
 public:
  // The owner is the Qt parent: it frees its components with itself.
  explicit TComponent(QObject* owner);
  ~TComponent() override;

  QObject* Owner() const { return parent(); }
  // The name lives here, not in the QObject's objectName, which would give every object an
  // extra block of QObject data just to hold it.
  QString Name() const { return fName; }
  // Valid identifier, unique among the owner's components regardless of case; otherwise EToolkitError.
  void SetName(const QString& name);
  // For a component without a name yet: takes the name when it is a valid identifier that no
  // other component of the owner bears, else leaves the component unnamed and returns false.
  // One look-up of the owner's names where a check and a SetName take three: a document
  // read names thousands of objects so.
  bool SetNameIfFree(const QString& name);
  // Hands the component to another owner, keeping its name (EToolkitError when the new owner
  // already has a component of that name). Objects read aside are adopted this way.
  void ChangeOwner(QObject* owner);
  int Tag() const { return fTag; }
  void SetTag(int t) { fTag = t; }

  // Ask this component to tell `other` (through other->Notification) before it dies.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);
  virtual void Notification(TComponent* component, TOperation op);

  // The children of `owner` that are components, in creation order.
  static QList<TComponent*> ComponentsOf(QObject* owner);
  // Whether some component of `owner` other than `except` bears `name` (case ignored). Only
  // components count: the owner's own widgets and actions keep names of another kind.
  static bool NameTaken(QObject* owner, const QString& name, const QObject* except = nullptr);
  static bool IsValidIdent(const QString& name);

  bool IsDestroying() const { return fDestroying; }

 protected:
  // Sends the removal notifications once. Destructors of classes whose state the
  // receivers may still touch call it first thing, while that state is alive.
  void Destroying();

 private:
  QString fName;
  int fTag = 0;
  bool fDestroying = false;
  // The owner the name is indexed under.
  const QObject* fIndexedOwner = nullptr;
  QList<QPointer<TComponent>> fFreeNotifies;
};
