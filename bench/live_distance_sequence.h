#pragma once

#include <QString>

class QLabel;

// Checks that the distance label takes every frame's distance, firstDistance + k, in order:
// it looks at the label before each message the application window handles (so between any
// two reports) and once more at the end. It also counts those messages: one per report.
class LiveDistanceSequence {
public:
    LiveDistanceSequence(const QLabel& label, int firstDistance);

    // Called before each message of the application window is handled.
    void beforeMessage();

    // Looks at the label a last time; the number of frames seen in order.
    int finish();
    // The first text out of order, or empty when there was none.
    const QString& fault() const { return fault_; }
    int messages() const { return messages_; }

private:
    void look();

    const QLabel& label_;
    const int firstDistance_;
    QString lastText_;
    int framesSeen_ = 0;
    int messages_ = 0;
    QString fault_;
};
