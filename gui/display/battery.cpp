#include "gui/display/battery.h"

#include "colour/colour.h"
#include "core/number.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo {

namespace {

const Value& draw_handle() {
  static const Value p = Value::procedure("glgui:battery-draw", 2, 2, [](std::span<const Value> a) {
    glgui::battery_draw(a[0], a[1]);
    return Value::void_();
  });
  return p;
}

const Value& input_handle() {
  static const Value p = Value::procedure("glgui:battery-input", 5, 5, [](std::span<const Value> a) {
    return Value(glgui::battery_input(a[0], a[1], static_cast<int>(a[2].to_int()), a[3], a[4]));
  });
  return p;
}

}  // namespace

Value glgui_battery(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                    const Value& value) {
  return glgui_widget_add(g, {key::x,
                              x,
                              key::y,
                              y,
                              key::w,
                              w,
                              key::h,
                              h,
                              key::callback,
                              Value(false),
                              key::value,
                              value,
                              key::hidden,
                              Value(false),
                              key::warning_level,
                              Value(10),
                              key::red_level,
                              Value(25),
                              key::yellow_level,
                              Value(50),
                              key::draw_handle,
                              draw_handle(),
                              key::input_handle,
                              input_handle()});
}

namespace glgui {

void battery_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y);
  wdyn(g, id, key::w);  // read like the other widgets' geometry, though the outline keeps its own width
  Value h = wdyn(g, id, key::h);
  Value value = wget(g, id, key::value);
  Value warning = wget(g, id, key::warning_level), red = wget(g, id, key::red_level),
        yellow = wget(g, id, key::yellow_level);
  Value v = value > 100 ? Value(100) : value < 0 ? Value(0) : value;
  auto inner = list_to_vector(battery_inner_box);  // (x-offset y-offset width height)
  Value fill = num_ceiling(v / 100 * inner[2]);
  Value outline = value < 0 ? DarkGray : value > warning ? White : Red;
  auto img = list_to_vector(glgui_builtin("glgui_battery.img"));
  glCoreColor(outline);
  glCoreTextureDraw(x, y + (h - img[1]) / 2, img[0], img[1], img[2], img[3], img[4], img[5], img[6], Value(0.0));
  if (value < 5) return;
  Value bar = value > yellow ? LightGray : value > red ? color_shade(Yellow, Value(0.8)) : Red;
  Value left = x + inner[0] + (inner[2] - fill) + 0.5;
  draw_box(left, y + inner[1], fill, inner[3], bar);
}

bool battery_input(const Value& g, const Value& id, int type, const Value& mx, const Value& my) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value callback = wget(g, id, key::callback);
  bool inside = x < mx && mx < x + w && y < my && my < y + h;
  if (callback.is_procedure() && inside && type == EVENT_BUTTON1UP) callback(g, id, type, mx, my);
  return inside;
}

}  // namespace glgui

}  // namespace tavimo
