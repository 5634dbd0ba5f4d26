// The drawing area: a widget on which the user draws free-hand strokes into the current channel
// (`index`) of its drawing surface (gui/panes/drawsurface.h). A press inside sets a dot, or draws
// from the last point when a stroke is in progress; motion inside during a stroke draws from point
// to point; a release inside sets a dot and ends the stroke. Every event outside the box ends a
// stroke without drawing. Ink is always full (255); the current channel is uploaded after every
// event that draws. Each event inside the box is taken.
//
// The surface is sized once from the constructor's w and h, one pixel per unit of the pointer;
// every channel is drawn stretched over the widget's box in its colour, later channels on top.
// `x` `y` `w` `h` are read dynamically; `oldx` `oldy` hold the last point of a stroke (false when
// there is none); `callback` is kept for the application and not called.
#pragma once

#include "core/value.h"

namespace tavimo {

// Adds a drawing area with channel 0 named name, in Red; returns its id.
Value glgui_drawingarea(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                        const Value& name);

namespace glgui {
void drawingarea_draw(const Value& g, const Value& id);
bool drawingarea_input(const Value& g, const Value& id, int type, const Value& mx, const Value& my);
// The procedures above as the widget table holds them.
const Value& drawingarea_draw_handle();
const Value& drawingarea_input_handle();
}  // namespace glgui

}  // namespace tavimo
