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
    const QTextDocument& document = *box.document();
    if (lines <= 0) {
        return {};
    }
    // The document's raw text, as it holds it, with U+2029 between paragraphs. Copying it whole
    // costs a small part of reading it paragraph by paragraph: it is taken when it is little
    // more than the head, a list of `lines` lines and the empty paragraph after its last break.
    // Every paragraph holds one line at least, so a longer document's head lies within its
    // first `lines` paragraphs, and only those are read.
    QString head;
    if (document.blockCount() <= lines + 1) {
        head = document.toRawText();
    } else {
        QTextBlock paragraph = document.begin();
        for (qsizetype read = 0; read < lines; ++read, paragraph = paragraph.next()) {
            head += paragraph.text();
            head += QChar::ParagraphSeparator;
        }
    }
    // The head ends with the paragraph in which the count of lines reaches `lines`.
    qsizetype linesRead = 0;
    for (qsizetype at = 0; at < head.size(); ++at) {
        const QChar character = head[at];
        head[at] = sheetCharacter(character);
        if (character == QChar::LineSeparator) {
            ++linesRead;
        } else if (character == QChar::ParagraphSeparator && ++linesRead >= lines) {
            head.truncate(at + 1);
            break;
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
