#pragma once

#include "bench/display_latency.h"

#include <functional>
#include <QObject>
#include <vector>

class QLabel;

// Watches a distance label's paints during a run of frames whose distances are
// firstDistance + k: records each paint that shows one of them, and calls `lastFramePainted`
// once the last frame's distance was painted. Paints of other texts are left out.
class PaintWatch final : public QObject {
public:
    PaintWatch(QLabel& label, int firstDistance, int frameCount, std::function<void()> lastFramePainted);
    ~PaintWatch() override;

    const std::vector<bench::FramePaint>& paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel& label_;
    const int firstDistance_;
    const int frameCount_;
    std::function<void()> lastFramePainted_;
    std::vector<bench::FramePaint> paints_;
};
