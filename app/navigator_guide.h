#pragma once

#include <QString>

class Dialogs;

// The navigator's guide, one HTML file that the packages install with the program.

// Where it is for a program in `programFolder`: beside the program on Windows, where the
// installer and the portable archive put it; on Linux in the package's documentation folder,
// ../share/doc/fairezr/ from the programs' bin/ folder, in the build tree as once installed.
QString navigatorGuideFile(const QString& programFolder);

// Opens the guide in the system's browser (F1). A guide that is not there, or that no browser
// opens, is told in the error box, with where the guide should be.
void openNavigatorGuide(const QString& guideFile, const QString& caption, Dialogs& dialogs);
