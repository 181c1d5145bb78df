#pragma once

#include "sensor/counter_decoder.h"

#include <QObject>
#include <thread>

class QLabel;

// The paced report path's floor: the least a program does to show a paced sensor's distance. A
// thread of its own reads the node, one report per read as the kernel gives them, and puts each
// data byte through the project's counter decoder; at each end of frame it posts the distance
// to the user-interface thread, which sets the label's text to it. No access layer, no queue of
// reports, no message of the application window, no hook, no check of the device's IDs.
class FloorReader final : public QObject {
public:
    explicit FloorReader(QLabel& label) : label_(label) {}
    ~FloorReader() override { join(); }
    FloorReader(const FloorReader&) = delete;
    FloorReader& operator=(const FloorReader&) = delete;

    // Reads `reports` reports off `node`, then closes it and ends; the node is the reader's.
    void start(int node, int reports);
    // Waits for the thread's end.
    void join();

protected:
    void customEvent(QEvent* event) override;

private:
    void read(int node, int reports);

    QLabel& label_;
    sensor::CounterDecoder decoder_;
    std::thread reader_;
};
