// The input pane's state in its container, for the pane's own sources: reads and writes of the
// string keys, and widget property shorthands. Internal to gui/panes.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/value.h"
#include "gui/frame/glgui.h"

namespace tavimo::inputpane_detail {

inline Value pane(const Value& g, const char* key) { return glgui_get(g, Value(key)); }
inline void pane_set(const Value& g, const char* key, const Value& v) { glgui_set(g, Value(key), v); }

// A property of the pane's widget stored under key ("InputPanelistw" ...).
inline Value get(const Value& g, const char* widget, const Value& prop) {
  return glgui_widget_get(g, pane(g, widget), prop);
}
inline void set(const Value& g, const char* widget, const Value& prop, const Value& v) {
  glgui_widget_set(g, pane(g, widget), prop, v);
}
// Property keys are key:: symbols; a name in a string would be a different key.
Value get(const Value& g, const char* widget, const char* prop) = delete;
void set(const Value& g, const char* widget, const char* prop, const Value& v) = delete;

// Element i of a list, false when i is not an index of it.
inline Value element(const Value& lst, const Value& i) {
  if (!i.is_real() || !std::isfinite(i.to_double())) return Value(false);
  double d = i.to_double();
  if (d < 0) return Value(false);
  int64_t k = static_cast<int64_t>(d);
  const Value* p = &lst;
  for (int64_t n = 0; n < k && p->is_pair(); n++) p = &p->cdr();
  return p->is_pair() ? p->car() : Value(false);
}

inline bool is_kind(const Value& kind, const char* name) { return kind.is_symbol() && kind.symbol_name() == name; }

}  // namespace tavimo::inputpane_detail
