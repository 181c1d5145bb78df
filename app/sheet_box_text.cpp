#include "app/sheet_box_text.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {

void breakLines(QString& text) {
    for (QChar& character : text) {
        character = sheetCharacter(character);
    }
}

} // namespace

QString sheetText(const QPlainTextEdit& box) {
    QString text = box.document()->toRawText();
    breakLines(text);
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

QString sheetTextHead(const QPlainTextEdit& box, qsizetype lines) {
    QString head;
    qsizetype linesRead = 0;
    const QTextDocument& document = *box.document();
    for (QTextBlock paragraph = document.begin(); paragraph.isValid() && linesRead < lines;
         paragraph = paragraph.next()) {
        QString text = paragraph.text();
        linesRead += text.count(QChar::LineSeparator) + 1;
        breakLines(text);
        head += text;
        if (paragraph.next().isValid()) {
            head += u'\n';
        }
    }
    return head;
}

roadbook::ListEnd sheetListEnd(const QPlainTextEdit& box) {
    // An empty last paragraph follows a paragraph break, or is the whole of an empty box.
    const QString lastParagraph = box.document()->lastBlock().text();
    return lastParagraph.isEmpty() || sheetCharacter(lastParagraph.back()) == u'\n'
               ? roadbook::ListEnd::Closed
               : roadbook::ListEnd::Open;
}
