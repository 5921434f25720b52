// The walk over windows, menus and actions that shows the program in the catalogue's language.
#include <QAbstractButton>
#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QTranslator>

#include "translation.h"

namespace {

bool CatalogueLoaded() { return !TranslationCataloguePath().isEmpty(); }

// Set while a translation is being put in place: the change it announces comes back here and
// is not translated a second time.
bool gSettingTranslation = false;

// Sets a text only when its translation differs.
template <class Get, class Set>
void TranslateText(Get get, Set set) {
  if (gSettingTranslation) return;
  const QString text = get();
  if (text.isEmpty()) return;
  const QString translated = TranslateFilled(text);
  if (translated == text) return;
  gSettingTranslation = true;
  set(translated);
  gSettingTranslation = false;
}

void TranslateOwnTexts(QWidget* w) {
  if (w->isWindow())
    TranslateText([w] { return w->windowTitle(); }, [w](const QString& t) { w->setWindowTitle(t); });
  TranslateText([w] { return w->toolTip(); }, [w](const QString& t) { w->setToolTip(t); });
  TranslateText([w] { return w->statusTip(); }, [w](const QString& t) { w->setStatusTip(t); });
  TranslateText([w] { return w->whatsThis(); }, [w](const QString& t) { w->setWhatsThis(t); });
  if (auto* label = qobject_cast<QLabel*>(w)) {
    TranslateText([label] { return label->text(); }, [label](const QString& t) { label->setText(t); });
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    // A tool button showing an action takes its caption from the action.
    const auto* tool = qobject_cast<QToolButton*>(w);
    if (!tool || !tool->defaultAction())
      TranslateText([button] { return button->text(); }, [button](const QString& t) { button->setText(t); });
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    TranslateText([group] { return group->title(); }, [group](const QString& t) { group->setTitle(t); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    TranslateText([edit] { return edit->placeholderText(); },
                  [edit](const QString& t) { edit->setPlaceholderText(t); });
  } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    for (int i = 0; i < tabs->count(); ++i)
      TranslateText([tabs, i] { return tabs->tabText(i); },
                    [tabs, i](const QString& t) { tabs->setTabText(i, t); });
  } else if (auto* menu = qobject_cast<QMenu*>(w)) {
    TranslateAction(menu->menuAction());
  }
  for (QAction* a : w->actions()) TranslateAction(a);
}

// Follows the program's windows and actions for as long as a catalogue is loaded.
class TInterfaceTranslator : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ActionAdded:
      case QEvent::ActionChanged:
        if (CatalogueLoaded()) TranslateAction(static_cast<QActionEvent*>(e)->action());
        break;
      case QEvent::Show:
        // Menus are windows too: a menu shows its items translated, however they were made.
        if (CatalogueLoaded() && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
          TranslateWidgetTree(static_cast<QWidget*>(watched));
        break;
      case QEvent::Polish:
        // A widget added to a window that is already open.
        if (CatalogueLoaded() && watched->isWidgetType()) TranslateOwnTexts(static_cast<QWidget*>(watched));
        break;
      case QEvent::WindowTitleChange:
        if (CatalogueLoaded() && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
          auto* w = static_cast<QWidget*>(watched);
          TranslateText([w] { return w->windowTitle(); }, [w](const QString& t) { w->setWindowTitle(t); });
        }
        break;
      default:
        break;
    }
    return false;
  }
};

QPointer<QTranslator> gQtTranslator;
bool gQtTranslationLoaded = false;

// Qt's own texts (standard buttons, file, colour, font and print dialogs) in the catalogue's
// language; English when the catalogue has none or Qt has no translation for it.
void LoadQtTranslation() {
  if (gQtTranslator) {
    QCoreApplication::removeTranslator(gQtTranslator);
    delete gQtTranslator;
  }
  gQtTranslationLoaded = false;
  const QLocale language = CatalogueLocale();
  if (language.language() == QLocale::C) return;
  auto* translator = new QTranslator(qApp);
  if (!translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  gQtTranslator = translator;
  gQtTranslationLoaded = true;
}

}  // namespace

void TranslateAction(QAction* a) {
  if (!a || a->isSeparator() || !CatalogueLoaded()) return;
  TranslateText([a] { return a->text(); }, [a](const QString& t) { a->setText(t); });
  // Tool-bar captions and hints follow the caption unless set on their own; those set on
  // their own are translated here, those that follow already are.
  TranslateText([a] { return a->iconText(); }, [a](const QString& t) { a->setIconText(t); });
  TranslateText([a] { return a->toolTip(); }, [a](const QString& t) { a->setToolTip(t); });
  TranslateText([a] { return a->statusTip(); }, [a](const QString& t) { a->setStatusTip(t); });
  if (QMenu* menu = a->menu())
    TranslateText([menu] { return menu->title(); }, [menu](const QString& t) { menu->setTitle(t); });
}

void TranslateWidgetTree(QWidget* widget) {
  if (!widget || !CatalogueLoaded()) return;
  TranslateOwnTexts(widget);
  for (QWidget* child : widget->findChildren<QWidget*>()) TranslateOwnTexts(child);
  // Actions not (yet) on any menu or tool bar: shortcuts-only commands, items shown later.
  for (QAction* a : widget->findChildren<QAction*>()) TranslateAction(a);
}

bool QtTranslationLoaded() { return gQtTranslationLoaded; }

void LoadInterfaceLanguage(QWidget* window) {
  LoadTranslation(QString());
  LoadQtTranslation();
  if (!CatalogueLoaded()) return;
  static QPointer<TInterfaceTranslator> filter;
  if (!filter) {
    filter = new TInterfaceTranslator(qApp);
    qApp->installEventFilter(filter);
  }
  TranslateWidgetTree(window);
}
