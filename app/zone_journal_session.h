#pragma once

#include "app/sheet_listener.h"
#include "roadbook/zone_journal_file.h"
#include "roadbook/zone_journal_format.h"
#include "roadbook/zone_journal_lock.h"
#include "roadbook/zone_journal_writer.h"

#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <QString>

class Dialogs;
class QWidget;
class ZoneJournalKeeper;

// The zone journal over one run of the program. At start it takes the journal's lock, offers
// back a zone that an earlier run left behind (it ended in a crash, a kill or a power cut), and
// then keeps the window's sheet in the journal through a ZoneJournalKeeper, the window's sheet
// listener. A program that another one running beats to the lock keeps no journal, leaves the
// other's alone, and says so in a box. A lock that the disk refuses does not stop the zone on
// the disk from being offered; it is tried again at each change. The first time in a run that
// a zone is not being kept (the journal cannot be written or its lock taken), a box says so.
class ZoneJournalSession {
public:
    // One line for standard error; called on the journal writer's thread too.
    using Report = std::function<void(const QString& line)>;

    // `folder`: where the journal lives; `dialogs` (which must outlive the session) and `title`
    // for its boxes. Nothing happens before start().
    ZoneJournalSession(const QString& folder, Dialogs& dialogs, const QString& title, Report report);
    ~ZoneJournalSession();
    ZoneJournalSession(const ZoneJournalSession&) = delete;
    ZoneJournalSession& operator=(const ZoneJournalSession&) = delete;

    // Run once `window` is shown, before anything else, from the message loop. Removes the
    // journal's temporary files that a killed run left, tells of a damaged journal in the plain
    // box and renames it beside itself, and offers back in the question box the zone left
    // behind, or what could still be read of a damaged journal ("&Non" removes a readable one).
    // Device events go on being handled while a box is open. Returns the zone to put back in
    // the window, if any.
    std::optional<roadbook::SheetTexts> start(QWidget& window);

    // After start() and the zone put back: from now on the journal follows the sheet of
    // `controls`, which must outlive the session. Returns the listener for the window to tell,
    // or nothing when this program keeps no journal.
    SheetListener* keep(const SheetControls& controls);

    // The question's text for a journal whose measured list holds `landmarks` landmarks.
    static QString offerText(int landmarks);
    // The box's text for a program that another one beat to the lock.
    static QString secondWindowText();
    // The box's text for a zone that is not being kept, the journal in `folder`, `reason` the
    // system's own words (none: left out).
    static QString unkeptZoneText(const QString& folder, const QString& reason);

private:
    std::optional<roadbook::SheetTexts> offerBack(QWidget& window);
    std::optional<roadbook::SheetTexts> tellOfDamage(QWidget& window, const roadbook::FoundJournal& found);
    bool offer(QWidget& window, const roadbook::SheetTexts& sheet);
    void writerFailed(const QString& line, const QString& reason);

    const QString folder_;
    Dialogs& dialogs_;
    const QString title_;
    const Report report_;
    roadbook::ZoneJournalLock lock_;
    // False once this program is to keep no journal: another one keeps it, or a damaged one
    // that could not be set aside would be overwritten.
    bool keeps_ = true;
    bool toldOfUnkeptZone_ = false;
    // Where the writer's thread hands its failures to the window's thread.
    QObject windowThread_;
    // In this order, so that the keeper goes before the writer it writes through, and the writer
    // before the lock and the object that it hands its failures to.
    std::optional<roadbook::ZoneJournalWriter> writer_;
    std::unique_ptr<ZoneJournalKeeper> keeper_;
};
