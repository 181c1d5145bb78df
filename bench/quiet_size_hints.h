#pragma once

// Drops one warning of Qt's offscreen platform, which it prints whenever a widget's size is fixed
// ("This plugin does not support propagateSizeHints()"), as the window's labels are at each new
// width: it tells nothing about a benchmark and would clutter the report. Every other message goes
// on as before. Once, before the QApplication.
void dropSizeHintWarnings();
