#pragma once

#include <QString>

// The application's title, never set by the program: the program file's name without its
// folder, cut at its first full stop, its first letter as it stands and every letter after it
// in lower case ("/usr/bin/fairezr" gives "fairezr", "C:\FAIREZR\FAIREZR.EXE" gives "Fairezr").
QString applicationTitleFromPath(const QString& programPath);
