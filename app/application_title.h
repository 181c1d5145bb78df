#pragma once

#include <QString>

// The application's title, never set by the program: the program file's name without its
// folder, cut at its first full stop, its first letter in upper case and every letter after it
// in lower case ("/usr/bin/fairezr" and "C:\FAIREZR\FAIREZR.EXE" both give "Fairezr").
QString applicationTitleFromPath(const QString& programPath);
