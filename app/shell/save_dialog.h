#pragma once

#include "app/shell/dialogs.h"

#include <optional>

// The file-save dialog SaveDialog1 as the window keeps it: its settings, and the name the user
// accepted last, shown the next time it opens.
class SaveDialog {
public:
    // `filter` is "description|pattern", one entry.
    SaveDialog(const QString& defaultExtension, const QString& filter);

    // Shows the dialog; the accepted full name, or nothing when cancelled (the last name stays).
    std::optional<QString> execute(Dialogs& dialogs);

    const SaveDialogSettings& settings() const { return settings_; }

private:
    SaveDialogSettings settings_;
};
