#include "app/FAIREZR.h"

#include "app/design_colours.h"
#include "app/design_faces.h"
#include "app/link_status_text.h"
#include "app/navigator_guide.h"
#include "app/outer_size_placement.h"
#include "app/repaint_rate_limiter.h"
#include "app/sheet_box_text.h"
#include "app/shell/program_settings.h"
#include "app/shell/user_error.h"
#include "app/single_line_field.h"
#include "roadbook/distance_correction.h"
#include "roadbook/landmark_text.h"
#include "roadbook/measurement_sheet.h"
#include "roadbook/zr_export_check.h"
#include "roadbook/zr_file.h"
#include "roadbook/zr_file_writer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QSessionManager>
#include <QShortcut>
#include <QTextCursor>

// The window's icon as XPM source: QPixmap decodes it without asking Qt's image plugins, which
// a PNG file would, at a cost the window's start-up feels.
#include "app/fairezr_icon.xpm"

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

// Labels size themselves to their text, growing from their top-left corner. Their size is
// fixed in between, which spares the window a layout request at every frame of the live distance.
void fitToText(QLabel* label) {
    if (const QSize fitting = label->sizeHint(); fitting != label->size()) {
        label->setFixedSize(fitting);
    }
}

void setCaption(QLabel* label, const QString& text) {
    // Measuring the text alone is much cheaper than the label's size hint, and a new text as
    // wide as the old one (most frames of the live distance) leaves the size as it is.
    const QFontMetrics metrics = label->fontMetrics();
    const bool sameWidth = metrics.horizontalAdvance(text) == metrics.horizontalAdvance(label->text());
    label->setText(text);
    if (!sameWidth) {
        fitToText(label);
    }
}

void setSquareColour(QFrame* square, const QColor& colour) {
    QPalette palette = square->palette();
    palette.setColor(QPalette::Window, colour);
    square->setPalette(palette);
}

// The field's background in one of the system's colours, whether enabled or not.
void setFieldBackground(QLineEdit* field, QPalette::ColorRole systemColour) {
    const QColor colour = QApplication::palette().color(QPalette::Active, systemColour);
    QPalette palette = field->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, colour);
    }
    field->setPalette(palette);
}

// Disables a control. Qt would hand the focus of a focused control on to the next tab stop,
// where a key meant for the disabled control would land (in Memo3, or on the export button);
// here no control keeps the focus.
void disable(QWidget* control) {
    if (control->window()->focusWidget() == control) {
        control->clearFocus();
    }
    control->setEnabled(false);
}

// Appends a line to a sheet's box by the sheet's rules, at the end of what the box holds.
void appendLine(QPlainTextEdit* box, const QString& line) {
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    end.insertText(roadbook::appendedText(sheetListEnd(*box), line));
}

// The window's colours: clWindow for an open field, cl3DLight for a closed one.
constexpr QPalette::ColorRole clWindow = QPalette::Base;
constexpr QPalette::ColorRole cl3DLight = QPalette::Midlight;

// The constructor's steps, each on the design's controls.

// The window itself: its name, its icon, its size and place on the screen, its repaint rate.
void setUpWindow(QWidget& window) {
    window.setObjectName(QStringLiteral("fiche_mere"));
    window.setWindowIcon(QIcon(QPixmap(fairezr_icon_xpm)));
    new RepaintRateLimiter(&window, kWindowRepaintIntervalMilliseconds);
    new OuterSizePlacement(&window, QSize(978, 581));
}

// The one control in a face of its own, which it names in the design.
void setUpFaces(Ui::Tfiche_mere& design) {
    QFont narrow = design.CheckBox1->font();
    narrow.setFamily(installedFamily(narrow.family()));
    design.CheckBox1->setFont(narrow);
}

// The design's coloured texts, readable on the system's palette, dark ones included.
void setUpColours(QWidget& window) {
    new DesignColours(&window);
}

// The texts the design leaves to the program, the hints' time on screen, the labels' sizes.
void setUpTexts(Ui::Tfiche_mere& design) {
    design.Label12->setText(QStringLiteral(FAIREZR_HOMEPAGE_HOST));
    for (QWidget* hinted : {static_cast<QWidget*>(design.Button1), static_cast<QWidget*>(design.commentaire),
                            static_cast<QWidget*>(design.enregistrerfichier)}) {
        hinted->setToolTipDuration(2500);
    }
    for (QLabel* label : design.design->findChildren<QLabel*>()) {
        fitToText(label);
    }
}

// What the single-line fields accept.
void setUpFields(Ui::Tfiche_mere& design) {
    design.commentaire->setValidator(new SingleLineValidator(design.commentaire));
    // A number copied from a spreadsheet cell comes with its line break.
    design.ed_longueur_zr->setValidator(
        new SingleLineValidator(design.ed_longueur_zr, SingleLineValidator::EndBreaks::Dropped));
}

// Scroll bars appear once the window is smaller than what the controls cover.
void setUpScrolling(Ui::Tfiche_mere& design) {
    const QRect covered = design.design->childrenRect();
    design.design->resize(covered.bottomRight().x() + 1, covered.bottomRight().y() + 1);
    design.scrolling->setBackgroundRole(QPalette::Window);
}

} // namespace

Tfiche_mere::Tfiche_mere(Application& application, sensor::HidAccess& hid, Dialogs& dialogs)
    : application_(application), hid_(hid), dialogs_(dialogs),
      SaveDialog1(QStringLiteral("txt"), QStringLiteral("Fichier REPERES ZR (*.txt)|txt")),
      usbEvents_(hid, digitRegisters_),
      linkStatusDisplay_([this](sensor::LinkStatus status) { paintLinkStatus(status); }) {
    setupUi(this);
    setUpWindow(*this);
    setUpFaces(*this);
    setUpColours(*this);
    setUpTexts(*this);
    setUpFields(*this);
    setUpScrolling(*this);
    apropos->setFocus();
    bindHandlers();
    FormCreate();
}

void Tfiche_mere::bindHandlers() {
    const auto bind = [this](QAbstractButton* button, void (Tfiche_mere::*handler)(QObject*)) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button, handler] { application_.runHandler([&] { (this->*handler)(button); }); });
    };
    bind(apropos, &Tfiche_mere::aproposClick);
    bind(Button1, &Tfiche_mere::Button1Click);
    bind(VALIDER, &Tfiche_mere::VALIDERClick);
    bind(corriger, &Tfiche_mere::corrigerClick);
    bind(enregistrerfichier, &Tfiche_mere::enregistrerfichierClick);

    // F1: the navigator's guide in the system's browser.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, [this] {
        application_.runHandler([this] {
            openNavigatorGuide(navigatorGuideFile(QCoreApplication::applicationDirPath()),
                               application_.title(), dialogs_);
        });
    });

#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, &Tfiche_mere::sessionEnds);
#endif
}

#ifndef QT_NO_SESSIONMANAGER
void Tfiche_mere::sessionEnds(QSessionManager& manager) {
    if (!manager.allowsInteraction()) {
        return;
    }
    bool canClose = true;
    application_.runHandler([&] { quitter_appli(this, canClose); });
    if (!canClose) {
        // Cancelled while the interaction is still held, in the order Qt documents: the session
        // manager learns of the refusal as the interaction ends. A release first would end the
        // interaction as if the program had agreed.
        manager.cancel();
        return;
    }
    manager.release();
    // The program ends now, as its question said: the quit that the session manager sends
    // later would close the window and ask a second time.
    QCoreApplication::exit(0);
}
#endif

void Tfiche_mere::FormCreate() {
    showLinkStatus(sensor::LinkStatus::Initial);
    hook_ = application_.window().hookMainWindow(
        [this](sensor::WindowMessage& message) { return evenement_usb(message); });
    hid_.Connect(&application_.window());
    disable(commentaire);
    setFieldBackground(commentaire, cl3DLight);
    disable(VALIDER);
    disable(enregistrerfichier);
    disable(corriger);
    disable(ed_longueur_zr);
    setCaption(lab_repere, roadbook::kNoLandmarkPending);
    digitRegisters_.reset();
}

Tfiche_mere::~Tfiche_mere() {
    releaseLink();
}

void Tfiche_mere::releaseLink() {
    if (!hook_) {
        return;
    }
    application_.window().unhookMainWindow(*hook_);
    hook_.reset();
    hid_.Disconnect();
}

void Tfiche_mere::rememberBetweenRuns(ProgramSettings& settings) {
    SaveDialog1.rememberFolderIn(settings);
}

void Tfiche_mere::restoreSheet(const roadbook::SheetTexts& sheet) {
    Memo1->setPlainText(sheet.measuredList);
    Memo2->setPlainText(sheet.commentList);
    Memo3->setPlainText(sheet.correctedList);
    ed_longueur_zr->setText(sheet.trueLength);
    // The zone went through the captures and validations that open these two; the export
    // waits for a correction, as at start-up.
    ed_longueur_zr->setEnabled(true);
    corriger->setEnabled(true);
    landmarkCount_ = 0;
    correctedFrom_.reset();
}

void Tfiche_mere::aproposClick(QObject*) {
    dialogs_.showMessage(application_.title(), QStringLiteral("Logiciel de mesure de ROAD BOOK"));
}

void Tfiche_mere::quitter_appli(QObject*, bool& CanClose) {
    CanClose = dialogs_.confirmQuit();
    if (CanClose && sheetListener_) {
        sheetListener_->zoneGivenUp();
    }
}

void Tfiche_mere::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    application_.runHandler([&] { quitter_appli(this, canClose); });
    event->setAccepted(canClose);
}

bool Tfiche_mere::evenement_usb(sensor::WindowMessage& Message) {
    const sensor::DeviceEventHook::Outcome outcome = usbEvents_.handle(Message);
    if (outcome.linkStatus) {
        showLinkStatus(*outcome.linkStatus);
    }
    if (outcome.liveDistance) {
        showLiveDistance(*outcome.liveDistance);
    }
    return outcome.consumed;
}

void Tfiche_mere::showLiveDistance(int distance) {
    // Up to a thousand frames a second: the new text's width is found as cheaply as lab_kms's
    // font allows and held against the last one's, and a text as wide (most frames) leaves the
    // label's size as it is.
    const QString text = QString::number(distance);
    if (!liveDistanceWidths_) {
        liveDistanceWidths_.emplace(lab_kms->font());
    }
    const int width = liveDistanceWidths_->of(text);
    lab_kms->setText(text);
    if (width != liveDistanceWidth_) {
        liveDistanceWidth_ = width;
        fitToText(lab_kms);
    }
}

void Tfiche_mere::showLinkStatus(sensor::LinkStatus status) {
    linkStatusDisplay_.show(status);
}

// Green for a sensor that is read, red for every other state, with the state's own text.
void Tfiche_mere::paintLinkStatus(sensor::LinkStatus status) {
    const std::string_view text = linkStatusText(status);
    setCaption(port_connect, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    setSquareColour(Panel1, status == sensor::LinkStatus::Connected ? kGreen : kRed);
}

void Tfiche_mere::Button1Click(QObject*) {
    setFieldBackground(commentaire, clWindow);
    commentaire->setEnabled(true);
    commentaire->setFocus();
    VALIDER->setEnabled(true);
    ed_longueur_zr->setEnabled(true);
    // The last whole frame, the count that DIST shows: a click between the digit reports of a
    // frame would otherwise mix the new digits with the old (02999 between 01999 and 02000).
    landmarkText_ = roadbook::landmarkText(digitRegisters_.lastFrame());
    setCaption(lab_repere, landmarkText_);
}

void Tfiche_mere::VALIDERClick(QObject*) {
    appendLine(Memo1, lab_repere->text());
    appendLine(Memo2, commentaire->text());
    commentaire->clear();
    disable(commentaire);
    setFieldBackground(commentaire, cl3DLight);
    disable(VALIDER);
    corriger->setEnabled(true);
    setCaption(lab_repere, roadbook::kNoLandmarkPending);
    if (sheetListener_) {
        sheetListener_->landmarkValidated();
    }
}

void Tfiche_mere::corrigerClick(QObject*) {
    // Any failure, whatever step it comes from, ends in the same message; nothing is undone.
    correctedFrom_.reset();
    bool failed = false;
    try {
        QString measured = sheetTextHead(*Memo1, roadbook::kLandmarkScanLines);
        const roadbook::CorrectionOutcome outcome =
            roadbook::correctDistances(ed_longueur_zr->text(), measured);
        if (outcome.landmarkCount) {
            landmarkCount_ = *outcome.landmarkCount;
        }
        if (outcome.correctedList) {
            Memo3->setPlainText(*outcome.correctedList);
        }
        if (outcome.succeeded()) {
            correctedFrom_ = std::move(measured);
            enregistrerfichier->setEnabled(true);
        }
        failed = !outcome.succeeded();
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed) {
        dialogs_.showMessage(application_.title(),
                             QStringLiteral("Entrez une valeur correcte pour la fin de ZR"));
    }
    if (sheetListener_) {
        sheetListener_->distancesCorrected();
    }
}

void Tfiche_mere::enregistrerfichierClick(QObject*) {
    // Nothing is written, and the sheet stays, unless the file is to hold every landmark of the
    // sheet as the last correction left it.
    const QString measured = sheetText(*Memo1);
    if (const auto ready = roadbook::checkZrExport(measured, correctedFrom_); !ready) {
        dialogs_.showMessage(application_.title(), roadbook::zrExportRefusalText(ready.failure().kind));
        return;
    }
    const QString comments = sheetText(*Memo2);
    if (const std::optional<QString> question = roadbook::unequalListsQuestion(measured, comments);
        question && !dialogs_.confirmWarning(application_.title(), *question)) {
        return;
    }
    // The file holds the lists' first landmarkCount_ lines, every landmark of the sheet.
    Memo_copie = roadbook::zrFileText(sheetTextHead(*Memo3, landmarkCount_), comments, measured,
                                      landmarkCount_, CheckBox1->isChecked());
    const std::optional<QString> fileName = SaveDialog1.execute(dialogs_);
    if (!fileName) {
        return;
    }
    const roadbook::ZrWriteResult written =
        roadbook::writeZrFile(*fileName, roadbook::toWindows1252(Memo_copie));
    if (!written) {
        throw UserError(roadbook::zrWriteErrorText(written.failure(), QDir::toNativeSeparators(*fileName)));
    }
    Memo1->clear();
    Memo2->clear();
    Memo3->clear();
    Memo_copie.clear();
    correctedFrom_.reset();
    if (sheetListener_) {
        sheetListener_->zoneExported();
    }
}
