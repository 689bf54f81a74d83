/*
 * Converts a file's size into bytes per strip unit, then counts the bytes done in those units.
 */
#include "gui/batch/progressstrip.h"

namespace vxn::gui {

qint64 UnitBytesFor(qint64 size) {
    const qint64 quotient = size / kStripUnits;
    const qint64 twiceRest = (size % kStripUnits) * 2;
    // Halves round to even: 450 bytes gives quotient 1 and twiceRest 300, and since 1 is odd the
    // result is 2.
    if (twiceRest > kStripUnits || (twiceRest == kStripUnits && quotient % 2 == 1))
        return quotient + 1;
    return quotient;
}

qint64 StripUnitsFor(qint64 done, qint64 size) {
    const qint64 unitBytes = UnitBytesFor(size);
    return unitBytes > 0 ? done / unitBytes : -1;
}

} // namespace vxn::gui
