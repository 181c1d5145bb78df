#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;

// The text of one of the sheet's boxes, as sheetText() reads it, kept up to date as the box
// changes: what is added at the end (a validation's line) is appended to the kept text; any
// other change (a hand edit, a new text, the box emptied) makes the next read take the whole
// text again. So a validation does not read a list of 2001 lines anew.
class SheetTextCache final : public QObject {
public:
    // `box` must outlive the cache.
    explicit SheetTextCache(const QPlainTextEdit& box, QObject* parent = nullptr);

    // The box's whole text, exactly as sheetText(box) gives it now.
    const QString& text();

private:
    void takeChange(int position, int charsRemoved, int charsAdded);

    const QPlainTextEdit& box_;
    QString text_;
    bool stale_ = false;
};
