/*
 * Compares three ways of reading a plain text box: its whole text, the start of it that covers a
 * number of lines, and whether its last line is finished. Each is checked against written-out
 * values, and the two partial readings also against the whole text, so that they can't drift away
 * from it.
 */
#include "app/sheet_box_text.h"

#include <QPlainTextEdit>
#include <QTest>

// QTest keeps the columns of a table as meta types, so the enum has to be declared as one before
// it is used in a table.
Q_DECLARE_METATYPE(roadbook::ListEnd)

// The sheet's boxes read as the road book reads them, and their end asked of the document
// agrees with the end of that text.
class SheetBoxTextTest : public QObject {
    Q_OBJECT

private slots:
    void readsEveryCharacterAndTheEnd_data() {
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<roadbook::ListEnd>("end");
        using roadbook::ListEnd;
        // With no text there is no unfinished line, so an empty box counts as Closed.
        QTest::newRow("empty box") << QString() << QString() << ListEnd::Closed;
        QTest::newRow("after a line break")
            << QStringLiteral("00412\n") << QStringLiteral("00412\n") << ListEnd::Closed;
        QTest::newRow("last line without a break")
            << QStringLiteral("00412\n01375") << QStringLiteral("00412\n01375") << ListEnd::Open;
        QTest::newRow("empty last line")
            << QStringLiteral("POTEAU\n\n") << QStringLiteral("POTEAU\n\n") << ListEnd::Closed;
        // QPlainTextEdit::toPlainText() turns a no-break space into an ordinary one, so the text
        // can't simply be taken from there.
        QTest::newRow("no-break space kept")
            << QStringLiteral("BORNE\u00A0: 12") << QStringLiteral("BORNE\u00A0: 12") << ListEnd::Open;
        QTest::newRow("CR LF is one break")
            << QStringLiteral("00412\r\n01375\r\n") << QStringLiteral("00412\n01375\n") << ListEnd::Closed;
        // U+2028 breaks the line without starting a new paragraph: the document has one paragraph,
        // yet its list is Closed.
        QTest::newRow("line separator ends a line")
            << QStringLiteral("PONT\u2028") << QStringLiteral("PONT\n") << ListEnd::Closed;
        QTest::newRow("line separator inside a line")
            << QStringLiteral("PONT\u2028CROIX") << QStringLiteral("PONT\nCROIX") << ListEnd::Open;
    }

    void readsEveryCharacterAndTheEnd() {
        QFETCH(QString, inserted);
        QFETCH(QString, text);
        QFETCH(roadbook::ListEnd, end);
        QPlainTextEdit box;
        box.insertPlainText(inserted);
        QCOMPARE(sheetText(box), text);
        QCOMPARE(sheetListEnd(box), end);
        // Repeats the check without the table: the end asked of the document must match the end
        // worked out from the text.
        QCOMPARE(sheetListEnd(box), roadbook::listEnd(sheetText(box)));
    }

    // The head is the text's start, ends at a line break, and reads its first lines alike.
    void headIsTheStartOfTheText() {
        // Six lines in five paragraphs, since PONT and CROIX share one.
        const QString inserted = QStringLiteral("00100\n\nPONT\u2028CROIX\n00400\u00A0\n00500");
        QPlainTextEdit box;
        box.insertPlainText(inserted);
        const QString whole = sheetText(box);
        // Goes one past the six lines, so that asking for more than there is gets tested too.
        for (qsizetype lines = 0; lines <= 7; ++lines) {
            const QString head = sheetTextHead(box, lines);
            QVERIFY2(whole.startsWith(head), qPrintable(QString::number(lines)));
            QVERIFY(head.isEmpty() || head == whole || head.endsWith(u'\n'));
            // The head may hold more lines than asked for, as it doesn't cut a paragraph: three
            // lines asked for give four, CROIX coming along with PONT.
            QVERIFY(roadbook::lineCount(head) >= std::min(lines, roadbook::lineCount(whole)));
            for (qsizetype line = 0; line < lines; ++line) {
                QCOMPARE(roadbook::lineAt(head, line), roadbook::lineAt(whole, line));
            }
        }
        QCOMPARE(sheetTextHead(box, 0), QString());
        QCOMPARE(sheetTextHead(box, 2), QStringLiteral("00100\n\n"));
        QCOMPARE(sheetTextHead(box, 3), QStringLiteral("00100\n\nPONT\nCROIX\n"));
        QCOMPARE(sheetTextHead(box, 100), whole);
    }

    // Shift+Enter starts a new row inside the paragraph: the sheet takes it as a line break.
    void shiftEnterTypedEndsTheLine() {
        QPlainTextEdit box;
        QTest::keyClicks(&box, QStringLiteral("PONT"));
        // Shift+Enter puts in a U+2028 where Enter alone would start a new paragraph.
        QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(sheetText(box), QStringLiteral("PONT\n"));
        QCOMPARE(sheetListEnd(box), roadbook::ListEnd::Closed);
    }
};

QTEST_MAIN(SheetBoxTextTest)
#include "sheet_box_text_test.moc"
