// The date picker: three vertical value wheels side by side (month by name, day of the month,
// year), held together by a picker widget of the same container that is neither drawn nor offered
// events. Its `value` is the chosen date as the local midnight at its start, in seconds; `datemin`
// and `datemax` bound the dates that can be dialled.
//
// After a release on any wheel the picker reads the three wheels, brings the date into the
// permitted range and into the length of its month (29 February in leap years), narrows the month
// and day wheels to what may be dialled, stores the date's midnight in `value`, moves the wheels
// to it and calls the client's `callback` with (container, picker id).
//
// A client moves, hides or shows the picker, or shows another date, by writing `x`, `y`, `hidden`
// or `value` with glgui_widget_set; colours and fonts are forwarded the same way (`colorvalue`,
// `colorshade`, `bignumfnt`, `smlnumfnt`, `bigmonthfnt`, `smlmonthfnt`). These writes move the
// wheels at once and do not call the client's callback.
#pragma once

#include "core/value.h"

namespace tavimo {

// glgui_datewheels(g, x, y, w, h, datemin, datemax, colorvalue, colorshade, bignumfnt, smlnumfnt,
// bigmonthfnt, smlmonthfnt) -> picker id. The month wheel stands at x (110 wide), the day wheel at
// x + 111 (45 wide), the year wheel at x + 157 (60 wide), all 144 high; w and h are kept only.
// datemin false means 0; datemax false means the local midnight starting 31 December of the year
// after now, and a datemax beyond 2147483600 is cut to it. The picker starts at the date of now
// (sys::now, or 1329515282 while the clock is not set), or at datemax when now is out of range.
Value glgui_datewheels(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                       const Value& datemin, const Value& datemax, const Value& colorvalue, const Value& colorshade,
                       const Value& bignumfnt, const Value& smlnumfnt, const Value& bigmonthfnt,
                       const Value& smlmonthfnt);

namespace glgui {
// The picker's update handler: forwards a write of the picker's properties to its wheels.
void datewheel_update(const Value& g, const Value& id, const Value& key, const Value& value);
const Value& datewheel_update_handle();

// A new wheel callback of the picker: takes (container, wheel id, anything...) and recomputes the
// picker's date from its wheels as described above.
Value datewheels_callback(const Value& picker, const Value& monthwheel, const Value& daywheel, const Value& yearwheel);

// The local day of the month (1-31), month index (0-11) and year of an instant.
Value datewheels_get_day(const Value& seconds);
Value datewheels_get_month(const Value& seconds);
Value datewheels_get_year(const Value& seconds);
// The local midnight starting 31 December of the year after the instant's year.
Value datewheels_get_end_of_next_year(const Value& seconds);
}  // namespace glgui

}  // namespace tavimo
