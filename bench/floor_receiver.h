#pragma once

#include <QObject>

class QLabel;

// The report path's floor: bare posted events whose handler only counts them and, at every
// sixth (where a frame's end-of-frame byte would be), sets a label's text to that frame's
// distance, firstDistance + k, as the window does with the live distance.
class FloorReceiver final : public QObject {
public:
    explicit FloorReceiver(QLabel& label);

    // Starts a new run: the count goes back to 0.
    void startRun(int firstDistance);

    // Posts one bare event to this receiver; any thread.
    void post();

    int handled() const { return handled_; }

protected:
    void customEvent(QEvent* event) override;

private:
    QLabel& label_;
    int firstDistance_ = 0;
    int handled_ = 0;
};
