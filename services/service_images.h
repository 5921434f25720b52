// The pictures and the face of the maker's windows; the pictures are drawn in code so they
// are sharp at any resolution.
#pragma once
#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>

// One of "feedback" (an envelope), "arrow" (a small down arrow), "close" (a cross), "cat",
// "logo" (the maker's name), "like", "dislike" and "app" (the program's icon), drawn at
// `size` logical pixels for `devicePixelRatio`. An unknown name gives a transparent picture.
QPixmap ServiceImage(const QString& name, QSize size, qreal devicePixelRatio = 1.0);

// The windows' face, Tahoma, at a size in pixels.
QFont TahomaFont(int pixels, bool bold = false, bool underline = false);
