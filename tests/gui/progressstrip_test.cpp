/*
 * Checks UnitBytesFor and StripUnitsFor for the progress strip against tabulated sizes.
 */
#include "gui/batch/progressstrip.h"

#include <gtest/gtest.h>

namespace vxn::gui {

// The unit is a three-hundredth of the size, rounded half to even: 450 gives 1.5, then 2; 750
// gives 2.5, then 2.
TEST(ProgressStrip, UnitBytesRoundsHalvesToEven) {
    const struct {
        qint64 size, unitBytes;
    } cases[] = {{0, 0}, {150, 0}, {151, 1}, {450, 2}, {750, 2}, {4620, 15}, {3221225472LL, 10737418}};
    for (const auto& c : cases)
        EXPECT_EQ(UnitBytesFor(c.size), c.unitBytes) << c.size;
}

// 4620 bytes use units of 15, so 4620 done gives 308 units; a zero unit gives -1.
TEST(ProgressStrip, UnitsCountWholeUnitsAndNoneForTinyFiles) {
    const struct {
        qint64 done, size, units;
    } cases[] = {{0, 4620, 0},      {14, 4620, 0},           {15, 4620, 1},  {4620, 4620, 308},
                 {512, 1 << 20, 0}, {1 << 20, 1 << 20, 300}, {100, 150, -1}, {0, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(StripUnitsFor(c.done, c.size), c.units) << c.done << " of " << c.size;
}

} // namespace vxn::gui
