#pragma once

class QApplication;

// Puts the whole program in French, Qt's own dialog texts included, whatever the system's
// language, and gives the hints their timing. Call once, right after the QApplication is created.
void setUpFrenchUserInterface(QApplication& application);
