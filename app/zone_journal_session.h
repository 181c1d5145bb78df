#pragma once

#include "roadbook/zone_journal_lock.h"
#include "roadbook/zone_journal_writer.h"

#include <functional>
#include <optional>
#include <QString>

class Dialogs;
class Tfiche_mere;

// The zone journal over one run of the program. At start it takes the journal's lock, offers
// back a zone that an earlier run left behind (it ended in a crash, a kill or a power cut),
// and then has the window keep its sheet in the journal. A program that does not get the lock
// (another one runs) keeps no journal and leaves the other's alone.
class ZoneJournalSession {
public:
    // One line for standard error; called on the journal writer's thread too.
    using Report = std::function<void(const QString& line)>;

    // `folder`: where the journal lives. Nothing happens before start().
    ZoneJournalSession(const QString& folder, Report report);

    // Run once the window is shown, before anything else. A damaged journal is told of in the
    // plain box and renamed beside itself; a readable one is offered back in its question box
    // ("&Non" removes it). Device events go on being handled while a box is open.
    void start(Tfiche_mere& window, Dialogs& dialogs, const QString& title);

    // The question's text for a journal whose measured list holds `landmarks` landmarks.
    static QString offerText(int landmarks);

private:
    // False when the journal is damaged and could not be moved out of the way.
    bool offerBack(Tfiche_mere& window, Dialogs& dialogs, const QString& title);

    const QString folder_;
    const Report report_;
    roadbook::ZoneJournalLock lock_;
    std::optional<roadbook::ZoneJournalWriter> writer_;
};
