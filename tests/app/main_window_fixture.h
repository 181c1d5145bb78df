#pragma once

#include "app/FAIREZR.h"
#include "app/shell/application.h"
#include "tests/app/fake_dialogs.h"
#include "tests/app/fake_hid_access.h"

#include <memory>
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

// A main window on a fake HID layer (the sensor kSensor and another device of its vendor) and
// fake boxes, made afresh for each test function: createWindow() in init(), destroyWindow() in
// cleanup(). The helpers drive it through its real controls, as the operator does.
class MainWindowFixture {
protected:
    static constexpr sensor::DeviceHandle kSensor = 11;
    static constexpr sensor::DeviceHandle kOtherDevice = 12;

    void createWindow() {
        dialogs_ = std::make_unique<FakeDialogs>();
        hid_ = std::make_unique<FakeHidAccess>();
        hid_->devices[kSensor] = {0x04D8, 0x0000, {}};
        hid_->devices[kOtherDevice] = {0x04D8, 0x0001, {}};
        application_ = std::make_unique<Application>(QStringLiteral("/usr/bin/fairezr"), *dialogs_);
        window_ = std::make_unique<Tfiche_mere>(*application_, *hid_, *dialogs_);
    }

    void destroyWindow() {
        window_.reset();
        application_.reset();
        hid_.reset();
        dialogs_.reset();
    }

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

    void captureAndValidate(int distance, const QString& comment) {
        sendFrame(distance);
        click("Button1");
        edit("commentaire")->setText(comment);
        click("VALIDER");
    }

    // Corrects the sheet to `trueLength` and exports it: the bytes of the ZR file written.
    QByteArray correctAndExport(const QString& trueLength) {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("zone.txt"));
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
};
