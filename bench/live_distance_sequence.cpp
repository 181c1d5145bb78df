/*
 * Compares the label with the next expected distance whenever its text has changed, and keeps the
 * first mismatch.
 */
#include "bench/live_distance_sequence.h"

#include <QLabel>

// The text already there is taken as seen, so what an earlier run left is no fault.
LiveDistanceSequence::LiveDistanceSequence(const QLabel& label, int firstDistance)
    : label_(label), firstDistance_(firstDistance), lastText_(label.text()) {}

void LiveDistanceSequence::beforeMessage() {
    ++messages_;
    look();
}

int LiveDistanceSequence::finish() {
    look();
    return framesSeen_;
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
    // From 10000 with two frames seen, only "10002" counts.
    if (text == QString::number(firstDistance_ + framesSeen_)) {
        ++framesSeen_;
    } else {
        fault_ =
            QStringLiteral("after %1 frames in order, the label showed \"%2\"").arg(framesSeen_).arg(text);
    }
}
