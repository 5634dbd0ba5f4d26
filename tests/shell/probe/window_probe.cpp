// A client for the end-to-end window test: it runs the real window host, prints every call of
// its hooks to standard output, one line each ("init W H", "event TYPE X Y", "terminate"), and
// draws a fixed frame: a red block in the bottom-left corner and a green one in the top-right.
#include <GL/gl.h>

#include <cstdio>

#include "platform/events.h"
#include "platform/hooks.h"
#include "platform/host.h"

using namespace tavimo;

namespace {

void block(int x0, int y0, int x1, int y1) {
  glBegin(GL_QUADS);
  glVertex2i(x0, y0);
  glVertex2i(x1, y0);
  glVertex2i(x1, y1);
  glVertex2i(x0, y1);
  glEnd();
}

void application() {
  Value init = Value::procedure("init", 2, 2, [](std::span<const Value> a) {
    printf("init %lld %lld\n", static_cast<long long>(a[0].to_int()), static_cast<long long>(a[1].to_int()));
    make_window(320, 480);
    return Value::void_();
  });
  Value event = Value::procedure("event", 3, 3, [](std::span<const Value> a) {
    int type = static_cast<int>(a[0].to_int());
    printf("event %d %lld %lld\n", type, static_cast<long long>(a[1].to_int()), static_cast<long long>(a[2].to_int()));
    if (type == EVENT_REDRAW) {
      glColor4ub(255, 0, 0, 255);
      block(0, 0, 40, 30);
      glColor4ub(0, 255, 0, 255);
      block(280, 450, 320, 480);
    }
    return Value::void_();
  });
  Value terminate = Value::procedure("terminate", 0, 0, [](std::span<const Value>) {
    printf("terminate\n");
    return Value::void_();
  });
  tavimo::main(init, event, terminate);
}

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  sys::add_module("probe", application);
  host_main();
}
