/*
 * Filters Qt's messages, dropping one exact warning.
 */
#include "bench/quiet_size_hints.h"

#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler previous = nullptr;

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        message == QLatin1String("This plugin does not support propagateSizeHints()")) {
        return;
    }
    previous(type, context, message);
}

} // namespace

void dropSizeHintWarnings() {
    // A second call would store handle() itself in `previous`, and passing a message on would
    // recurse without end.
    previous = qInstallMessageHandler(handle);
}
