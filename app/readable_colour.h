#pragma once

#include <QColor>

// WCAG's contrast ratio of two colours, from 1 (the same lightness) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The least contrast a text needs against its background to stay readable, WCAG's for text.
inline constexpr double kReadableContrast = 4.5;

// The colour a text designed in `designed` is drawn in on `background`. On a light background
// (a light system palette's), the design's colour as it is. On a darker one, the design's colour
// moved towards white (on a dark palette) or black (on a mid grey that black stands out from
// better), keeping its hue, just enough to stand out by `contrast`, or all the way where even
// white or black falls short: blue stays blue and red red.
QColor readableOn(const QColor& designed, const QColor& background, double contrast = kReadableContrast);
