/*
 * Makes the drawing-area widget. Its kind, and so its draw and input procedures, is built once, on
 * first use. glgui_drawingarea gives each new widget a fresh surface from make_glarea and a
 * one-colour list (Red). Drawing stretches each channel's texture over the box, tinted by its
 * colour. Input turns pointer events inside the box into dots and lines on the current channel,
 * then uploads that channel's texture.
 */
#include "gui/panes/drawarea.h"

#include "colour/colour.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/widget.h"
#include "gui/panes/drawsurface.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"
#include "platform/gl_texture.h"

namespace tavimo {

namespace glgui {
namespace {

const WidgetKind& drawingarea_kind() {
  // A function-local static, so every widget shares the same two handle procedures.
  static const WidgetKind kind("drawingarea", drawingarea_draw, drawingarea_input,
                               {{key::callback, Value(false)}, {key::index, Value(0)}, {key::hidden, Value(false)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_drawingarea(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                        const Value& name) {
  return glgui::drawingarea_kind().add(g, {{key::x, x},
                                           {key::y, y},
                                           {key::w, w},
                                           {key::h, h},
                                           {key::name, name},
                                           {key::data, make_glarea(w, h)},
                                           {key::color, list({Red})}});
}

namespace glgui {

void drawingarea_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value area = wget(g, id, key::data);
  Value colours = wget(g, id, key::color);
  // wr and hr are the share of the power-of-two texture that the surface covers. A width of 100
  // gives w0 128, so wr is 0.78125.
  Value wr = table_ref(area, key::wr), hr = table_ref(area, key::hr);
  int64_t i = 0;
  // Channel i is the i-th colour. A channel without a texture is skipped, but i still advances, so
  // later colours stay matched to their channels.
  for (const Value* p = &colours; p->is_pair(); p = &p->cdr(), i++) {
    Value t = table_ref(area, Value(i), Value(false));
    if (t.is_false()) continue;
    glCoreColor(p->car());
    glCoreTextureDraw(x, y, w, h, t, Value(0.0), Value(0.0), wr, hr, Value(0.0));
  }
}

bool drawingarea_input(const Value& g, const Value& id, int type, const Value& mx, const Value& my) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value area = wget(g, id, key::data), index = wget(g, id, key::index);
  Value oldx = wget(g, id, key::oldx), oldy = wget(g, id, key::oldy);
  // Strict comparisons, so a pointer exactly on an edge counts as outside.
  bool inside = x < mx && mx < x + w && y < my && my < y + h;
  // A stroke is in progress only while both oldx and oldy are truthy.
  bool stroke = oldx.truthy() && oldy.truthy();
  if (!inside) {
    // Outside the box nothing is drawn: a release anywhere in the container reaches the widget,
    // and its mapped point would wrap into the surface elsewhere.
    glgui_widget_set(g, id, key::oldx, Value(false));
    glgui_widget_set(g, id, key::oldy, Value(false));
    return false;
  }
  // Converts to coordinates relative to the widget's corner, which are the surface's pixel
  // coordinates.
  Value lx = fix(mx - x), ly = fix(my - y);
  auto upload = [&] {
    // Uploads only the current channel, and only when it has a texture.
    Value t = table_ref(area, index, Value(false));
    if (t.truthy()) glCoreTextureUpdate(t);
  };
  Value ink(255);
  // Motion without a stroke draws nothing and changes no state, yet is still taken.
  if (type == EVENT_BUTTON1DOWN || (type == EVENT_MOTION && stroke)) {
    if (stroke)
      glarea::lineto(area, index, oldx, oldy, lx, ly, ink);
    else
      glarea::addpixel(area, index, lx, ly, ink);
    upload();
    glgui_widget_set(g, id, key::oldx, lx);
    glgui_widget_set(g, id, key::oldy, ly);
  } else if (type == EVENT_BUTTON1UP) {
    // A release inside sets one dot at the release point and clears the stroke.
    glarea::addpixel(area, index, lx, ly, ink);
    upload();
    glgui_widget_set(g, id, key::oldx, Value(false));
    glgui_widget_set(g, id, key::oldy, Value(false));
  }
  // Every event inside the box is taken, whether or not it drew.
  return true;
}

const Value& drawingarea_draw_handle() { return drawingarea_kind().draw_handle(); }

const Value& drawingarea_input_handle() { return drawingarea_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
