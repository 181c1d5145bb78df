/*
 * Leads one text box through a chain of edits and checks after each that the cache still gives
 * what a full reading gives. The cache is built once and is told nothing afterwards: it has to
 * notice the changes by itself. Each edit works on the text left by the one before, so the order
 * of the list is part of the test.
 */
#include "app/sheet_box_text.h"
#include "app/sheet_text_cache.h"

#include <functional>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

// The kept text of a box is what sheetText() reads after every kind of change the box can take.
class SheetTextCacheTest : public QObject {
    Q_OBJECT

private slots:
    void followsEveryChange() {
        QPlainTextEdit box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Writes through a cursor of its own, as the program does when it adds a line, without a
        // key being pressed in the box.
        const auto appendAtEnd = [&box](const QString& text) {
            QTextCursor end(box.document());
            end.movePosition(QTextCursor::End);
            end.insertText(text);
        };
        // Moves the box's own cursor, since typed keys go in where that one stands.
        const auto typeAt = [&box](int position, const QString& text) {
            QTextCursor cursor(box.document());
            cursor.setPosition(position);
            box.setTextCursor(cursor);
            QTest::keyClicks(&box, text);
        };
        // Set before the cache is built, so the cache has to start from a text that is already
        // there.
        box.setPlainText(QStringLiteral("00100\n"));
        SheetTextCache cache(box);

        // The characterCount() used below includes the closing paragraph mark, so the last
        // position is one less. Undo and redo follow the paste at once, as setPlainText() later
        // clears the undo history.
        const QList<std::pair<const char*, std::function<void()>>> changes = {
            {"a validation's line", [&] { appendAtEnd(QStringLiteral("00412\n")); }},
            {"a second one", [&] { appendAtEnd(QStringLiteral("01375\n")); }},
            {"typed in the middle", [&] { typeAt(2, QStringLiteral("9")); }},
            {"typed at the end",
             [&] { typeAt(box.document()->characterCount() - 1, QStringLiteral("02000")); }},
            {"a line appended to a list without its final break",
             [&] { appendAtEnd(QStringLiteral("\n02480\n")); }},
            {"a no-break space at the end", [&] { appendAtEnd(QStringLiteral("\u00A0")); }},
            {"Shift+Enter", [&] { QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier); }},
            {"Backspace", [&] { QTest::keyClick(&box, Qt::Key_Backspace); }},
            {"a paste of CR LF lines", [&] { box.insertPlainText(QStringLiteral("A\r\nB\rC\r\n")); }},
            {"undo", [&] { box.undo(); }},
            {"redo", [&] { box.redo(); }},
            {"a whole new text", [&] { box.setPlainText(QStringLiteral("00432\n01443\n")); }},
            {"a line after the new text", [&] { appendAtEnd(QStringLiteral("02100\n")); }},
            {"emptied", [&] { box.clear(); }},
            {"a line into the empty box", [&] { appendAtEnd(QStringLiteral("00000\n")); }},
            {"all selected and typed over",
             [&] {
                 // Removes the whole text and puts in one character, so nothing kept from before
                 // may survive.
                 box.selectAll();
                 QTest::keyClicks(&box, QStringLiteral("X"));
             }},
            {"an empty new text", [&] { box.setPlainText(QString()); }},
            {"emptied when empty", [&] { box.clear(); }},
            {"a new text into the empty box", [&] { box.setPlainText(QStringLiteral("00412\n01375\n")); }},
            {"a line without a break into it", [&] { appendAtEnd(QStringLiteral("12a45")); }},
        };
        for (const auto& [name, change] : changes) {
            change();
            // Stops at the first difference, as the later edits build on this text, and names the
            // edit that caused it.
            QVERIFY2(cache.text() == sheetText(box),
                     qPrintable(QStringLiteral("after %1: kept \"%2\", the box \"%3\"")
                                    .arg(QString::fromLatin1(name), cache.text(), sheetText(box))));
        }
    }
};

QTEST_MAIN(SheetTextCacheTest)
#include "sheet_text_cache_test.moc"
