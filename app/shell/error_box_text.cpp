/*
 * Closes an error message, judging by its last character's code.
 */
#include "app/shell/error_box_text.h"

QString errorBoxText(const QString& message) {
    // back() needs a non-empty string.
    if (!message.isEmpty() && message.back() > u'.') {
        return message + u'.';
    }
    return message;
}
