#pragma once

#include "app/shell/dialogs.h"

#include <optional>

class ProgramSettings;

// The file-save dialog SaveDialog1 as the window keeps it: its settings, the name the user
// accepted last, shown the next time it opens, and the folder it opens in: that name's folder,
// else the folder of the last name accepted in an earlier run, else the user's documents. Never
// the program's current folder, which is its installation folder when started from a menu.
class SaveDialog {
public:
    // `filter` is "description|pattern", one entry.
    SaveDialog(const QString& defaultExtension, const QString& filter);

    // From now on the folder of each accepted name is kept in `settings` for the next run, and
    // the first dialog opens in the one kept there. `settings` must outlive the dialog.
    void rememberFolderIn(ProgramSettings& settings);

    // Shows the dialog; the accepted full name, or nothing when cancelled (the last name stays).
    std::optional<QString> execute(Dialogs& dialogs);

private:
    QString openingFolder() const;

    SaveDialogSettings settings_;
    ProgramSettings* remembered_ = nullptr;
};
