/*
 * Decides at startup whether this run keeps a journal, recovers what the last run left, then ties
 * the sheet to the writer. start() must come before keep(): it takes the lock, creates the writer
 * and returns any zone to restore, while keep() creates the keeper only if a writer exists and
 * keeps_ is still true. Write failures arrive on the writer's thread and are queued to the
 * window's thread before a box is shown.
 */
#include "app/zone_journal_session.h"

#include "app/shell/dialogs.h"
#include "app/zone_journal_keeper.h"
#include "roadbook/distance_correction.h"
#include "roadbook/zone_journal_file.h"

#include <QDir>
#include <QMetaObject>
#include <utility>

ZoneJournalSession::ZoneJournalSession(const QString& folder, Dialogs& dialogs, const QString& title,
                                       Report report)
    : folder_(folder), dialogs_(dialogs), title_(title), report_(std::move(report)),
      lock_(roadbook::zoneJournalLockPath(folder)) {}

// Defined here because the unique_ptr needs the complete ZoneJournalKeeper, which the header only
// declares.
ZoneJournalSession::~ZoneJournalSession() = default;

std::optional<roadbook::SheetTexts> ZoneJournalSession::start(QWidget& window) {
    if (folder_.isEmpty()) {
        report_(QStringLiteral("fairezr: the zone journal cannot be kept: the system gives no folder for "
                               "application data"));
        keeps_ = false;
        return std::nullopt;
    }
    // The lock comes before any step that touches the journal folder: while another program holds
    // it, that program's temporary files and journal must stay as they are.
    const auto taken = lock_.take();
    if (!taken && taken.failure().kind == roadbook::ZoneJournalLock::Refusal::HeldElsewhere) {
        report_(QStringLiteral("fairezr: another running program keeps the zone journal in %1; "
                               "this window's zone is not kept")
                    .arg(QDir::toNativeSeparators(folder_)));
        dialogs_.showMessage(title_, secondWindowText());
        keeps_ = false;
        return std::nullopt;
    }
    // A lock that the disk refused is the writer's to take at the first change; the zone on the
    // disk is offered all the same.
    roadbook::removeJournalFilesLeftBehind(folder_);
    // The writer exists before offerBack() runs, because a declined zone is removed through it.
    writer_.emplace(roadbook::zoneJournalPath(folder_), lock_,
                    [this](const QString& line, const QString& reason) { writerFailed(line, reason); });
    return offerBack(window);
}

SheetListener* ZoneJournalSession::keep(const SheetControls& controls) {
    // No writer means that start() returned early; keeps_ can also be false with a writer present,
    // after a damaged journal could not be renamed.
    if (!writer_ || !keeps_) {
        return nullptr;
    }
    keeper_ = std::make_unique<ZoneJournalKeeper>(controls, *writer_);
    // A zone put back from a journal set aside has no journal yet.
    keeper_->writeNow();
    return keeper_.get();
}

QString ZoneJournalSession::offerText(int landmarks) {
    // The count goes into the inner text first, and the result into the question: 1 gives "1
    // repère mesuré", 2 gives "2 repères mesurés".
    const QString counted =
        landmarks > 1 ? QStringLiteral("%1 repères mesurés") : QStringLiteral("%1 repère mesuré");
    return QStringLiteral("La zone précédente n'a pas été enregistrée (%1). Voulez-vous la reprendre ?")
        .arg(counted.arg(landmarks));
}

QString ZoneJournalSession::secondWindowText() {
    return QStringLiteral("Une autre fenêtre FAIREZR garde déjà le journal de zone : la zone mesurée dans "
                          "cette fenêtre n'est pas protégée contre un plantage.");
}

QString ZoneJournalSession::unkeptZoneText(const QString& folder, const QString& reason) {
    const QString why = reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason);
    // Both values go in through one arg() call, which replaces in a single pass, so a folder name
    // containing "%2" is not taken for a marker.
    return QStringLiteral("La zone en cours n'est pas protégée contre un plantage : le journal de zone ne "
                          "peut pas être écrit dans « %1 »%2.\nLe programme réessaie à chaque changement "
                          "de la zone.")
        .arg(QDir::toNativeSeparators(folder), why);
}

std::optional<roadbook::SheetTexts> ZoneJournalSession::offerBack(QWidget& window) {
    const std::optional<roadbook::FoundJournal> found =
        roadbook::findZoneJournal(roadbook::zoneJournalPath(folder_));
    if (!found) {
        return std::nullopt;
    }
    if (!roadbook::foundJournalDamageText(*found).isEmpty()) {
        return tellOfDamage(window, *found);
    }
    // A sheet without a landmark holds no zone: earlier versions kept one for the length alone.
    const roadbook::SheetTexts& sheet = found->reading.sheet;
    // Without a landmark no question is asked, and the journal is removed just as after a refusal.
    if (sheet.holdsALandmark() && offer(window, sheet)) {
        return sheet;
    }
    writer_->remove();
    return std::nullopt;
}

std::optional<roadbook::SheetTexts> ZoneJournalSession::tellOfDamage(QWidget& window,
                                                                     const roadbook::FoundJournal& found) {
    // What could be read of the lists up to the damage is offered back; the file itself is never
    // replaced, so that the rest may still be read by hand.
    const roadbook::SheetTexts& salvaged = found.reading.sheet;
    const bool partly = salvaged.holdsALandmark();
    const QString damage = roadbook::foundJournalDamageText(found);
    QString text = partly
                       ? QStringLiteral("La zone précédente n'a pu être relue qu'en partie : %1.").arg(damage)
                       : QStringLiteral("La zone précédente n'a pas pu être relue : %1.").arg(damage);
    // The rename comes before both boxes, so the message can give its outcome, and declining the
    // salvaged part leaves the renamed file in place.
    const fairezr::Result<QString> setAside =
        roadbook::setAsideDamagedJournal(roadbook::zoneJournalPath(folder_));
    if (setAside) {
        text += QStringLiteral("\nLe journal est gardé sous le nom « %1 ».")
                    .arg(QDir::toNativeSeparators(setAside.value()));
    } else {
        text +=
            QStringLiteral("\nLe journal n'a pas pu être renommé (%1) : la zone de cette séance ne sera pas "
                           "gardée.")
                .arg(QString::fromStdString(setAside.failure().reason));
        // keep() then returns no listener, so nothing is written over the damaged file.
        keeps_ = false;
    }
    dialogs_.showMessage(title_, text);
    if (partly && offer(window, salvaged)) {
        return salvaged;
    }
    return std::nullopt;
}

bool ZoneJournalSession::offer(QWidget& window, const roadbook::SheetTexts& sheet) {
    return dialogs_.offerZoneBack(window, title_, offerText(roadbook::landmarkCount(sheet.measuredList)));
}

void ZoneJournalSession::writerFailed(const QString& line, const QString& reason) {
    // Runs on the calling thread for each failure, whereas the box appears once per run.
    report_(line);
    // The navigator never sees standard error: the first time in the run, a box tells.
    QMetaObject::invokeMethod(
        &windowThread_,
        [this, reason] {
            if (!toldOfUnkeptZone_) {
                // Set before the box opens: events are still handled meanwhile, and a second
                // queued failure would otherwise open another box. Only this queued call uses the
                // flag, so it needs no lock.
                toldOfUnkeptZone_ = true;
                dialogs_.showMessage(title_, unkeptZoneText(folder_, reason));
            }
        },
        Qt::QueuedConnection);
}
