#pragma once

#include "app/FAIREZR.h"
#include "app/sheet_box_text.h"
#include "app/shell/application.h"
#include "roadbook/zone_journal_file.h"
#include "tests/app/fake_dialogs.h"
#include "tests/app/fake_hid_access.h"

#include <memory>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// A main window on a fake sensor and fake boxes, with a folder of its own for the zone journal,
// driven through its real buttons as the operator drives it.
class ZoneJournalRig {
public:
    static constexpr sensor::DeviceHandle kSensor = 11;

    ZoneJournalRig() {
        hid.devices[kSensor] = {0x04D8, 0x0000, {}};
        window = std::make_unique<Tfiche_mere>(application, hid, dialogs);
    }

    template <typename T> T* control(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            qFatal("no control %s", name);
        }
        return found;
    }
    QPlainTextEdit* list(const char* name) { return control<QPlainTextEdit>(name); }
    QLineEdit* field(const char* name) { return control<QLineEdit>(name); }
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

    // The sensor counts to `distance`.
    void driveTo(int distance) {
        hid.sendFrame(kSensor, static_cast<std::uint32_t>(distance));
        application.window().handleQueuedMessages();
    }

    // Captures the landmark at `distance`, types its comment and validates it.
    void landmark(int distance, const QString& comment) {
        driveTo(distance);
        click("Button1");
        field("commentaire")->setText(comment);
        click("VALIDER");
    }

    // What the window holds now, as the journal keeps it.
    roadbook::SheetTexts windowSheet() {
        return {sheetText(*list("Memo1")), sheetText(*list("Memo2")), sheetText(*list("Memo3")),
                field("ed_longueur_zr")->text()};
    }

    QString journalPath() const { return roadbook::zoneJournalPath(folder.path()); }

    // The journal on disk: its sheet, or nothing when there is none or it does not read back.
    std::optional<roadbook::SheetTexts> journal() const {
        const std::optional<roadbook::FoundJournal> found = roadbook::findZoneJournal(journalPath());
        if (!found || !roadbook::foundJournalDamageText(*found).isEmpty()) {
            return std::nullopt;
        }
        return found->reading.sheet;
    }

    QTemporaryDir folder;
    FakeDialogs dialogs;
    FakeHidAccess hid;
    Application application{QStringLiteral("/usr/bin/fairezr"), dialogs};
    std::unique_ptr<Tfiche_mere> window;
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
