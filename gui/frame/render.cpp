/*
 * Draws GUI containers and routes events to their widgets through shared state: an active flag, a
 * global modal flag, a global propagate flag and a rotation of 0 to 3. glgui_render applies the
 * rotation once and draws each container shifted by its offsets. glgui_event maps positions back
 * through the same rotation and offsets, then offers each event to the widgets from last to first.
 */
#include <GL/gl.h>

#include "core/number.h"
#include "core/thread.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "platform/events.h"
#include "platform/gl_core.h"

namespace tavimo {

namespace glgui {
bool active = true;
Value modalstate = Value(false);
Value propagate = Value(false);
// A count of quarter turns, applied in glgui_render and undone in to_logical. Any value other than
// 1 to 3 means no turn.
int rotate = 0;
}  // namespace glgui

namespace {

// Every matrix change draws the quads batched under the matrix before it.
void draw_container(const Value& gui) {
  glCore::flush();
  ::glPushMatrix();
  ::glTranslatef(as_double(glgui_get(gui, key::xofs)), as_double(glgui_get(gui, key::yofs)), 0.0f);
  for (auto& id : list_to_vector(glgui_get(gui, key::widget_list))) {
    Value hidden = glgui_widget_get(gui, id, key::hidden);
    Value modal = glgui_widget_get(gui, id, key::modal);
    Value draw = glgui_widget_get(gui, id, key::draw_handle);
    // With modal state on, every visible widget is drawn; with it off, modal widgets are skipped.
    if ((glgui::modalstate.truthy() || !modal.truthy()) && !hidden.truthy() && draw.is_procedure()) draw(gui, id);
  }
  glCore::flush();
  ::glPopMatrix();
}

// Maps a pointer position on the surface to logical coordinates under the current rotation.
void to_logical(const Value& x, const Value& y, Value& lx, Value& ly) {
  Value W(app::width), H(app::height);
  switch (glgui::rotate) {
    case 1:
      // Example with H 480: a pointer at (100, 50) under rotation 1 maps to (430, 100).
      lx = H - y;
      ly = x;
      break;
    case 2:
      lx = y;
      ly = W - x;
      break;
    case 3:
      lx = W - x;
      ly = H - y;
      break;
    default:
      lx = x;
      ly = y;
      break;
  }
}

}  // namespace

void glgui_render(std::span<const Value> guis) {
  glCoreInit();  // draws what was batched before it
  ::glPushMatrix();
  float W = static_cast<float>(app::width.to_double()), H = static_cast<float>(app::height.to_double());
  switch (glgui::rotate) {
    case 1:
      ::glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
      ::glTranslatef(-H, 0.0f, 0.0f);
      break;
    case 2:
      ::glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
      ::glTranslatef(0.0f, -W, 0.0f);
      break;
    case 3:
      ::glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
      ::glTranslatef(-W, -H, 0.0f);
      break;
    default:
      break;
  }
  for (auto& g : guis) draw_container(g);
  glCore::flush();
  ::glPopMatrix();
}

void glgui_event(const Value& guis0, int type, const Value& x, const Value& y) {
  if (!glgui::active) return;
  // A single table is taken as one container; any other value is read as a list of containers.
  std::vector<Value> guis = guis0.is_table() ? std::vector<Value>{guis0} : list_to_vector(guis0);
  if (type == EVENT_REDRAW) {
    // A screen without containers has nothing to draw.
    if (!guis.empty()) glgui_render(guis);
    return;
  }
  for (auto& gui : guis) {
    Value ex = x, ey = y;
    // Key events keep their raw coordinates; only events with a position are rotated and shifted.
    if (type != EVENT_KEYPRESS && type != EVENT_KEYRELEASE) {
      Value lx, ly;
      to_logical(x, y, lx, ly);
      ex = lx - glgui_get(gui, key::xofs);
      ey = ly - glgui_get(gui, key::yofs);
    }
    auto ids = list_to_vector(glgui_get(gui, key::widget_list));
    // Walking from the end gives the widgets drawn last, which lie on top, the first chance at
    // each event.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
      const Value& id = *it;
      Value hidden = glgui_widget_get(gui, id, key::hidden);
      Value prop = glgui_widget_get(gui, id, key::propagate);
      Value modal = glgui_widget_get(gui, id, key::modal);
      Value modalinput = glgui_widget_get(gui, id, key::modalinput);
      Value input = glgui_widget_get(gui, id, key::input_handle);
      bool eligible = input.is_procedure() && !hidden.truthy() &&
                      (glgui::modalstate.truthy() ? (modal.truthy() || modalinput.truthy()) : !modal.truthy());
      if (!eligible) continue;
      Value taken = input(gui, id, type, ex, ey);
      // A release is never consumed, so every eligible widget sees it and can disarm. Other events
      // stop at the first widget that takes them, unless that widget or the global flag asks to
      // propagate. The break ends only this container's loop.
      if (taken.truthy() && type != EVENT_BUTTON1UP && !prop.truthy() && !glgui::propagate.truthy()) break;
    }
  }
}

void glgui_orientation_set(const Value& code) {
  if (!code.is_fixnum()) return;
  int64_t c = code.as_fixnum();
  // A square screen counts as portrait. On a landscape screen, portrait maps to 1, seascape to 3
  // and upside-down to 2. A code that matches none of these leaves the rotation unchanged.
  bool landscape = app::width > app::height;
  int native = landscape ? GUI_LANDSCAPE : GUI_PORTRAIT;
  int other = landscape ? GUI_PORTRAIT : GUI_LANDSCAPE;
  if (c == native)
    glgui::rotate = 0;
  else if (c == other)
    glgui::rotate = 1;
  else if (c == GUI_SEASCAPE)
    glgui::rotate = landscape ? 3 : 2;
  else if (c == GUI_UPSIDEDOWN)
    glgui::rotate = landscape ? 2 : 3;
}

void glgui_suspend() { glgui::active = false; }

void glgui_resume() {
  glgui::active = true;
  glCore::needsinit = true;
  thread_sleep(0.1);
}

void glgui_modal_set(const Value& flag) { glgui::modalstate = flag; }
void glgui_propagate_set(const Value& flag) { glgui::propagate = flag; }

}  // namespace tavimo
