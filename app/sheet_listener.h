#pragma once

class QLineEdit;
class QPlainTextEdit;

// What the main window tells of its measurement sheet, so that the zone journal need not know
// the window: the window calls its listener at the end of each handler that changed the sheet,
// on the window's thread, once the handler's work is done. Hand edits of the lists and of the
// length field are no handler's: a listener follows them on the controls themselves.
class SheetListener {
public:
    virtual ~SheetListener() = default;

    // A landmark and its comment were appended to the sheet.
    virtual void landmarkValidated() = 0;
    // A correction ran; it may have failed after changing the corrected list.
    virtual void distancesCorrected() = 0;
    // The ZR file is on the disk, and the three lists were emptied for the next zone.
    virtual void zoneExported() = 0;
    // The operator gave the zone up, "&Oui" to the close question: the program ends next.
    virtual void zoneGivenUp() = 0;
};

// The window's controls that hold the sheet, read-only, for a listener to read and follow.
struct SheetControls {
    const QPlainTextEdit* measuredList;  // Memo1
    const QPlainTextEdit* commentList;   // Memo2
    const QPlainTextEdit* correctedList; // Memo3
    const QLineEdit* trueLength;         // ed_longueur_zr
};
