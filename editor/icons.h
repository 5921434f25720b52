// The tool bar's icons, drawn in code so they scale to any size.
#pragma once
#include <QIcon>

enum class TToolIcon { Open, Save, Add, Cut, Copy, Paste, Properties, PrintPreview };

QIcon MakeToolIcon(TToolIcon which);
