#pragma once

#include "app/FAIREZR.h"
#include "app/sheet_box_text.h"
#include "app/shell/application.h"
#include "roadbook/zone_journal_file.h"
#include "tests/app/fake_dialogs.h"
#include "tests/app/fake_hid_access.h"

#include <memory>
#include <optional>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The window tests' one rig: a main window on a fake HID layer (the sensor kSensor and another
// device of its vendor) and fake boxes, with a folder of the test's own for its files and the
// zone journal, made afresh for each test function: createWindow() in init(), destroyWindow()
// in cleanup(). The helpers drive the window through its real controls, as the operator does.
class MainWindowRig {
protected:
    static constexpr sensor::DeviceHandle kSensor = 11;
    static constexpr sensor::DeviceHandle kOtherDevice = 12;

    void createWindow() {
        folder_ = std::make_unique<QTemporaryDir>();
        dialogs_ = std::make_unique<FakeDialogs>();
        hid_ = std::make_unique<FakeHidAccess>();
        hid_->devices[kSensor] = {0x04D8, 0x0000, {}};
        hid_->devices[kOtherDevice] = {0x04D8, 0x0001, {}};
        application_ = std::make_unique<Application>(QStringLiteral("/usr/bin/fairezr"), *dialogs_);
        window_ = std::make_unique<Tfiche_mere>(*application_, *hid_, *dialogs_);
    }

    // The window first, then what it was given.
    void destroyWindow() {
        window_.reset();
        application_.reset();
        hid_.reset();
        dialogs_.reset();
        folder_.reset();
    }

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<FakeHidAccess> hid_;
    std::unique_ptr<Application> application_;
    std::unique_ptr<Tfiche_mere> window_;

    template <typename T> T* control(const char* name) {
        T* found = window_->findChild<T*>(QString::fromLatin1(name));
        if (!found) {
            qFatal("no control %s", name);
        }
        return found;
    }
    QLabel* label(const char* name) { return control<QLabel>(name); }
    QPlainTextEdit* memo(const char* name) { return control<QPlainTextEdit>(name); }
    QPushButton* button(const char* name) { return control<QPushButton>(name); }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(name); }

    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Pastes `text` into the field as the operator would, from the clipboard with Ctrl+V.
    static void paste(QLineEdit* field, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }

    sensor::WindowMessage hidEvent(std::uint32_t code, sensor::DeviceHandle device) {
        return application_->window().sendMessage(sensor::kHidEventMessage, code, device);
    }

    // Sends a counter frame for `distance` through the whole report path.
    void sendFrame(int distance) {
        hid_->sendFrame(kSensor, static_cast<std::uint32_t>(distance));
        application_->window().handleQueuedMessages();
    }

    // Captures the landmark at `distance`, types its comment and validates it.
    void captureAndValidate(int distance, const QString& comment) {
        sendFrame(distance);
        click("Button1");
        edit("commentaire")->setText(comment);
        click("VALIDER");
    }

    // A file of that name in the test's folder.
    QString filePath(const QString& name) const { return folder_->filePath(name); }

    // Corrects the sheet to `trueLength` and exports it to a new file: the bytes written.
    QByteArray correctAndExport(const QString& trueLength) {
        QTemporaryDir exportFolder;
        const QString fileName = exportFolder.filePath(QStringLiteral("zone.txt"));
        edit("ed_longueur_zr")->setText(trueLength);
        click("corriger");
        dialogs_->fileNames = {fileName};
        click("enregistrerfichier");
        QFile written(fileName);
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("(no file)");
    }

    QColor squareColour() { return control<QFrame>("Panel1")->palette().color(QPalette::Window); }
    QColor commentBackground() {
        return edit("commentaire")->palette().color(QPalette::Active, QPalette::Base);
    }

    // What the window holds now, as the zone journal keeps it.
    roadbook::SheetTexts windowSheet() {
        return {sheetText(*memo("Memo1")), sheetText(*memo("Memo2")), sheetText(*memo("Memo3")),
                edit("ed_longueur_zr")->text()};
    }

    // The zone journal's place in the test's folder, and what is there: its sheet, or nothing
    // when there is none or it does not read back.
    QString journalPath() const { return roadbook::zoneJournalPath(folder_->path()); }
    std::optional<roadbook::SheetTexts> journalOnDisk() const {
        const std::optional<roadbook::FoundJournal> found = roadbook::findZoneJournal(journalPath());
        if (!found || !roadbook::foundJournalDamageText(*found).isEmpty()) {
            return std::nullopt;
        }
        return found->reading.sheet;
    }
};

// Readable failure messages for the sheets compared in the tests.
namespace QTest {
template <> inline char* toString(const roadbook::SheetTexts& sheet) {
    return qstrdup(QStringLiteral("Memo1 \"%1\" Memo2 \"%2\" Memo3 \"%3\" ed_longueur_zr \"%4\"")
                       .arg(sheet.measuredList, sheet.commentList, sheet.correctedList, sheet.trueLength)
                       .toUtf8()
                       .constData());
}
template <> inline char* toString(const std::optional<roadbook::SheetTexts>& sheet) {
    return sheet ? toString(*sheet) : qstrdup("no journal");
}
} // namespace QTest
