// Registers the fonts the program expects (Tahoma from the wine fonts) with Qt.
#pragma once

// Safe to call more than once; returns whether Tahoma is available afterwards.
bool RegisterBundledFonts();
