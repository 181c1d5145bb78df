#include "live_distance_sequence.h"

#include <QEvent>
#include <QLabel>

LiveDistanceSequence::LiveDistanceSequence(QObject& applicationWindow, const QLabel& label, int firstDistance)
    : applicationWindow_(applicationWindow), label_(label), firstDistance_(firstDistance),
      lastText_(label.text()) {
    applicationWindow_.installEventFilter(this);
}

LiveDistanceSequence::~LiveDistanceSequence() {
    applicationWindow_.removeEventFilter(this);
}

int LiveDistanceSequence::finish() {
    look();
    return framesSeen_;
}

bool LiveDistanceSequence::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &applicationWindow_ && event->type() >= QEvent::User) {
        ++messages_;
        look();
    }
    return QObject::eventFilter(watched, event);
}

void LiveDistanceSequence::look() {
    const QString text = label_.text();
    if (text == lastText_) {
        return;
    }
    lastText_ = text;
    if (!fault_.isEmpty()) {
        return;
    }
    if (text == QString::number(firstDistance_ + framesSeen_)) {
        ++framesSeen_;
    } else {
        fault_ =
            QStringLiteral("after %1 frames in order, the label showed \"%2\"").arg(framesSeen_).arg(text);
    }
}
