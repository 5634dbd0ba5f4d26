// What a kind of widget is: its name, how it draws and takes events, and the properties a new one
// starts with. The `draw-handle` and `input-handle` procedures that the widget tables hold are made
// from it once, so each widget file reads: descriptor, constructor, draw, input.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/value.h"

namespace tavimo::glgui {

using DrawFn = void (*)(const Value& g, const Value& id);
using InputFn = bool (*)(const Value& g, const Value& id, int type, const Value& x, const Value& y);
// An input procedure that sees the event type as given and answers a value of its own.
using ValueInputFn = Value (*)(const Value& g, const Value& id, const Value& type, const Value& x, const Value& y);

// One property of a new widget: {key::x, x}.
struct Prop {
  Value key, value;
};

class WidgetKind {
 public:
  // The handles are named "glgui:<name>-draw" and
  // "glgui:<name>-input". A kind without input passes nullptr and its widgets hold no input handle;
  // a kind that draws nothing itself (a composite of other widgets) passes nullptr as draw.
  WidgetKind(std::string name, DrawFn draw, InputFn input, std::initializer_list<Prop> defaults);
  WidgetKind(std::string name, DrawFn draw, ValueInputFn input, std::initializer_list<Prop> defaults);
  WidgetKind(std::string name, DrawFn draw, std::nullptr_t, std::initializer_list<Prop> defaults)
      : WidgetKind(std::move(name), draw, static_cast<InputFn>(nullptr), defaults) {}

  const std::string& name() const { return name_; }
  const Value& draw_handle() const { return draw_handle_; }    // takes (g id)
  const Value& input_handle() const { return input_handle_; }  // takes (g id type x y)

  // Adds a widget of this kind to g: the defaults, then `props` over them.
  Value add(const Value& g, std::initializer_list<Prop> props) const;

 private:
  std::string name_;
  Value draw_handle_, input_handle_;
  std::vector<Prop> defaults_;
};

// A widget's box as its properties give it at this moment.
struct Rect {
  Value x, y, w, h;
  // x < px < x + w and y < py < y + h, compared exactly: a point on an edge is outside.
  bool contains(const Value& px, const Value& py) const;
};

// The box of widget id, its x y w h read dynamically in that order.
Rect rect_of(const Value& g, const Value& id);

}  // namespace tavimo::glgui
