// The overview: the screen shown after login, one row for every room the user follows (name,
// anaesthesia phase, heart rate, saturation, end-tidal CO2 and a bubble counting the room's
// pages) under a header of column icons. A tap on the left part of a row opens the room's
// waveforms; a tap on the bubble column opens the room's most urgent page on the alert screen.
//
// A page is an alert record of "AlertMessages" (store "main") whose sender is the room's name;
// answered pages count too, with their lowered priority (p - 10).
//
// The login builds the overview and the room-list refresh renews its rows through the two entries
// that app/shell/screens.h declares (init_gui_overview, overview_rows_reset).
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tavimo {

// Adds the six header icons to g: x the header's left edge, y the bottom of its icons.
void header_row(const Value& g, const Value& x, const Value& y);

// The room list's callback, after a tap has set its `current` row. Left of x 270 it opens the
// room's waveforms (mode 8, "Screen: Waveforms"); from x 270 on it opens the room's most urgent
// page (mode 0, "Screen: Messaging", then the alert list's selection), or does nothing when the
// room has no pages. A row beyond the user's rooms ("myRooms") is ignored.
void overview_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

// The number of the room's pages.
int64_t page_number_get(const Value& room);
// The highest priority among the room's pages; -10 when the list holds pages of other rooms only,
// 0 when it is empty or absent.
Value highest_priority_value_of_pages_get(const Value& room);
// The index in "AlertMessages" of the room's page with the highest priority, the oldest among
// equals; 0 when the room has none.
int64_t highest_priority_message_row_get(const Value& room);

}  // namespace tavimo
