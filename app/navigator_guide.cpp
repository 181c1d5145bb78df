/*
 * Builds the guide's path from the program's folder, and hands that file to the desktop to open.
 * Both ways of failing end in an error box that names the full path, so the operator can look for
 * the file by hand.
 */
#include "app/navigator_guide.h"

#include "app/shell/dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kGuideName = QStringLiteral("guide-du-navigateur.html");

} // namespace

QString navigatorGuideFile(const QString& programFolder) {
#ifdef Q_OS_WIN
    return QDir::cleanPath(programFolder + QLatin1Char('/') + kGuideName);
#else
    // From /usr/bin this gives /usr/share/doc/fairezr/guide-du-navigateur.html: cleanPath resolves
    // the ".." in the text alone, without looking at the disk.
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/doc/fairezr/") + kGuideName);
#endif
}

void openNavigatorGuide(const QString& guideFile, const QString& caption, Dialogs& dialogs) {
    const QString shownName = QDir::toNativeSeparators(QFileInfo(guideFile).absoluteFilePath());
    // Checked first, so that a missing guide gets its own message; a folder of that name counts as
    // missing too.
    if (!QFileInfo(guideFile).isFile()) {
        dialogs.showError(caption, QStringLiteral("Le guide du navigateur est introuvable : le fichier %1 "
                                                  "n'existe pas. Réinstallez FAIREZR pour le retrouver.")
                                       .arg(shownName));
        return;
    }
    // True only means that the desktop accepted the request, not that the page was displayed.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(guideFile).absoluteFilePath()))) {
        dialogs.showError(caption,
                          QStringLiteral("Le guide du navigateur n'a pas pu être ouvert : aucun "
                                         "navigateur ne s'est lancé. Ouvrez vous-même le fichier %1.")
                              .arg(shownName));
    }
}
