#include "app/shell/application_title.h"

QString applicationTitleFromPath(const QString& programPath) {
    // Both separators count, so that a Windows path reads the same whatever system runs the code.
    const qsizetype folderEnd = std::max(programPath.lastIndexOf(u'/'), programPath.lastIndexOf(u'\\'));
    QString name = programPath.mid(folderEnd + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) {
        name.truncate(dot);
    }
    return name.left(1) + name.mid(1).toLower();
}
