// The time picker: two vertical value wheels side by side, hours (00-23) and minutes (00-59), both
// wrapping around, held together by a picker widget of the same container that is neither drawn
// nor offered events. After a release on either wheel the picker's `value` is the local instant of
// that hour and minute on 1 January 1970, and the client's `callback` is called with
// (container, picker id); until then it is the instant of creation.
//
// A client moves, hides or shows the picker, or shows another time, by writing `x`, `y`, `hidden`
// or `value` with glgui_widget_set, or with glgui_timewheels_set_time; colours and fonts are
// forwarded the same way (`colorvalue`, `colorshade`, `bigfnt`, `smlfnt`). These writes move the
// wheels at once and do not call the client's callback.
#pragma once

#include "core/value.h"

namespace tavimo {

// glgui_timewheels(g, x, y, w, h, colorvalue, colorshade, bigfnt, smlfnt) -> picker id. The hour
// wheel stands at x, the minute wheel at x + 46, each 45 wide and 144 high; w and h are kept only.
// The picker starts at sys::now.
Value glgui_timewheels(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                       const Value& colorvalue, const Value& colorshade, const Value& bigfnt, const Value& smlfnt);

// Shows the time of the texts hour and minute ("07", "30"): the picker's `value` becomes the local
// instant of that time on 1 January 1970 and the wheels move to it; the client's callback is not
// called. False when the container has no such widget, and false with a log line, the picker
// unchanged, when the texts do not read as a time of day.
bool glgui_timewheels_set_time(const Value& g, const Value& id, const Value& hour, const Value& minute);

namespace glgui {
// The picker's update handler: forwards a write of the picker's properties to its wheels.
void timewheel_update(const Value& g, const Value& id, const Value& key, const Value& value);
const Value& timewheel_update_handle();

// A new wheel callback of the picker: takes (container, wheel id, anything...) and sets the
// picker's value from its wheels.
Value timewheels_callback(const Value& picker, const Value& hourwheel, const Value& minutewheel);

// The local hour (0-23) and minute (0-59) of an instant.
Value timewheels_get_hour(const Value& seconds);
Value timewheels_get_minute(const Value& seconds);
}  // namespace glgui

}  // namespace tavimo
