#pragma once

#include <QtGlobal>

namespace vxn::gui {

// The progress strip counts a file in 300 units: its width at the window's smallest size, one unit a
// pixel; a wider window stretches the units. The tray tip's percentage is a third of them.
inline constexpr int kStripUnits = 300;

// Bytes per unit: `size` / 300 rounded to the nearest whole number, halves to the even neighbour. 0
// for files of 150 bytes or less, whose strip moves only when they are read whole.
qint64 UnitBytesFor(qint64 size);

// The strip's units for `done` of `size` bytes (past 300 near the end of some sizes, as the rounded
// unit is smaller than a third of a percent); -1 for a file too small to count in units.
qint64 StripUnitsFor(qint64 done, qint64 size);

} // namespace vxn::gui
