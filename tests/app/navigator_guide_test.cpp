// The navigator's guide: where the program looks for it, how F1 opens it in the system's
// browser, and the box when it is missing or cannot be opened. The browser is stood in for by
// a handler of file URLs, which QDesktopServices calls in its place.
#include "app/navigator_guide.h"
#include "tests/app/main_window_rig.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Records the URLs that QDesktopServices hands to the system's browser.
class BrowserStandIn final : public QObject {
    Q_OBJECT

public:
    // The handler is registered for the whole process and found by slot name, so the string must
    // match the slot open below. The destructor removes it, so a test that fails halfway does not
    // leave it to the tests that follow.
    BrowserStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~BrowserStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    BrowserStandIn(const BrowserStandIn&) = delete;
    BrowserStandIn& operator=(const BrowserStandIn&) = delete;

    // In the order of the calls. Comparing the whole list also catches a guide opened twice.
    QList<QUrl> opened;

public slots:
    // Must stay a slot taking one QUrl, since QDesktopServices invokes it through the meta-object.
    void open(const QUrl& url) { opened << url; }
};

// window_ and dialogs_ come from MainWindowRig. QObject has to stay the first base, as moc
// requires.
class NavigatorGuideTest final : public QObject, private MainWindowRig {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, so the six rows of the F1 test each get
    // their own window.
    void init() { createWindow(); }
    void cleanup() { destroyWindow(); }

    // On Windows the guide sits beside the program. Elsewhere it is under share/doc/fairezr in the
    // parent of the program's folder: /usr/local/bin gives /usr/local/share/doc/fairezr.
    void guideIsWhereThePackagesInstallIt_data() {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("guide");
#ifdef Q_OS_WIN
        QTest::newRow("installed") << "C:/Program Files/FAIREZR"
                                   << "C:/Program Files/FAIREZR/guide-du-navigateur.html";
        QTest::newRow("unpacked from the archive") << "E:/fairezr-1.0.0-windows-x64"
                                                   << "E:/fairezr-1.0.0-windows-x64/guide-du-navigateur.html";
#else
        QTest::newRow("installed") << "/usr/bin"
                                   << "/usr/share/doc/fairezr/guide-du-navigateur.html";
        QTest::newRow("installed below /usr/local")
            << "/usr/local/bin"
            << "/usr/local/share/doc/fairezr/guide-du-navigateur.html";
        QTest::newRow("in the build tree")
            << "/home/marie/fairezr/build/bin"
            << "/home/marie/fairezr/build/share/doc/fairezr/guide-du-navigateur.html";
#endif
    }
    void guideIsWhereThePackagesInstallIt() {
        QFETCH(QString, programFolder);
        QFETCH(QString, guide);
        QCOMPARE(navigatorGuideFile(programFolder), guide);
    }

    void aGuideThatIsThereOpensInTheBrowser() {
        QTemporaryDir folder;
        const QString guide = folder.filePath(QStringLiteral("guide-du-navigateur.html"));
        writeFile(guide);
        BrowserStandIn browser;
        openNavigatorGuide(guide, QStringLiteral("fairezr"), *dialogs_);
        QCOMPARE(browser.opened, QList<QUrl>{QUrl::fromLocalFile(guide)});
        QCOMPARE(dialogs_->shown, QList<FakeDialogs::Shown>{});
    }

    // The temporary folder exists but nothing is written in it, so only the file is missing.
    void aMissingGuideIsToldWithWhereItShouldBe() {
        QTemporaryDir folder;
        const QString guide = folder.filePath(QStringLiteral("guide-du-navigateur.html"));
        BrowserStandIn browser;
        openNavigatorGuide(guide, QStringLiteral("fairezr"), *dialogs_);
        // An empty list shows that the missing file was not even handed to the browser.
        QCOMPARE(browser.opened, QList<QUrl>{});
        // The path is shown with the system's separators, so on Windows its slashes become
        // backslashes.
        const QString expected =
            QStringLiteral("Le guide du navigateur est introuvable : le fichier %1 n'existe "
                           "pas. Réinstallez FAIREZR pour le retrouver.")
                .arg(QDir::toNativeSeparators(guide));
        const FakeDialogs::Shown box{QStringLiteral("error"), QStringLiteral("fairezr"), expected};
        QCOMPARE(dialogs_->shown, QList<FakeDialogs::Shown>{box});
    }

    // A browser that does not start: QDesktopServices reports the failure of a handler it
    // cannot call as that of a browser.
    void aGuideNoBrowserOpensIsTold() {
        QTemporaryDir folder;
        const QString guide = folder.filePath(QStringLiteral("guide-du-navigateur.html"));
        // The file has to exist, or the box would be the one for a missing guide.
        writeFile(guide);
        // A plain QObject has no slot named open, so the call fails where BrowserStandIn would
        // have succeeded.
        QObject noBrowser;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &noBrowser, "open");
        openNavigatorGuide(guide, QStringLiteral("fairezr"), *dialogs_);
        // Removed before the comparison, because a failing QCOMPARE returns at once and would skip
        // it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        const QString expected =
            QStringLiteral("Le guide du navigateur n'a pas pu être ouvert : aucun navigateur "
                           "ne s'est lancé. Ouvrez vous-même le fichier %1.")
                .arg(QDir::toNativeSeparators(guide));
        const FakeDialogs::Shown box{QStringLiteral("error"), QStringLiteral("fairezr"), expected};
        QCOMPARE(dialogs_->shown, QList<FakeDialogs::Shown>{box});
    }

    // F1 anywhere in the window opens the guide of this program's folder, or says it is missing.
    void f1OpensTheGuideFromAnyControl_data() {
        QTest::addColumn<QString>("focused");
        // These are object names, which findChild looks up in the window.
        for (const char* name : {"apropos", "Memo1", "Memo2", "commentaire", "ed_longueur_zr", "CheckBox1"}) {
            QTest::newRow(name) << name;
        }
    }
    void f1OpensTheGuideFromAnyControl() {
        QFETCH(QString, focused);
        window_->show();
        // Keyboard focus takes effect only in an active window, so the key has to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        auto* control = window_->findChild<QWidget*>(focused);
        // A disabled widget refuses the focus, whatever state the window starts it in.
        control->setEnabled(true);
        control->setFocus();
        // In place before the key is pressed, so that no real browser starts when the guide is
        // there.
        BrowserStandIn browser;
        // Sent to the native window rather than to the control, so Qt routes it to whichever
        // widget has the focus.
        QTest::keyClick(window_->windowHandle(), Qt::Key_F1);
        const QString guide = navigatorGuideFile(QCoreApplication::applicationDirPath());
        // The folder is that of the running test program, and either outcome is accepted,
        // depending on whether a guide lies at the matching place.
        if (QFile::exists(guide)) {
            QCOMPARE(browser.opened, QList<QUrl>{QUrl::fromLocalFile(guide)});
            QCOMPARE(dialogs_->shown, QList<FakeDialogs::Shown>{});
        } else {
            QCOMPARE(browser.opened, QList<QUrl>{});
            // Checked first because front() needs a non-empty list; a failure here returns before
            // it.
            QCOMPARE(dialogs_->shown.size(), 1);
            QVERIFY(dialogs_->shown.front().text.contains(QDir::toNativeSeparators(guide)));
        }
    }

private:
    // The file is closed when QFile goes out of scope, so its content is on disk before the guide
    // is opened.
    static void writeFile(const QString& name) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("<html></html>") > 0);
    }
};

QTEST_MAIN(NavigatorGuideTest)
#include "navigator_guide_test.moc"
