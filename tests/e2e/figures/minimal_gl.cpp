// figures_minimal_gl: the reference that client_figures measures the client's frames against. A
// bare GLX program with the client's window (320 x 480, double-buffered) that draws, in each
// frame, a clear and the given number of textured, coloured, blended quads, one draw call each,
// from client arrays, as the client's GL layer does, and swaps. It keeps the given frame period by
// sleeping, as the client's frame loop does.
//
//   figures_minimal_gl QUADS PERIOD_MS FRAMES
//
// prints "window_ms process_ms share": the CPU time per frame of its window thread and of the whole
// process (Mesa's rasteriser threads included), and the process's CPU time as a percentage of one
// core over those frames. Its window's class is "FiguresMinimalGL".
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double cpu(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

double now() { return cpu(CLOCK_MONOTONIC); }

void sleep_until(double t) {
  double d = t - now();
  if (d <= 0) return;
  timespec p{static_cast<time_t>(d), static_cast<long>((d - static_cast<time_t>(d)) * 1e9)};
  nanosleep(&p, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: figures_minimal_gl QUADS PERIOD_MS FRAMES\n");
    return 2;
  }
  const int quads = std::atoi(argv[1]), frames = std::atoi(argv[3]);
  const double period = std::atof(argv[2]) / 1000;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "figures_minimal_gl: no display\n");
    return 1;
  }
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 5, GLX_GREEN_SIZE, 6, GLX_BLUE_SIZE, 5, None};
  XVisualInfo* vi = glXChooseVisual(d, DefaultScreen(d), attributes);
  if (!vi) {
    std::fprintf(stderr, "figures_minimal_gl: no visual\n");
    return 1;
  }
  XSetWindowAttributes swa{};
  swa.colormap = XCreateColormap(d, RootWindow(d, vi->screen), vi->visual, AllocNone);
  // A black background: until the first frame the window shows nothing of what lies beneath it.
  swa.background_pixel = 0;
  Window w = XCreateWindow(d, RootWindow(d, vi->screen), 0, 0, 320, 480, 0, vi->depth, InputOutput, vi->visual,
                           CWColormap | CWBackPixel, &swa);
  char name[] = "FiguresMinimalGL";
  XClassHint hint{name, name};
  XSetClassHint(d, w, &hint);
  GLXContext ctx = glXCreateContext(d, vi, nullptr, True);
  XMapWindow(d, w);
  glXMakeCurrent(d, w, ctx);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 320, 0, 480, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  std::vector<unsigned char> coverage(32 * 32);
  for (int i = 0; i < 32 * 32; ++i) coverage[i] = static_cast<unsigned char>((i * 37) & 255);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 32, 32, 0, GL_ALPHA, GL_UNSIGNED_BYTE, coverage.data());
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  float v[8], t[8] = {0, 1, 1, 1, 0, 0, 1, 0};
  unsigned char c[16];
  for (int i = 0; i < 16; ++i) c[i] = 255;

  auto frame = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    for (int q = 0; q < quads; ++q) {
      // Quads of glyph and icon size spread over the rows of the screen.
      float x = static_cast<float>((q * 37) % 300), y = static_cast<float>((q * 23) % 460), s = 12.0f + q % 20;
      float corners[8] = {x, y + s, x + s, y + s, x, y, x + s, y};
      for (int i = 0; i < 8; ++i) v[i] = corners[i];
      glVertexPointer(2, GL_FLOAT, 0, v);
      glColorPointer(4, GL_UNSIGNED_BYTE, 0, c);
      glTexCoordPointer(2, GL_FLOAT, 0, t);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glXSwapBuffers(d, w);
  };
  for (int i = 0; i < 10; ++i) frame();
  double w0 = cpu(CLOCK_THREAD_CPUTIME_ID), p0 = cpu(CLOCK_PROCESS_CPUTIME_ID), t0 = now(), next = t0;
  for (int i = 0; i < frames; ++i) {
    frame();
    next += period;
    sleep_until(next);
  }
  double process = cpu(CLOCK_PROCESS_CPUTIME_ID) - p0, wall = now() - t0;
  std::printf("%.3f %.3f %.2f\n", (cpu(CLOCK_THREAD_CPUTIME_ID) - w0) * 1000 / frames, process * 1000 / frames,
              process / wall * 100);
  glXMakeCurrent(d, None, nullptr);
  glXDestroyContext(d, ctx);
  XDestroyWindow(d, w);
  XCloseDisplay(d);
  return 0;
}
