#pragma once

#include "app/shell/dialogs.h"

#include <deque>
#include <QList>
#include <QString>

// Answers the program's boxes as a test says, and records what they were asked to show.
class FakeDialogs final : public Dialogs {
public:
    struct Shown {
        QString kind; // "message", "question", "warning", "offer", "error" or "save"
        QString caption;
        QString text;
        bool operator==(const Shown&) const = default;
    };

    void showMessage(const QString& caption, const QString& text) override {
        shown.append({QStringLiteral("message"), caption, text});
    }
    bool confirmQuit() override {
        shown.append({QStringLiteral("question"), {}, {}});
        return nextAnswer(quitAnswers);
    }
    bool confirmWarning(const QString& caption, const QString& text) override {
        shown.append({QStringLiteral("warning"), caption, text});
        return nextAnswer(warningAnswers);
    }
    bool offerZoneBack(QWidget&, const QString& caption, const QString& text) override {
        shown.append({QStringLiteral("offer"), caption, text});
        return nextAnswer(offerAnswers);
    }
    void showError(const QString& caption, const QString& text) override {
        shown.append({QStringLiteral("error"), caption, text});
    }
    std::optional<QString> chooseSaveFileName(const SaveDialogSettings& settings) override {
        shown.append({QStringLiteral("save"), {}, settings.fileName});
        lastSaveSettings = settings;
        std::optional<QString> answer;
        if (!fileNames.empty()) {
            answer = fileNames.front();
            fileNames.pop_front();
        }
        return answer;
    }

    QList<Shown> shown;
    std::deque<bool> quitAnswers;                 // true answers "&Oui"; none left answers "&Non"
    std::deque<bool> warningAnswers;              // the same for a warning question
    std::deque<bool> offerAnswers;                // the same for the offer of a zone left behind
    std::deque<std::optional<QString>> fileNames; // nothing cancels the dialog
    SaveDialogSettings lastSaveSettings;

private:
    static bool nextAnswer(std::deque<bool>& answers) {
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
