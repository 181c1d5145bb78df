// The main window's design: the controls' places and faces, the icon, the tab cycle and the keys on it,
// the focus a closing control leaves, scrolling in a small window, the hints and the comment's
// limit.
#include "app/design_faces.h"
#include "app/french_user_interface.h"
#include "tests/app/main_window_rig.h"

#include <algorithm>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

class MainWindowDesignTest : public QObject, protected MainWindowRig {
    Q_OBJECT

private slots:
    void initTestCase() { setUpFrenchUserInterface(*qApp); }
    void init() { createWindow(); }
    void cleanup() { destroyWindow(); }

    // The icon compiled into the program is the package's 32 px picture, pixel for pixel.
    void windowIconIsThePackagesPicture() {
        const QImage shown =
            window_->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage packaged =
            QImage(QStringLiteral(FAIREZR_ICON_PNG)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), QSize(32, 32));
        QCOMPARE(packaged.size(), QSize(32, 32));
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb expected = packaged.pixel(x, y);
                // A transparent pixel has no colour to compare.
                QCOMPARE(shown.pixel(x, y),
                         qAlpha(expected) == 0 ? shown.pixel(x, y) & 0x00FFFFFF : expected);
            }
        }
    }

    void designPlacesTheControls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Button1") << "Button1" << QRect(8, 56, 393, 49);
        QTest::newRow("commentaire") << "commentaire" << QRect(8, 192, 393, 37);
        QTest::newRow("VALIDER") << "VALIDER" << QRect(8, 240, 161, 57);
        QTest::newRow("Memo1") << "Memo1" << QRect(408, 56, 89, 481);
        QTest::newRow("Memo2") << "Memo2" << QRect(504, 56, 313, 481);
        QTest::newRow("Memo3") << "Memo3" << QRect(824, 56, 89, 481);
        QTest::newRow("ed_longueur_zr") << "ed_longueur_zr" << QRect(312, 312, 89, 32);
        QTest::newRow("corriger") << "corriger" << QRect(64, 352, 281, 33);
        QTest::newRow("enregistrerfichier") << "enregistrerfichier" << QRect(64, 392, 281, 33);
        QTest::newRow("CheckBox1") << "CheckBox1" << QRect(160, 440, 209, 25);
        QTest::newRow("Panel1") << "Panel1" << QRect(80, 440, 25, 25);
        QTest::newRow("apropos") << "apropos" << QRect(16, 504, 89, 25);
    }

    void designPlacesTheControls() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QWidget* widget = window_->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), geometry);
    }

    // Each control is drawn in the face the design gives it, at its size and weight; on a
    // system without Windows's faces, in their stand-ins.
    void designGivesTheFaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        const QString sansSerif = QStringLiteral("MS Sans Serif");
        QTest::newRow("lab_kms") << "lab_kms" << sansSerif << 24 << true;
        QTest::newRow("VALIDER") << "VALIDER" << sansSerif << 24 << true;
        QTest::newRow("commentaire") << "commentaire" << sansSerif << 18 << false;
        QTest::newRow("Label1") << "Label1" << sansSerif << 14 << true;
        QTest::newRow("ed_longueur_zr") << "ed_longueur_zr" << sansSerif << 14 << false;
        QTest::newRow("Memo1") << "Memo1" << sansSerif << 12 << false;
        QTest::newRow("port_connect") << "port_connect" << sansSerif << 12 << false;
        QTest::newRow("apropos") << "apropos" << sansSerif << 8 << true;
        QTest::newRow("CheckBox1") << "CheckBox1" << QStringLiteral("Arial Narrow") << 12 << true;
    }

    void designGivesTheFaces() {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        const QFontInfo drawn(window_->findChild<QWidget*>(name)->font());
        QCOMPARE(drawn.family(), installedFamily(family));
        QCOMPARE(drawn.pointSize(), pointSize);
        QCOMPARE(drawn.bold(), bold);
    }

    // No control asks for a face the system lacks, which Qt would search the whole font list
    // for at each size before it took the stand-in.
    void everyControlAsksForAnInstalledFace() {
        const QStringList installed = QFontDatabase::families();
        for (const QWidget* widget : control<QWidget>("design")->findChildren<QWidget*>()) {
            QVERIFY2(installed.contains(widget->font().family()), qPrintable(widget->objectName()));
        }
    }

    // Tab and Shift+Tab walk the whole cycle, as the operator presses them, and stop at no
    // control that is closed or has nothing to show.
    void tabCycleFollowsTheDesign_data() {
        QTest::addColumn<bool>("allEnabled");
        QTest::addColumn<QStringList>("cycle");
        const QStringList designed{"apropos",
                                   "Memo1",
                                   "Memo2",
                                   "Button1",
                                   "commentaire",
                                   "VALIDER",
                                   "enregistrerfichier",
                                   "Memo3",
                                   "ed_longueur_zr",
                                   "corriger",
                                   "CheckBox1"};
        QTest::newRow("every control enabled, as designed") << true << designed;
        QTest::newRow("first state, five controls closed")
            << false << QStringList{"apropos", "Memo1", "Memo2", "Button1", "Memo3", "CheckBox1"};
    }

    void tabCycleFollowsTheDesign() {
        QFETCH(bool, allEnabled);
        QFETCH(QStringList, cycle);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        if (allEnabled) {
            for (QWidget* widget : window_->findChildren<QWidget*>()) {
                widget->setEnabled(true);
            }
        }
        const auto focused = [] {
            const QWidget* widget = QApplication::focusWidget();
            return widget ? widget->objectName() : QStringLiteral("(none)");
        };
        QCOMPARE(focused(), QStringLiteral("apropos"));
        QStringList forward;
        QStringList backward;
        for (qsizetype i = 0; i < cycle.size(); ++i) {
            QTest::keyClick(window_->windowHandle(), Qt::Key_Tab);
            forward << focused();
        }
        for (qsizetype i = 0; i < cycle.size(); ++i) {
            QTest::keyClick(window_->windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
            backward << focused();
        }
        QCOMPARE(forward, cycle.mid(1) + cycle.mid(0, 1));
        QCOMPARE(backward, QStringList(cycle.rbegin(), cycle.rend()));
    }

    // Enter on a focused push button clicks it, as Space does; on any other control it clicks
    // nothing, since no button is the window's default.
    void enterClicksTheFocusedPushButtonOnly_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("clicked");
        const QString none = QStringLiteral("(none)");
        for (const char* pushButton : {"apropos", "Button1", "VALIDER", "corriger", "enregistrerfichier"}) {
            QTest::addRow("Enter on %s", pushButton) << pushButton << int(Qt::Key_Return) << pushButton;
            QTest::addRow("keypad Enter on %s", pushButton) << pushButton << int(Qt::Key_Enter) << pushButton;
        }
        QTest::newRow("Space on VALIDER") << "VALIDER" << int(Qt::Key_Space) << "VALIDER";
        QTest::newRow("Enter in commentaire") << "commentaire" << int(Qt::Key_Return) << none;
        QTest::newRow("Enter in ed_longueur_zr") << "ed_longueur_zr" << int(Qt::Key_Return) << none;
        QTest::newRow("Enter on CheckBox1") << "CheckBox1" << int(Qt::Key_Return) << none;
        QTest::newRow("Enter in Memo2") << "Memo2" << int(Qt::Key_Return) << none;
    }

    void enterClicksTheFocusedPushButtonOnly() {
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(QString, clicked);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        for (QWidget* widget : window_->findChildren<QWidget*>()) {
            widget->setEnabled(true);
        }
        QStringList clicks;
        for (QPushButton* pushButton : window_->findChildren<QPushButton*>()) {
            connect(pushButton, &QAbstractButton::clicked, this,
                    [&clicks, pushButton] { clicks << pushButton->objectName(); });
        }
        window_->findChild<QWidget*>(focused)->setFocus();
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QTest::keyClick(window_->windowHandle(), Qt::Key(key));
        QCOMPARE(clicks, clicked == QLatin1String("(none)") ? QStringList() : QStringList{clicked});
    }

    // A control that a handler disables hands the focus to no other control. Qt would move it on
    // to the next tab stop, where a key meant for the disabled control types into Memo3 or,
    // once a correction has opened the export, opens the save dialog.
    void disabledControlLeavesNoFocus() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QWindow* window = window_->windowHandle();
        sendFrame(412);
        click("Button1");
        QTest::keyClicks(edit("commentaire"), QStringLiteral("POTEAU"));
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button("VALIDER"));
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("POTEAU\n"));
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(window, Qt::Key_X);
        QCOMPARE(memo("Memo3")->toPlainText(), QString());
        // Tab then starts the cycle again from its first control.
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button("apropos"));

        edit("ed_longueur_zr")->setText(QStringLiteral("400"));
        click("corriger");
        QVERIFY(button("enregistrerfichier")->isEnabled());
        sendFrame(500);
        click("Button1");
        click("VALIDER");
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(dialogs_->shown, QList<FakeDialogs::Shown>{});
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00412\n00500\n"));
    }

    void smallWindowScrollsOverTheControls() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        auto* scrolling = control<QScrollArea>("scrolling");
        QTRY_COMPARE(window_->frameGeometry().size(), QSize(978, 581));
        QVERIFY(!scrolling->horizontalScrollBar()->isVisible());
        QVERIFY(!scrolling->verticalScrollBar()->isVisible());
        window_->resize(500, 300);
        QTRY_VERIFY(scrolling->horizontalScrollBar()->isVisible());
        QVERIFY(scrolling->verticalScrollBar()->isVisible());
        // The controls keep their places and sizes.
        QCOMPARE(memo("Memo3")->geometry(), QRect(824, 56, 89, 481));
    }

    void onlyThreeControlsShowAHint() {
        const QString shown[] = {QStringLiteral("Button1"), QStringLiteral("commentaire"),
                                 QStringLiteral("enregistrerfichier")};
        for (QWidget* widget : window_->findChildren<QWidget*>()) {
            const bool hinted =
                std::find(std::begin(shown), std::end(shown), widget->objectName()) != std::end(shown);
            QCOMPARE(!widget->toolTip().isEmpty(), hinted);
            if (hinted) {
                QCOMPARE(widget->toolTipDuration(), 2500);
            }
        }
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    }

    void commentTakesAtMostTwentyCharacters() {
        click("Button1");
        QTest::keyClicks(edit("commentaire"), QStringLiteral("BORNE INCENDIE ROUGE X"));
        QCOMPARE(edit("commentaire")->text(), QStringLiteral("BORNE INCENDIE ROUGE"));
    }
};

QTEST_MAIN(MainWindowDesignTest)
#include "main_window_design_test.moc"
