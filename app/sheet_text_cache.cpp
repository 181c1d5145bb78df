#include "app/sheet_text_cache.h"

#include "app/sheet_box_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

SheetTextCache::SheetTextCache(const QPlainTextEdit& box, QObject* parent)
    : QObject(parent), box_(box), text_(sheetText(box)) {
    connect(box.document(), &QTextDocument::contentsChange, this, &SheetTextCache::takeChange);
}

const QString& SheetTextCache::text() {
    if (stale_) {
        text_ = sheetText(box_);
        stale_ = false;
    }
    return text_;
}

void SheetTextCache::takeChange(int position, int charsRemoved, int charsAdded) {
    if (stale_) {
        return;
    }
    if (charsRemoved != 0 || position != text_.size()) {
        stale_ = true;
        return;
    }
    const QTextDocument& document = *box_.document();
    for (int added = position; added < position + charsAdded; ++added) {
        text_ += sheetCharacter(document.characterAt(added));
    }
    // Emptying the box or giving it a new text is reported in steps, one of them with a
    // character more than the document took (its last paragraph's end): the lengths then differ.
    if (text_.size() != document.characterCount() - 1) {
        stale_ = true;
    }
}
