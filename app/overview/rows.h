// The rows of the overview's room list and the room filter.
//
// A row knows only its room's name; each time it is drawn it reads the room's pages from
// "AlertMessages" of store "main" and the phase and vital signs from the room's own store ("phase",
// "hr", "hr_source", "spo2", "co2_et", as the communication thread stored them), so a new server
// reply shows at the next frame. A key that is missing or false shows nothing, nor does a phase
// other than 0 to 3. A vital sign is shown as the digits of its integer part only when it is a
// finite number within its plausible range (heart rate 0 to 300 /min, saturation 0 to 100 %,
// end-tidal CO2 0 to 150 mmHg) whose digits fit the column; any other value shows the mark "?"
// and is logged once with a WARNING line, never a part of its digits.
#pragma once

#include "core/value.h"

namespace tavimo {

// One row procedure per element of "myRooms", in its order; the empty list when "myRooms" is not
// a list.
Value build_numeric_list();

// The row procedure of a room: called as (g id x y w h selected), it draws the room's name, its
// phase image, heart rate (coloured by its source: ECG1 or none Green, PLETH White, BP1 Red, any
// other DarkGray), saturation, end-tidal CO2 in mmHg (the stored kPa times 7.5) and, when the
// room has pages, the bubble with their number in the colour of the highest one.
Value numeric_list_element(const Value& room);

}  // namespace tavimo
