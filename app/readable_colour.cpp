#include "app/readable_colour.h"

#include <algorithm>
#include <cmath>

namespace {

// A light palette's window colour is at least this light: the systems' light palettes all are
// (Windows' #F0F0F0 is 0.87, Windows 2000's #D4D0C8 0.63), mid greys are not (#7F7F7F is 0.21).
constexpr double kLightPaletteLuminance = 0.5;

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// `colour` moved by `share` (0 to 1) of the way to `end`.
QColor mixed(const QColor& colour, const QColor& end, double share) {
    const auto mix = [share](int from, int to) {
        return static_cast<int>(std::lround(from + (to - from) * share));
    };
    return QColor(mix(colour.red(), end.red()), mix(colour.green(), end.green()),
                  mix(colour.blue(), end.blue()));
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& designed, const QColor& background, double contrast) {
    if (relativeLuminance(background) >= kLightPaletteLuminance) {
        return designed;
    }
    // Towards whichever of white and black stands out more from the background.
    const QColor end = contrastRatio(Qt::white, background) > contrastRatio(Qt::black, background)
                           ? QColor(Qt::white)
                           : QColor(Qt::black);
    // The least share of it that is enough, to a 256th: the contrast grows with the share.
    int low = 0;
    int high = 256;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (contrastRatio(mixed(designed, end, middle / 256.0), background) >= contrast) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return mixed(designed, end, low / 256.0);
}
