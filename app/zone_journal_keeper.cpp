#include "app/zone_journal_keeper.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

ZoneJournalKeeper::ZoneJournalKeeper(const Controls& controls, roadbook::ZoneJournalWriter& writer,
                                     QObject* parent)
    : QObject(parent), controls_(controls), writer_(writer), measuredList_(*controls.measuredList, this),
      commentList_(*controls.commentList, this), correctedList_(*controls.correctedList, this) {
    gathering_.setSingleShot(true);
    gathering_.setInterval(kGatheringMilliseconds);
    connect(&gathering_, &QTimer::timeout, this, &ZoneJournalKeeper::writeNow);

    // A change starts the gathering unless it runs already: the write comes at most a second
    // after the first edit, with every edit made meanwhile.
    const auto gather = [this] {
        if (!gathering_.isActive()) {
            gathering_.start();
        }
    };
    for (const QPlainTextEdit* list : {controls.measuredList, controls.commentList, controls.correctedList}) {
        connect(list, &QPlainTextEdit::textChanged, this, gather);
    }
    connect(controls.trueLength, &QLineEdit::textChanged, this, gather);

    // Qt calls the slots of one signal in the order they were connected: these come after the
    // window's handlers.
    connect(controls.validate, &QAbstractButton::clicked, this, &ZoneJournalKeeper::writeNow);
    connect(controls.correct, &QAbstractButton::clicked, this, &ZoneJournalKeeper::writeNow);
    connect(controls.exportZone, &QAbstractButton::clicked, this, &ZoneJournalKeeper::afterExport);
}

void ZoneJournalKeeper::zoneGivenUp() {
    gathering_.stop();
    writer_.remove();
    writer_.waitUntilDone();
}

void ZoneJournalKeeper::writeNow() {
    gathering_.stop();
    const roadbook::SheetTexts texts = sheet();
    if (texts.isEmpty()) {
        writer_.remove();
    } else {
        writer_.write(texts);
    }
}

void ZoneJournalKeeper::afterExport() {
    // A successful export empties the three lists; the length field keeps its text for the next
    // zone, but the zone itself is safe in its ZR file.
    if (listsEmpty()) {
        gathering_.stop();
        writer_.remove();
    } else {
        writeNow();
    }
}

roadbook::SheetTexts ZoneJournalKeeper::sheet() {
    return {measuredList_.text(), commentList_.text(), correctedList_.text(), controls_.trueLength->text()};
}

bool ZoneJournalKeeper::listsEmpty() {
    return measuredList_.text().isEmpty() && commentList_.text().isEmpty() && correctedList_.text().isEmpty();
}
