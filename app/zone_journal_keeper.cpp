#include "app/zone_journal_keeper.h"

#include <QLineEdit>
#include <QPlainTextEdit>

ZoneJournalKeeper::ZoneJournalKeeper(const SheetControls& controls, roadbook::ZoneJournalWriter& writer,
                                     QObject* parent)
    : QObject(parent), controls_(controls), writer_(writer), measuredList_(*controls.measuredList, this),
      commentList_(*controls.commentList, this), correctedList_(*controls.correctedList, this) {
    gathering_.setSingleShot(true);
    gathering_.setInterval(kGatheringMilliseconds);
    connect(&gathering_, &QTimer::timeout, this, &ZoneJournalKeeper::writeNow);

    // A change starts the gathering unless it runs already: the write comes at most a second
    // after the first edit, with every edit made meanwhile. A handler's own changes start it
    // too; the handler's end, told by the window, writes at once and stops it.
    const auto gather = [this] {
        if (!gathering_.isActive()) {
            gathering_.start();
        }
    };
    for (const QPlainTextEdit* list : {controls.measuredList, controls.commentList, controls.correctedList}) {
        connect(list, &QPlainTextEdit::textChanged, this, gather);
    }
    connect(controls.trueLength, &QLineEdit::textChanged, this, gather);
}

void ZoneJournalKeeper::landmarkValidated() {
    writeNow();
}

void ZoneJournalKeeper::distancesCorrected() {
    writeNow();
}

void ZoneJournalKeeper::zoneExported() {
    // The zone is safe in its ZR file, on the disk; the length field keeps its text for the
    // next zone, which keeps no journal before its first landmark.
    gathering_.stop();
    writer_.remove();
}

void ZoneJournalKeeper::zoneGivenUp() {
    gathering_.stop();
    writer_.remove();
    writer_.waitUntilDone();
}

void ZoneJournalKeeper::writeNow() {
    gathering_.stop();
    const roadbook::SheetTexts texts = sheet();
    if (texts.holdsALandmark()) {
        writer_.write(texts);
    } else {
        writer_.remove();
    }
}

roadbook::SheetTexts ZoneJournalKeeper::sheet() {
    return {measuredList_.text(), commentList_.text(), correctedList_.text(), controls_.trueLength->text()};
}
