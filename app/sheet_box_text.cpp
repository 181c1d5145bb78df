#include "sheet_box_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

QString sheetText(const QPlainTextEdit& box) {
    QString text = box.document()->toRawText();
    // Between paragraphs the document holds U+2029; Shift+Enter puts U+2028 inside one. The box
    // shows both as the start of a new line, and so does the sheet.
    for (QChar& character : text) {
        if (character == QChar::ParagraphSeparator || character == QChar::LineSeparator) {
            character = u'\n';
        }
    }
    return text;
}
