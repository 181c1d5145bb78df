/*
 * Joins the registers in array order without checking their range; a negative one brings its minus
 * sign.
 */
#include "roadbook/landmark_text.h"

namespace roadbook {

QString landmarkText(const std::array<std::int32_t, 5>& digitRegisters) {
    QString text;
    for (const std::int32_t digit : digitRegisters) {
        text += QString::number(digit);
    }
    return text;
}

} // namespace roadbook
