#pragma once

// Dialog units: a horizontal unit is a quarter of the font's average character width (the
// width of "A".."Z" "a".."z" over 52), a vertical unit an eighth of its height. Every position
// and size of a definition, a status zone or a remembered placement goes through this one
// conversion, so that dialog units -> pixels -> dialog units gives back the same numbers.

#include <cstdint>

class QFont;

namespace rt {

class DialogUnits {
public:
    DialogUnits(int baseX, int baseY)
        : baseX_(baseX > 0 ? baseX : 1), baseY_(baseY > 0 ? baseY : 1) {}
    static DialogUnits forFont(const QFont& font);

    int baseX() const { return baseX_; }
    int baseY() const { return baseY_; }
    int toPixelsX(std::int32_t du) const { return mulDiv(du, baseX_, 4); }
    int toPixelsY(std::int32_t du) const { return mulDiv(du, baseY_, 8); }
    std::int32_t toUnitsX(int px) const { return mulDiv(px, 4, baseX_); }
    std::int32_t toUnitsY(int px) const { return mulDiv(px, 8, baseY_); }

    // a * b / c rounded half away from zero, without overflow.
    static std::int32_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c);

private:
    int baseX_;
    int baseY_;
};

} // namespace rt
