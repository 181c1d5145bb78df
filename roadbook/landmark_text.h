#pragma once

#include <array>
#include <cstdint>
#include <QString>

namespace roadbook {

// What lab_repere shows when no landmark waits for validation.
inline const QString kNoLandmarkPending = QStringLiteral(".....");

// The landmark text of a capture: the plain decimal texts of the five digit registers joined,
// ten-thousands first. Registers 0 to 9 give five digits (01234); one of 10 to 15 gives two
// characters for its position (0 1 2 12 5 gives 012125).
QString landmarkText(const std::array<std::int32_t, 5>& digitRegisters);

} // namespace roadbook
