// The common dialogs the inspector opens: colour (with the user's custom colours), font,
// and a multi-line editor for string lists. Each one is shown through a replaceable
// runner, so a test (or another front end) can answer it without a real modal window.
#pragma once
#include <QStringList>
#include <functional>

#include "graphics.h"
#include "types.h"

class QWidget;

class TColorDialog {
 public:
  TColor Color = clBlack;
  // One line per custom colour: "ColorA=" and six hexadecimal digits (BBGGRR), then
  // "ColorB=" and so on, up to "ColorP=".
  QStringList CustomColors;
  // Shows the dialog; true when the user confirmed a colour.
  bool Execute(QWidget* parent);
  // When set, Execute calls it instead of showing a real dialog.
  static std::function<bool(TColorDialog& dialog, QWidget* parent)> Runner;
};

class TFontDialog {
 public:
  TFont Font;
  bool Execute(QWidget* parent);
  static std::function<bool(TFontDialog& dialog, QWidget* parent)> Runner;
};

class TStringsDialog {
 public:
  QStringList Lines;
  bool Execute(QWidget* parent);
  static std::function<bool(TStringsDialog& dialog, QWidget* parent)> Runner;
};

// Replaces a dialog's runner for the life of the guard.
template <class Dialog>
class TDialogRunnerGuard {
 public:
  explicit TDialogRunnerGuard(std::function<bool(Dialog&, QWidget*)> runner) : fSaved(Dialog::Runner) {
    Dialog::Runner = std::move(runner);
  }
  ~TDialogRunnerGuard() { Dialog::Runner = fSaved; }
  TDialogRunnerGuard(const TDialogRunnerGuard&) = delete;
  TDialogRunnerGuard& operator=(const TDialogRunnerGuard&) = delete;

 private:
  std::function<bool(Dialog&, QWidget*)> fSaved;
};
