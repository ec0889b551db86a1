/*
 * Measures a font to get the base sizes of its dialog units and does the rounded scaling behind
 * conversions both ways.
 */
#include "runtime/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>

#include <cstdlib>
#include <limits>

namespace rt {

DialogUnits DialogUnits::forFont(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Adding 26, half of 52, rounds the average to the nearest pixel: a width of 338 gives 364 /
    // 52 = 7, 337 gives 6.
    return DialogUnits((width + 26) / 52, metrics.height());
}

std::int32_t DialogUnits::mulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0)
        return -1;
    const bool negative = ((a < 0) != (b < 0)) != (c < 0);
    // Rounded on magnitudes, so halves move away from zero: -3 * 6 / 4 gives (18 + 2) / 4 = 5,
    // then -5.
    const std::int64_t magnitude =
        (std::llabs(a) * std::llabs(b) + std::llabs(c) / 2) / std::llabs(c);
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (result < std::numeric_limits<std::int32_t>::min() + 1)
        return std::numeric_limits<std::int32_t>::min() + 1; // never the no-value marker
    return static_cast<std::int32_t>(result);
}

} // namespace rt
