/*
 * Keeps a container's widgets in one table: each widget table sits under its integer id, beside a
 * drawing-order list and the last id issued. Adding builds the widget from key/value pairs, files
 * it under count+1 and appends that id. Deleting blanks the entry and filters the id out of the
 * list. Reads answer false for a missing widget or key, and each widget write runs the widget's
 * update handle afterwards.
 */
#include "core/number.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "platform/events.h"

namespace tavimo {

namespace {
// Each key Value is built once, on the first call, and reused by every later call.
const Value& k_widget_list() {
  static const Value s = key::widget_list;
  return s;
}
const Value& k_widget_count() {
  static const Value s = key::widget_count;
  return s;
}

// The widget table under id, or false.
Value widget_of(const Value& gui, const Value& id) { return table_ref(gui, id, Value(false)); }
}  // namespace

Value make_glgui(const Value& xofs, const Value& yofs) {
  Value g = Value::table();
  table_set(g, k_widget_list(), Value());
  table_set(g, k_widget_count(), Value(0));
  table_set(g, key::xofs, xofs);
  table_set(g, key::yofs, yofs);
  return g;
}

Value glgui_widget_add(const Value& gui, std::span<const Value> props) {
  Value w = Value::table();
  // Properties come as key, value, key, value; a trailing key without a value is ignored.
  for (size_t i = 0; i + 1 < props.size(); i += 2) table_set(w, props[i], props[i + 1]);
  // Ids start at 1 and follow the stored count, which deletion leaves as it is: after add, add and
  // a delete of 2, the next add returns 3.
  Value id = table_ref(gui, k_widget_count(), Value(0)) + 1;
  table_set(gui, id, w);
  table_set(gui, k_widget_list(), list_append(table_ref(gui, k_widget_list(), Value()), list({id})));
  table_set(gui, k_widget_count(), id);
  return id;
}

Value glgui_widget_add(const Value& gui, std::initializer_list<Value> props) {
  return glgui_widget_add(gui, std::span<const Value>(props.begin(), props.size()));
}

Value glgui_widget_get(const Value& gui, const Value& id, const Value& key) {
  Value w = widget_of(gui, id);
  if (!w.is_table()) return Value(false);
  return table_ref(w, key, Value(false));
}

Value glgui_widget_get_dyn(const Value& gui, const Value& id, const Value& key) {
  Value v = glgui_widget_get(gui, id, key);
  if (v.is_procedure()) return v(gui, id, glgui_width_get(), glgui_height_get());
  return v;
}

bool glgui_widget_set(const Value& gui, const Value& id, const Value& key, const Value& value) {
  Value w = widget_of(gui, id);
  if (!w.is_table()) return false;
  table_set(w, key, value);
  Value update = table_ref(w, key::update_handle, Value(false));
  // The update handle runs only after the new value is stored, so it sees the widget already
  // changed.
  if (update.truthy()) update(gui, id, key, value);
  return true;
}

void glgui_widget_setglobal(const Value& gui, const Value& key, const Value& value) {
  for (auto& id : list_to_vector(table_ref(gui, k_widget_list(), Value()))) glgui_widget_set(gui, id, key, value);
}

void glgui_widget_delete(const Value& gui, const Value& id) {
  if (!widget_of(gui, id).is_table()) return;
  table_set(gui, id, Value(false));
  ListBuilder rest;
  for (auto& x : list_to_vector(table_ref(gui, k_widget_list(), Value())))
    if (!equal(x, id)) rest.push(x);
  table_set(gui, k_widget_list(), rest.finish());
}

Value glgui_get(const Value& gui, const Value& key) { return table_ref(gui, key, Value(false)); }
void glgui_set(const Value& gui, const Value& key, const Value& value) { table_set(gui, key, value); }

namespace {
int surface(const Value& v) { return v.is_fixnum() ? static_cast<int>(v.as_fixnum()) : 0; }
}  // namespace

// With rotate 1 or 2 the surface's sides swap, so a 480x800 surface gives width 800 and height
// 480; a side that is not a fixnum counts as 0.
int glgui_width_get() { return surface((glgui::rotate == 1 || glgui::rotate == 2) ? app::height : app::width); }
int glgui_height_get() { return surface((glgui::rotate == 1 || glgui::rotate == 2) ? app::width : app::height); }

}  // namespace tavimo
