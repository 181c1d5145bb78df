/*
 * Resolves a font family to one the system has, trying the name itself first and then a fixed list
 * of substitutes in order of preference.
 */
#include "app/design_faces.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

QString installedFamily(const QString& designFamily) {
    static const QHash<QString, QStringList> standIns = {
        {QStringLiteral("MS Sans Serif"),
         {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
          QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Arial Narrow"), {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial")}},
    };
    const QStringList installed = QFontDatabase::families();
    const auto isInstalled = [&installed](const QString& family) {
        return installed.contains(family, Qt::CaseInsensitive);
    };
    if (isInstalled(designFamily)) {
        return designFamily;
    }
    // A family without an entry gives an empty list here, so the loop does nothing and the name
    // comes back unchanged.
    for (const QString& standIn : standIns.value(designFamily)) {
        if (isInstalled(standIn)) {
            return standIn;
        }
    }
    return designFamily;
}
