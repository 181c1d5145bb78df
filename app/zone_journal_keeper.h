#pragma once

#include "app/sheet_text_cache.h"
#include "roadbook/zone_journal_format.h"
#include "roadbook/zone_journal_writer.h"

#include <QObject>
#include <QTimer>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;

// Keeps the zone journal in step with the main window while the sheet holds anything. The
// journal is rewritten at once after a validation, a correction and an export that leaves the
// sheet in place; after a hand edit of a list or of the length field, edits are gathered into
// at most one write a second. It goes when an export empties the sheet, when the sheet becomes
// empty by hand, and when the operator gives the zone up by closing the program. Writing runs on
// the writer's thread: the window never waits for the disk, apart from the last removal.
class ZoneJournalKeeper final : public QObject {
public:
    // The window's controls that the journal follows; they must outlive the keeper.
    struct Controls {
        const QPlainTextEdit* measuredList;  // Memo1
        const QPlainTextEdit* commentList;   // Memo2
        const QPlainTextEdit* correctedList; // Memo3
        const QLineEdit* trueLength;         // ed_longueur_zr
        const QAbstractButton* validate;     // VALIDER
        const QAbstractButton* correct;      // corriger
        const QAbstractButton* exportZone;   // enregistrerfichier
    };

    // Connects to the controls' signals after the window's own handlers, so that it sees the
    // sheet as each handler left it. `writer` must outlive the keeper.
    ZoneJournalKeeper(const Controls& controls, roadbook::ZoneJournalWriter& writer,
                      QObject* parent = nullptr);

    // The operator gave the zone up: the journal goes now, before the program ends. A later
    // change of the sheet (the end of the session was called off) keeps it again.
    void zoneGivenUp();

    // The time over which hand edits are gathered into one write.
    static constexpr int kGatheringMilliseconds = 1000;

private:
    void writeNow();
    void afterExport();
    roadbook::SheetTexts sheet();
    bool listsEmpty();

    Controls controls_;
    roadbook::ZoneJournalWriter& writer_;
    SheetTextCache measuredList_;
    SheetTextCache commentList_;
    SheetTextCache correctedList_;
    QTimer gathering_;
};
