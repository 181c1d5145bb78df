#pragma once

#include "app/sheet_listener.h"
#include "app/sheet_text_cache.h"
#include "roadbook/zone_journal_format.h"
#include "roadbook/zone_journal_writer.h"

#include <QObject>
#include <QTimer>

// Keeps the zone journal in step with the main window's sheet while the sheet holds a landmark.
// The window tells it of each validation, correction and export (SheetListener): the journal is
// rewritten at once after a validation and a correction; after a hand edit of a list or of the
// length field, edits are gathered into at most one write a second. It goes when an export has
// put the zone on the disk, when the sheet holds no landmark any more, and when the operator
// gives the zone up by closing the program. Writing runs on the writer's thread: the window
// never waits for the disk, apart from the last removal.
class ZoneJournalKeeper final : public QObject, public SheetListener {
public:
    // The controls and `writer` must outlive the keeper.
    ZoneJournalKeeper(const SheetControls& controls, roadbook::ZoneJournalWriter& writer,
                      QObject* parent = nullptr);

    void landmarkValidated() override;
    void distancesCorrected() override;
    void zoneExported() override;
    // The journal goes now, before the program ends. A later change of the sheet (the end of
    // the session was called off) keeps it again.
    void zoneGivenUp() override;

    // The sheet as it is now, at once: a zone put back from the journal, for one.
    void writeNow();

    // The time over which hand edits are gathered into one write.
    static constexpr int kGatheringMilliseconds = 1000;

private:
    roadbook::SheetTexts sheet();

    SheetControls controls_;
    roadbook::ZoneJournalWriter& writer_;
    SheetTextCache measuredList_;
    SheetTextCache commentList_;
    SheetTextCache correctedList_;
    QTimer gathering_;
};
