// GUI containers and widgets. A container is a table holding its widgets by integer id, the
// drawing order (`widget-list`), the last id issued (`widget-count`) and an offset (`xofs`,
// `yofs`); a widget is a table of properties keyed by symbols. Rendering and event dispatch walk
// the containers of the current screen.
#pragma once

#include <initializer_list>
#include <span>

#include "core/value.h"

namespace tavimo {

// ---- containers and widget properties ----
Value make_glgui(const Value& xofs = Value(0), const Value& yofs = Value(0));
// Adds a widget built from key/value pairs; returns its id.
Value glgui_widget_add(const Value& gui, std::span<const Value> props);
Value glgui_widget_add(const Value& gui, std::initializer_list<Value> props);
Value glgui_widget_get(const Value& gui, const Value& id, const Value& key);
// Like glgui_widget_get, but a procedure is called with (gui, id, logical width, logical height).
Value glgui_widget_get_dyn(const Value& gui, const Value& id, const Value& key);
bool glgui_widget_set(const Value& gui, const Value& id, const Value& key, const Value& value);
void glgui_widget_setglobal(const Value& gui, const Value& key, const Value& value);
void glgui_widget_delete(const Value& gui, const Value& id);
Value glgui_get(const Value& gui, const Value& key);
void glgui_set(const Value& gui, const Value& key, const Value& value);
// The logical screen size: the drawing surface, swapped while turned a quarter turn.
int glgui_width_get();
int glgui_height_get();

// Shorthands used by widget code: the plain and dynamic reads of a widget property, keyed by the
// symbols of gui/frame/keys.h (wget(g, id, key::x)). The forms taking a name intern it on every
// call; they stay for code that builds a key's name at run time.
inline Value wget(const Value& g, const Value& id, const Value& key) { return glgui_widget_get(g, id, key); }
inline Value wdyn(const Value& g, const Value& id, const Value& key) { return glgui_widget_get_dyn(g, id, key); }
inline Value wget(const Value& g, const Value& id, const char* key) { return glgui_widget_get(g, id, sym(key)); }
inline Value wdyn(const Value& g, const Value& id, const char* key) { return glgui_widget_get_dyn(g, id, sym(key)); }

// ---- rendering, dispatch and orientation ----
void glgui_render(std::span<const Value> guis);
// guis is one container or a list of them.
void glgui_event(const Value& guis, int type, const Value& x, const Value& y);
void glgui_orientation_set(const Value& code);
void glgui_suspend();
void glgui_resume();
void glgui_modal_set(const Value& flag);
void glgui_propagate_set(const Value& flag);

namespace glgui {
// Frame state of the toolkit.
extern bool active;
extern Value modalstate;
extern Value propagate;
extern int rotate;
}  // namespace glgui

}  // namespace tavimo
