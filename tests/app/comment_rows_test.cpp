// A comment of twenty characters, as wide as the design's face makes them, takes one row of
// REPERES at the scale the test runs at (QT_SCALE_FACTOR, as a desktop's 125 % or 150 %), so that
// the rows beside it stay level with their distances.
#include "app/french_user_interface.h"
#include "tests/app/main_window_rig.h"

#include <QTextBlock>
#include <QTextLayout>

class CommentRowsTest : public QObject, protected MainWindowRig {
    Q_OBJECT

private slots:
    void initTestCase() { setUpFrenchUserInterface(*qApp); }
    void init() { createWindow(); }
    void cleanup() { destroyWindow(); }

    void twentyCharactersTakeOneRow_data() {
        QTest::addColumn<QString>("comment");
        QTest::newRow("the widest capital") << QString(20, u'W');
        QTest::newRow("wide capitals") << QStringLiteral("MWMWMWMWMWMWMWMWMWMW");
        QTest::newRow("accented capitals") << QStringLiteral("ÉÀÈÙÇÔÊÂÎÛÉÀÈÙÇÔÊÂÎÛ");
        QTest::newRow("digits") << QString(20, u'0');
        QTest::newRow("a comment of words") << QStringLiteral("BORNE INCENDIE ROUGE");
    }

    void twentyCharactersTakeOneRow() {
        QFETCH(QString, comment);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        captureAndValidate(412, comment);
        captureAndValidate(500, QStringLiteral("POTEAU"));
        QPlainTextEdit* comments = memo("Memo2");
        const QTextBlock first = comments->document()->firstBlock();
        QTRY_VERIFY(first.layout() && first.layout()->lineCount() > 0);
        QCOMPARE(first.layout()->lineCount(), 1);
        // The second landmark's comment is level with its distance in MESUREES.
        QPlainTextEdit* distances = memo("Memo1");
        QCOMPARE(comments->cursorRect(QTextCursor(first.next())).top(),
                 distances->cursorRect(QTextCursor(distances->document()->firstBlock().next())).top());
    }
};

QTEST_MAIN(CommentRowsTest)
#include "comment_rows_test.moc"
