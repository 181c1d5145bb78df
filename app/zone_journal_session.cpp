#include "app/zone_journal_session.h"

#include "app/FAIREZR.h"
#include "app/shell/dialogs.h"
#include "roadbook/distance_correction.h"
#include "roadbook/zone_journal_file.h"

#include <QDir>
#include <utility>

ZoneJournalSession::ZoneJournalSession(const QString& folder, Report report)
    : folder_(folder), report_(std::move(report)), lock_(roadbook::zoneJournalLockPath(folder)) {}

void ZoneJournalSession::start(Tfiche_mere& window, Dialogs& dialogs, const QString& title) {
    if (folder_.isEmpty()) {
        report_(QStringLiteral("fairezr: the zone journal cannot be kept: the system gives no folder for "
                               "application data"));
        return;
    }
    switch (lock_.take()) {
    case roadbook::ZoneJournalLock::Outcome::Taken:
        break;
    case roadbook::ZoneJournalLock::Outcome::HeldElsewhere:
        report_(QStringLiteral("fairezr: another running program keeps the zone journal in %1; "
                               "this window's zone is not kept")
                    .arg(QDir::toNativeSeparators(folder_)));
        return;
    case roadbook::ZoneJournalLock::Outcome::Failed:
        report_(QStringLiteral("fairezr: the zone journal cannot be kept: %1").arg(lock_.errorText()));
        return;
    }
    if (!offerBack(window, dialogs, title)) {
        return;
    }
    writer_.emplace(roadbook::zoneJournalPath(folder_), report_);
    window.keepJournal(*writer_);
}

QString ZoneJournalSession::offerText(int landmarks) {
    const QString counted =
        landmarks > 1 ? QStringLiteral("%1 repères mesurés") : QStringLiteral("%1 repère mesuré");
    return QStringLiteral("La zone précédente n'a pas été enregistrée (%1). Voulez-vous la reprendre ?")
        .arg(counted.arg(landmarks));
}

bool ZoneJournalSession::offerBack(Tfiche_mere& window, Dialogs& dialogs, const QString& title) {
    const QString journalPath = roadbook::zoneJournalPath(folder_);
    const std::optional<roadbook::FoundJournal> found = roadbook::findZoneJournal(journalPath);
    if (!found) {
        return true;
    }
    const QString damage = roadbook::foundJournalDamageText(*found);
    if (damage.isEmpty()) {
        const roadbook::SheetTexts& sheet = found->reading.sheet;
        if (dialogs.offerZoneBack(window, title, offerText(roadbook::landmarkCount(sheet.measuredList)))) {
            window.restoreSheet(sheet);
        } else if (const std::optional<QString> error = roadbook::removeZoneJournal(journalPath)) {
            report_(QStringLiteral("fairezr: the zone journal %1 could not be removed: %2")
                        .arg(QDir::toNativeSeparators(journalPath), *error));
        }
        return true;
    }
    // A journal that cannot be read is never replaced: it may still be read by hand.
    QString error;
    const std::optional<QString> setAside = roadbook::setAsideDamagedJournal(journalPath, error);
    QString text = QStringLiteral("La zone précédente n'a pas pu être relue : %1.").arg(damage);
    if (setAside) {
        text += QStringLiteral("\nLe journal est gardé sous le nom « %1 ».")
                    .arg(QDir::toNativeSeparators(*setAside));
    } else {
        text +=
            QStringLiteral("\nLe journal n'a pas pu être renommé (%1) : la zone de cette séance ne sera pas "
                           "gardée.")
                .arg(error);
    }
    dialogs.showMessage(title, text);
    return setAside.has_value();
}
