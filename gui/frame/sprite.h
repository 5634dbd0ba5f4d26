// Sprite: one image drawn at (x, y), at its own size or at (w, h) when those are set, turned by
// `angle` degrees about its centre and tinted by `color`. `x` and `y` are read dynamically, so a
// sprite can follow any computed position. Without an image it is inert: not drawn, taking no
// events.
//
// Callbacks, each called with (g id) and any value but false called: `presscallback` on a press
// inside, `releasecallback` on a release inside (wherever the press was), `rendercallback` after
// every draw. The hit area is the unrotated rectangle; the sprite takes every event inside it.
#pragma once

#include <initializer_list>
#include <span>

#include "core/value.h"

namespace tavimo {

// glgui_sprite(g, {key, value, ...}) -> widget id: a sprite with its defaults, then each pair set
// with glgui_widget_set in order (a later pair for the same key wins). An odd number of settings
// raises an Error before anything is added.
Value glgui_sprite(const Value& g, std::span<const Value> settings);
Value glgui_sprite(const Value& g, std::initializer_list<Value> settings = {});

namespace glgui {
void sprite_draw(const Value& g, const Value& id);
bool sprite_input(const Value& g, const Value& id, int type, const Value& x, const Value& y);

// The procedures above as the widget tables hold them.
const Value& sprite_draw_handle();
const Value& sprite_input_handle();
}  // namespace glgui

}  // namespace tavimo
