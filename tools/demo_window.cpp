// Opens the 320 x 480 window and runs the frame loop: every event is printed, and each frame
// shows a square that follows the pointer (white while a button is held, grey otherwise). Close
// the window to end it. Without a display it runs on the offscreen window system and never ends.
#include <GL/gl.h>

#include <cstdio>

#include "platform/events.h"
#include "platform/hooks.h"
#include "platform/host.h"
#include "platform/ws.h"

using namespace tavimo;

namespace {

int pointer_x = 160, pointer_y = 240;
bool held = false;

void application() {
  Value init = Value::procedure("init", 2, 2, [](std::span<const Value> a) {
    printf("screen %lld x %lld, %s window system\n", static_cast<long long>(a[0].to_int()),
           static_cast<long long>(a[1].to_int()), ws_face() == WsFace::X11 ? "X11" : "offscreen");
    make_window(320, 480);
    return Value::void_();
  });
  Value event = Value::procedure("event", 3, 3, [](std::span<const Value> a) {
    int type = static_cast<int>(a[0].to_int());
    int x = static_cast<int>(a[1].to_int());
    int y = static_cast<int>(a[2].to_int());
    if (type == EVENT_REDRAW) {
      int s = 12;
      glColor4ub(held ? 255 : 128, held ? 255 : 128, held ? 255 : 128, 255);
      glBegin(GL_QUADS);
      glVertex2i(pointer_x - s, pointer_y - s);
      glVertex2i(pointer_x + s, pointer_y - s);
      glVertex2i(pointer_x + s, pointer_y + s);
      glVertex2i(pointer_x - s, pointer_y + s);
      glEnd();
      return Value::void_();
    }
    printf("event %d %d %d\n", type, x, y);
    if (type == EVENT_MOTION || (type >= EVENT_BUTTON1UP && type <= EVENT_BUTTON3DOWN)) {
      pointer_x = x;
      pointer_y = y;
    }
    if (type == EVENT_BUTTON1DOWN || type == EVENT_BUTTON2DOWN || type == EVENT_BUTTON3DOWN) held = true;
    if (type == EVENT_BUTTON1UP || type == EVENT_BUTTON2UP || type == EVENT_BUTTON3UP) held = false;
    return Value::void_();
  });
  Value terminate = Value::procedure("terminate", 0, 0, [](std::span<const Value>) {
    printf("bye\n");
    return Value::void_();
  });
  tavimo::main(init, event, terminate);
}

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  sys::add_module("demo", application);
  host_main();
}
