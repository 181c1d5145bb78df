#include "app/french_user_interface.h"

#include "app/hint_timing_style.h"
#include "app/missing_french_translations.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void setUpFrenchUserInterface(QApplication& application) {
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);

    // Shipped inside the program, so that it works where Qt's translations are not installed.
    auto* translator = new QTranslator(&application);
    if (translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        QApplication::installTranslator(translator);
    }
    QApplication::installTranslator(new MissingFrenchTranslations(&application));

    // The design's faces, where the system lacks them: Liberation's metrics match them best.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial Narrow"),
                               {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial")});

    QApplication::setStyle(new HintTimingStyle);
}
