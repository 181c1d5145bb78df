/*
 * Opens the program's modal boxes for real, answers them and checks what each showed and returned.
 * A dialog call blocks until its box is closed, so a test first arms a timer and then makes the
 * call; the timer's slot runs in the box's event loop, finds the active modal widget, notes what
 * it shows and presses a key or a button. The notes are kept in members or locals and compared
 * once the call has returned. Most expected texts are French, so the interface is set up once
 * before the first test.
 */
#include "app/french_user_interface.h"
#include "app/qt_dialogs.h"

#include <functional>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

// The real boxes, answered as the operator would: a key or a click on the box that opens.
class QtDialogsTest : public QObject {
    Q_OBJECT

private:
    QtDialogs dialogs_;
    // Set when a message box has been caught, before its answer runs. The fields below keep the
    // values of the last box caught, so they mean something only once this flag has been checked.
    bool answered_ = false;
    bool safetyTimerFired_ = false;
    QString caption_;
    QString text_;
    QMessageBox::Icon icon_ = QMessageBox::NoIcon;
    QStringList buttons_;
    bool shownAsPlainText_ = false;

    // Rich text would draw "<b>x</b>" as a bold x: only plain text is as wide as every character.
    static bool showsItsTextAsPlainText(QMessageBox* box) {
        // The box has other labels too, its icon for one, so the label is found by its text.
        // "<b>x</b>" has eight characters; drawn as rich text the label is one bold x wide, less
        // than the eight together, and the answer is false.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == box->text()) {
                // The width is that of the whole text on one line. A label that wrapped would ask
                // for less and be taken for rich text, so the texts checked this way are short.
                return label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(box->text());
            }
        }
        // No label with the box's text counts as a failure, not as a pass.
        return false;
    }

    // Runs `answer` on the next box that opens; a box left open 10 s is closed with Escape and
    // the test fails, since that answer could hide a fault.
    void answerNextBox(std::function<void(QMessageBox*)> answer) {
        // One test object serves every row, so what the previous box left in the flags has to go
        // first.
        answered_ = false;
        safetyTimerFired_ = false;
        // The timers live on the heap because they must outlast this function: it returns before
        // the box is opened. For the same reason `answer` is copied into the slot, and whatever it
        // holds by reference must live until the dialog call returns.
        auto* poll = new QTimer(this);
        auto* safety = new QTimer(this);
        safety->setSingleShot(true);
        connect(poll, &QTimer::timeout, this, [this, poll, safety, answer] {
            // Any other modal widget gives null here and the poll goes on. The file-save test
            // relies on this: it arms the poll while the file dialog is open, and the slot waits
            // for the question that comes over it.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                return;
            }
            // The slot is running on this very timer, so it can't be deleted on the spot. The
            // safety timer goes with it, or it would fire 10 s later and close a box of another
            // test.
            poll->deleteLater();
            safety->deleteLater();
            // Read before the answer is given, since the answer closes the box and it may no
            // longer exist when the dialog call returns.
            caption_ = box->windowTitle();
            text_ = box->text();
            icon_ = box->icon();
            shownAsPlainText_ = showsItsTextAsPlainText(box);
            buttons_.clear();
            for (QAbstractButton* button : box->buttons()) {
                buttons_ << button->text();
            }
            answered_ = true;
            answer(box);
        });
        connect(safety, &QTimer::timeout, this, [this, poll] {
            safetyTimerFired_ = true;
            // Without this the poll would live on and give this answer to the next message box, in
            // another test.
            poll->stop();
            if (QWidget* box = QApplication::activeModalWidget()) {
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        poll->start(10);
        safety->start(10000);
    }

    // The text must match with its mnemonic mark, "&Oui" and not "Oui". A missing button ends the
    // whole run through qFatal, so callers use the result without a null check.
    static QPushButton* buttonNamed(QMessageBox* box, const QString& text) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text) {
                return qobject_cast<QPushButton*>(button);
            }
        }
        qFatal("no button %s", qPrintable(text));
    }

    // Answers a question box as a row of the tables says: "Enter", "Escape", "close" (the box's
    // own close button), or a click on the button of that name.
    static void answerAsTold(QMessageBox* box, const QString& how) {
        if (how == QLatin1String("Enter")) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (how == QLatin1String("Escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            box->close();
        } else {
            // The tables name the button without its mark: "Oui" becomes "&Oui". Any word that
            // isn't one of the three above ends up here, so a misspelt row stops the run in
            // buttonNamed.
            QTest::mouseClick(buttonNamed(box, u'&' + how), Qt::LeftButton);
        }
    }

    // To be called after the dialog call has returned and before the noted values are compared. A
    // failed check leaves this function only: the test is marked as failed, but its caller goes on
    // to its own comparisons.
    void checkAnswered() {
        QVERIFY2(!safetyTimerFired_, "the box had to be closed by the safety timer");
        QVERIFY(answered_);
    }

private slots:
    // QTest runs this slot once, ahead of all the tests, so every box opens with the French texts
    // in place.
    void initTestCase() { setUpFrenchUserInterface(*qApp); }

    // Qt's own texts, as its dialogs ask for them, come out in French whatever the system's language.
    void qtTextsAreFrench_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("french");
        QTest::newRow("file dialog title") << "QFileDialog"
                                           << "Save As"
                                           << "Enregistrer sous";
        QTest::newRow("file name field") << "QFileDialog"
                                         << "File &name:"
                                         << "&Nom de fichier :";
        QTest::newRow("cancel button") << "QPlatformTheme"
                                       << "Cancel"
                                       << "Annuler";
        QTest::newRow("folder type, missing from Qt's catalogue") << "QAbstractFileIconProvider"
                                                                  << "Folder"
                                                                  << "Dossier";
        QTest::newRow("drive type, missing from Qt's catalogue") << "QAbstractFileIconProvider"
                                                                 << "Drive"
                                                                 << "Lecteur";
    }

    void qtTextsAreFrench() {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, french);
        // translate() hands back the source text when it finds no translation, so a missing entry
        // shows up as "Folder" against "Dossier".
        QCOMPARE(QCoreApplication::translate(context.toUtf8(), source.toUtf8()), french);
    }

    void closeQuestion_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        // Enter presses the default button, which is Oui here; the ways of closing the box without
        // choosing a button must all count as Non.
        QTest::newRow("Enter answers Oui") << "Enter" << true;
        QTest::newRow("click on Oui") << "Oui" << true;
        QTest::newRow("Escape answers Non") << "Escape" << false;
        QTest::newRow("click on Non") << "Non" << false;
        QTest::newRow("the box's own close button") << "close" << false;
    }

    void closeQuestion() {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        // Armed before confirmQuit(), which doesn't return until the box is answered; the other
        // way round, only a person could close it.
        answerNextBox([how](QMessageBox* box) { answerAsTold(box, how); });
        QCOMPARE(dialogs_.confirmQuit(), closes);
        checkAnswered();
        QCOMPARE(caption_, QStringLiteral("Avertissement"));
        QCOMPARE(text_, QStringLiteral("Etes-vous sûr de vouloir quitter l'application ?"));
        QCOMPARE(icon_, QMessageBox::Warning);
        // The inner parentheses are needed: the preprocessor would take the comma between the
        // braces as one between macro arguments.
        QCOMPARE(buttons_, (QStringList{QStringLiteral("&Oui"), QStringLiteral("&Non")}));
    }

    // Only a button answers: "&Non" gives the zone up for good, which no stray key may do.
    void offerOfAZoneLeftBehind_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("resumes");
        QTest::newRow("Enter answers Oui") << "Enter" << true;
        QTest::newRow("click on Oui") << "Oui" << true;
        QTest::newRow("click on Non") << "Non" << false;
        QTest::newRow("Escape does not answer, then Non") << "Escape" << false;
        QTest::newRow("the box's own close button does not answer, then Non") << "close" << false;
        // done(0) closes the box with no button clicked. That must count as true, since false
        // would give the zone up without anyone having said so.
        QTest::newRow("a box ended without an answer keeps the zone") << "end" << true;
    }

    void offerOfAZoneLeftBehind() {
        QFETCH(QString, how);
        QFETCH(bool, resumes);
        // Stays true for the rows that leave the slot early, "Enter" and "end", where there is
        // nothing to measure.
        bool stayedOpen = true;
        bool ouiFirst = false;
        QWidget* over = nullptr;
        answerNextBox([how, &stayedOpen, &ouiFirst, &over](QMessageBox* box) {
            over = box->parentWidget();
            // The buttons' places are compared, not their order in buttons(), because it is the
            // places that the operator sees. They are settled by now, as the poll waits for a
            // visible box.
            ouiFirst =
                buttonNamed(box, QStringLiteral("&Oui"))->x() < buttonNamed(box, QStringLiteral("&Non"))->x();
            // Enter has answered the box, so the row must stop here and not go on to the click
            // below.
            if (how == QLatin1String("Enter")) {
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            if (how == QLatin1String("end")) {
                box->done(0);
                return;
            }
            if (how == QLatin1String("Escape")) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (how == QLatin1String("close")) {
                box->close();
            }
            // Measured between the key or close() and the click: Escape and close must have left
            // the box open. Those two rows then need a real answer to end the call, and the click
            // on Non gives it, hence their false.
            stayedOpen = box->isVisible();
            QTest::mouseClick(buttonNamed(box, how == QLatin1String("Oui") ? QStringLiteral("&Oui")
                                                                           : QStringLiteral("&Non")),
                              Qt::LeftButton);
        });
        const QString text = QStringLiteral(
            "La zone précédente n'a pas été enregistrée (3 repères mesurés). Voulez-vous la reprendre ?");
        QWidget window;
        window.show();
        QCOMPARE(dialogs_.offerZoneBack(window, QStringLiteral("Fairezr"), text), resumes);
        checkAnswered();
        QCOMPARE(over, &window);
        QVERIFY(stayedOpen);
        QCOMPARE(caption_, QStringLiteral("Fairezr"));
        QCOMPARE(text_, text);
        QCOMPARE(icon_, QMessageBox::Question);
        // Sorted because the order in this list isn't what counts here; ouiFirst checks where the
        // buttons stand.
        buttons_.sort();
        QCOMPARE(buttons_, (QStringList{QStringLiteral("&Non"), QStringLiteral("&Oui")}));
        QVERIFY2(ouiFirst, "Oui stands before Non, as in the close question");
    }

    // Every box belongs to the main window once it is given, so that a window manager or a
    // compositor opens it over the window, not wherever it likes.
    void boxesBelongToTheWindow_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("about box") << "message";
        QTest::newRow("error box") << "error";
        QTest::newRow("close question") << "question";
        QTest::newRow("warning question") << "warning";
#ifndef Q_OS_WIN
        // Windows' own dialog is no Qt window: its owner is given to it as a window handle.
        QTest::newRow("file-save dialog") << "save";
#endif
    }

    // Has a poll of its own instead of answerNextBox, which passes over anything but a message
    // box: the file-save dialog must be caught here too.
    void boxesBelongToTheWindow() {
        QFETCH(QString, box);
        QWidget window;
        window.show();
        // Makes sure that the window is on screen with its window handle before a box asks for it;
        // that handle is what the transient parent is compared with.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // An object of its own and not dialogs_, since the window given to it dies at the end of
        // this row while dialogs_ serves the tests that follow.
        QtDialogs dialogs;
        dialogs.ownBoxesBy(window);
        QWidget* owner = nullptr;
        QWindow* transientParent = nullptr;
        bool seen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* open = QApplication::activeModalWidget();
            // The poll keeps running until the function ends, so `seen` keeps later ticks from
            // overwriting what was noted on the first box.
            if (!open || !open->isVisible() || seen) {
                return;
            }
            seen = true;
            owner = open->parentWidget();
            // The parent widget is Qt's own link between the two; the transient parent is what the
            // window system is told. Both are checked, and a box without a window handle yields
            // null and fails.
            transientParent = open->windowHandle() ? open->windowHandle()->transientParent() : nullptr;
            // Escape ends all the kinds: it closes the message and error boxes, answers Non to the
            // questions and cancels the file dialog, which is why the branches below expect false
            // or nullopt.
            QTest::keyClick(open, Qt::Key_Escape);
        });
        poll.start(10);
        if (box == QLatin1String("message")) {
            dialogs.showMessage(QStringLiteral("fairezr"), QStringLiteral("Logiciel de mesure de ROAD BOOK"));
        } else if (box == QLatin1String("error")) {
            dialogs.showError(QStringLiteral("fairezr"), QStringLiteral("Erreur d'écriture dans le flux."));
        } else if (box == QLatin1String("question")) {
            QVERIFY(!dialogs.confirmQuit());
        } else if (box == QLatin1String("warning")) {
            QVERIFY(!dialogs.confirmWarning(QStringLiteral("fairezr"),
                                            QStringLiteral("Enregistrer quand même ?")));
        } else {
            // The folder and the last name are left empty, as on a first save. A cancelled dialog
            // must give nullopt, not an empty name.
            QCOMPARE(dialogs.chooseSaveFileName({QStringLiteral("txt"),
                                                 QStringLiteral("Fichier REPERES ZR"),
                                                 QStringLiteral("*.txt"),
                                                 {},
                                                 {}}),
                     std::nullopt);
        }
        QVERIFY(seen);
        QCOMPARE(owner, &window);
        QCOMPARE(transientParent, window.windowHandle());
    }

    void plainMessageBox_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Enter") << int(Qt::Key_Return) << "Logiciel de mesure de ROAD BOOK";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "Logiciel de mesure de ROAD BOOK";
        // Drawn as rich text this would read "ZR & REPERES", 12 characters wide instead of 30.
        QTest::newRow("text that looks like markup")
            << int(Qt::Key_Return) << "<b>ZR</b> &amp; <i>REPERES</i>";
    }

    void plainMessageBox() {
        QFETCH(int, key);
        QFETCH(QString, text);
        answerNextBox([key](QMessageBox* box) { QTest::keyClick(box, Qt::Key(key)); });
        dialogs_.showMessage(QStringLiteral("fairezr"), text);
        checkAnswered();
        QCOMPARE(caption_, QStringLiteral("fairezr"));
        QCOMPARE(text_, text);
        // The comparison of text_ can't tell this: text() returns the same string whether the box
        // draws it as plain or as rich text.
        QVERIFY(shownAsPlainText_);
        QCOMPARE(icon_, QMessageBox::NoIcon);
        QCOMPARE(buttons_, QStringList{QStringLiteral("OK")});
    }

    // A warning that asks before going on: only "&Oui" goes on.
    void warningQuestion_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("goesOn");
        // Same buttons as the close question but the other default: there Enter quits, here Enter
        // must not go on.
        QTest::newRow("Enter answers Non") << "Enter" << false;
        QTest::newRow("Escape answers Non") << "Escape" << false;
        QTest::newRow("click on Non") << "Non" << false;
        QTest::newRow("the box's own close button") << "close" << false;
        QTest::newRow("click on Oui") << "Oui" << true;
    }

    void warningQuestion() {
        QFETCH(QString, how);
        QFETCH(bool, goesOn);
        answerNextBox([how](QMessageBox* box) { answerAsTold(box, how); });
        const QString text = QStringLiteral("<b>3</b> et 4 lignes : enregistrer ?");
        QCOMPARE(dialogs_.confirmWarning(QStringLiteral("fairezr"), text), goesOn);
        checkAnswered();
        QCOMPARE(caption_, QStringLiteral("fairezr"));
        QCOMPARE(text_, text);
        QVERIFY(shownAsPlainText_);
        QCOMPARE(icon_, QMessageBox::Warning);
        QCOMPARE(buttons_, (QStringList{QStringLiteral("&Oui"), QStringLiteral("&Non")}));
    }

    // Qt's own dialog, as Linux shows it: it opens in the folder it is given, on the name
    // accepted last, and asks in French before it accepts a file that exists. Windows shows its
    // own dialog, answered under Wine by tools/windows/save_dialog_under_wine_test.sh.
    void saveDialogAsksBeforeReplacing_data() {
        QTest::addColumn<QString>("typed");    // empty: Enter on the name shown
        QTest::addColumn<QString>("answer");   // to the question; empty: none is to come
        QTest::addColumn<QString>("accepted"); // empty: the dialog is cancelled
        QTest::newRow("Oui replaces the file shown") << ""
                                                     << "Oui"
                                                     << "zone.txt";
        QTest::newRow("Non keeps the dialog open") << ""
                                                   << "Non"
                                                   << "";
        // The default button of this question is Non, so pressing Enter twice on a file that
        // exists replaces nothing.
        QTest::newRow("Enter on the question answers Non") << ""
                                                           << "Enter"
                                                           << "";
        // The extension has to be added before the dialog looks for the file: "zone" becomes
        // "zone.txt", which exists, so the question must come.
        QTest::newRow("a name typed without its extension, then Oui") << "zone"
                                                                      << "Oui"
                                                                      << "zone.txt";
        QTest::newRow("a new name asks nothing") << "autre"
                                                 << ""
                                                 << "autre.txt";
    }

    void saveDialogAsksBeforeReplacing() {
#ifdef Q_OS_WIN
        QSKIP("Windows draws its own dialog");
#endif
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(QString, accepted);
        QTemporaryDir folder;
        // An empty file is enough, as only its being there makes the dialog ask. It goes with the
        // temporary folder at the end of the row.
        QFile existing(folder.filePath(QStringLiteral("zone.txt")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();

        QString openedIn;
        QString nameShown;
        QString question;
        QStringList questionButtons;
        bool dialogStayedOpen = false;
        bool dialogAnswered = false;
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            // Stopped before anything is typed: after a Non the file dialog is the active modal
            // widget again, and a second tick would type and press Enter once more.
            poll->stop();
            dialogAnswered = true;
            openedIn = dialog->directory().absolutePath();
            // The name of the field inside Qt's own dialog. If it isn't found, QVERIFY leaves this
            // slot only, and the dialog stays open until the safety timer cancels it.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name != nullptr);
            nameShown = name->text();
            if (!typed.isEmpty()) {
                // Typed as the user types, into the focused field: the dialog then lets go of
                // the file that it showed selected.
                QApplication::setActiveWindow(dialog);
                name->setFocus();
                // The typed name must replace the one shown; without the selection "zone" would be
                // added to "zone.txt".
                name->selectAll();
                QTest::keyClicks(name, typed);
            }
            // Armed before the Enter below, which is what brings the question up.
            if (!answer.isEmpty()) {
                answerNextBox([&](QMessageBox* box) {
                    question = box->text();
                    for (QAbstractButton* button : box->buttons()) {
                        questionButtons << button->text();
                    }
                    if (answer == QLatin1String("Enter")) {
                        QTest::keyClick(box, Qt::Key_Return);
                    } else {
                        QTest::mouseClick(buttonNamed(box, u'&' + answer), Qt::LeftButton);
                    }
                    // Runs once this slot has returned and the click has taken effect, so `dialog`
                    // is copied, not referred to. After Non the dialog is still visible and Escape
                    // cancels it. After Oui it is hidden, or gone and this timer with it, so the
                    // flag stays false.
                    QTimer::singleShot(0, dialog, [&, dialog] {
                        dialogStayedOpen = dialog->isVisible();
                        if (dialogStayedOpen) {
                            QTest::keyClick(dialog, Qt::Key_Escape);
                        }
                    });
                });
            }
            QTest::keyClick(name, Qt::Key_Return);
        });
        poll->start(10);
        // A dialog left open 10 s is cancelled, and the test fails.
        bool safetyFired = false;
        QTimer safety;
        safety.setSingleShot(true);
        connect(&safety, &QTimer::timeout, this, [&] {
            safetyFired = true;
            poll->stop();
            // The question may lie over the file dialog: each reject() closes the top one and
            // uncovers the next, until no modal dialog is left.
            while (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                open->reject();
            }
        });
        safety.start(10000);

        // The last name is given with its whole path, and the folder separately.
        SaveDialogSettings settings{QStringLiteral("txt"), QStringLiteral("Fichier REPERES ZR (*.txt)"),
                                    QStringLiteral("txt"), folder.path(), existing.fileName()};
        const std::optional<QString> chosen = dialogs_.chooseSaveFileName(settings);
        // Its slot refers to locals of this function, and its parent would keep it until the end
        // of the run.
        delete poll;
        QVERIFY2(!safetyFired, "the dialog had to be cancelled by the safety timer");
        QVERIFY(dialogAnswered);
        QCOMPARE(openedIn, folder.path());
        // The path that was given is shown without its folder.
        QCOMPARE(nameShown, QStringLiteral("zone.txt"));
        // The result is a full path: typed "autre" must come back as autre.txt inside the folder.
        QCOMPARE(chosen, accepted.isEmpty() ? std::nullopt : std::optional(folder.filePath(accepted)));
        // In this row answerNextBox was not called, so answered_ and safetyTimerFired_ still tell
        // of an earlier box and must not be checked.
        if (answer.isEmpty()) {
            QVERIFY(question.isEmpty());
            return;
        }
        checkAnswered();
        QCOMPARE(question, QStringLiteral("Le fichier zone.txt existe déjà\nVoulez-vous l'écraser ?"));
        QCOMPARE(questionButtons, (QStringList{QStringLiteral("&Oui"), QStringLiteral("&Non")}));
        // Oui must close the dialog, while a refusal must leave it open for another name.
        QCOMPARE(dialogStayedOpen, accepted.isEmpty());
    }

    void errorBox_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("write error") << "Erreur d'écriture dans le flux.";
        // A file name may hold "<b>", and the operator must see it as it is on the disk.
        QTest::newRow("file name that looks like markup")
            << "Impossible de créer le fichier /tmp/<b>x</b>.txt.";
    }

    void errorBox() {
        QFETCH(QString, text);
        answerNextBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        dialogs_.showError(QStringLiteral("fairezr"), text);
        checkAnswered();
        QCOMPARE(caption_, QStringLiteral("fairezr"));
        QCOMPARE(text_, text);
        QVERIFY(shownAsPlainText_);
        QCOMPARE(icon_, QMessageBox::Critical);
        QCOMPARE(buttons_, QStringList{QStringLiteral("OK")});
    }
};

QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
