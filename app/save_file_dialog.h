#pragma once

#include "app/shell/dialogs.h"

#include <optional>
#include <QString>

class QWidget;

// The file-save dialog, application-modal, over `owner` (none: over the window that has the
// focus): it opens in the settings' folder on the name of their file, and asks before it accepts
// a file that exists. The accepted full name with '/' separators, or nothing when cancelled.
// One implementation per platform: Windows' own dialog (windows/), Qt's elsewhere.
std::optional<QString> showSaveFileDialog(const SaveDialogSettings& settings, QWidget* owner);
