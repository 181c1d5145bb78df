#pragma once

#include <QProxyStyle>

// The style of the system, with hints that pop up after the mouse has rested 500 ms on a control.
class HintTimingStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
