#pragma once

#include <QTranslator>

// The few texts of Qt's own dialogs that Qt's French catalogue lacks (the file dialog's
// "Folder" and "Drive" types). Installed after that catalogue, it is asked first and answers
// nothing for every other text.
class MissingFrenchTranslations final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
