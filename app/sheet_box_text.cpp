#include "sheet_box_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

QString sheetText(const QPlainTextEdit& box) {
    QString text = box.document()->toRawText();
    for (QChar& character : text) {
        character = sheetCharacter(character);
    }
    return text;
}

QChar sheetCharacter(QChar documentCharacter) {
    // Between paragraphs the document holds U+2029; Shift+Enter puts U+2028 inside one. The box
    // shows both as the start of a new line, and so does the sheet.
    if (documentCharacter == QChar::ParagraphSeparator || documentCharacter == QChar::LineSeparator) {
        return u'\n';
    }
    return documentCharacter;
}
