/*
 * WidgetKind wraps a kind's C++ draw and input functions into named procedure values once, at
 * construction. add flattens the kind's defaults, the caller's properties and whichever handles
 * exist into one key/value span for glgui_widget_add.
 */
#include "gui/frame/widget.h"

#include <span>

#include "core/number.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"

namespace tavimo::glgui {

WidgetKind::WidgetKind(std::string name, DrawFn draw, InputFn input, std::initializer_list<Prop> defaults)
    : name_(std::move(name)), defaults_(defaults) {
  if (draw)
    draw_handle_ = Value::procedure("glgui:" + name_ + "-draw", 2, 2, [draw](std::span<const Value> a) {
      draw(a[0], a[1]);
      return Value::void_();
    });
  if (input)
    input_handle_ = Value::procedure("glgui:" + name_ + "-input", 5, 5, [input](std::span<const Value> a) {
      // The event type is turned into an int, and the bool answer is wrapped in a Value.
      return Value(input(a[0], a[1], static_cast<int>(a[2].to_int()), a[3], a[4]));
    });
}

WidgetKind::WidgetKind(std::string name, DrawFn draw, ValueInputFn input, std::initializer_list<Prop> defaults)
    : WidgetKind(std::move(name), draw, static_cast<InputFn>(nullptr), defaults) {
  input_handle_ = Value::procedure("glgui:" + name_ + "-input", 5, 5,
                                   [input](std::span<const Value> a) { return input(a[0], a[1], a[2], a[3], a[4]); });
}

Value WidgetKind::add(const Value& g, std::initializer_list<Prop> props) const {
  std::vector<Value> all;
  // Defaults come first, then the caller's properties, then the handles.
  for (auto& p : defaults_) all.insert(all.end(), {p.key, p.value});
  for (auto& p : props) all.insert(all.end(), {p.key, p.value});
  if (draw_handle_.is_procedure()) all.insert(all.end(), {key::draw_handle, draw_handle_});
  if (input_handle_.is_procedure()) all.insert(all.end(), {key::input_handle, input_handle_});
  return glgui_widget_add(g, std::span<const Value>(all));
}

bool Rect::contains(const Value& px, const Value& py) const { return x < px && px < x + w && y < py && py < y + h; }

Rect rect_of(const Value& g, const Value& id) {
  Rect r;
  r.x = wdyn(g, id, key::x);
  r.y = wdyn(g, id, key::y);
  r.w = wdyn(g, id, key::w);
  r.h = wdyn(g, id, key::h);
  return r;
}

}  // namespace tavimo::glgui
