#include "app/french_user_interface.h"

#include "app/hint_timing_style.h"
#include "app/missing_french_translations.h"

#include <QApplication>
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

    QApplication::setStyle(new HintTimingStyle);
}
