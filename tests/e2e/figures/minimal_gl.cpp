// figures_minimal_gl: the reference that client_figures measures the client's frames against. A
// bare GLX program with the client's window (320 x 480, double-buffered) that draws quads from one
// texture, from client arrays as the client's GL layer does, and swaps. It keeps the given frame
// period by sleeping, as the client's frame loop does.
//
//   figures_minimal_gl [--sleeps] QUADS PERIOD_MS FRAMES
//   figures_minimal_gl [--sleeps] --frame STREAM PERIOD_MS FRAMES
//
// The first form draws, in each frame, a clear and the given number of textured, coloured,
// blended quads of glyph and icon size, one draw call each. The second draws the last frame of a
// stream recorded from the client (gl_record.h) in each frame: the same clear, matrices and
// vertices, so the same pixels are blended, but all from its one texture, with no texture bound
// or uploaded between draws, and each run of triangles between two matrix changes in one call.
//
// With --sleeps it also waits as the client must: it clears and swaps once as soon as its window
// is made, and sleeps 0.04 s between drawing a frame and swapping it, as the client's event hook
// does after every redraw; the frame period's sleep stands for the client's frame loop's own.
//
// Both print "window_ms process_ms share": the CPU time per frame of its window thread and of the
// whole process (Mesa's rasteriser threads included), and the process's CPU time as a percentage
// of one core over those frames. Its window's class is "FiguresMinimalGL".
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "figures/gl_stream.h"

using tavimo::figures::Call;
using tavimo::figures::fail;
using tavimo::figures::GlOp;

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

// A step of a frame read from a stream: a matrix or clear call as recorded, or a draw.
struct Step {
  explicit Step(Call c, GLenum m = 0) : call(c), mode(m) {}
  Call call;  // its op is DrawArrays for a draw
  GLenum mode;
  std::vector<float> v, t;
  std::vector<unsigned char> c;
};

std::vector<float> floats(const uint8_t* p, size_t n) {
  std::vector<float> f(n);
  std::memcpy(f.data(), p, n * sizeof(float));
  return f;
}

// The last frame of the stream at path: the calls after its second-to-last swap up to its last.
// Runs of triangles with no matrix change between them become one draw.
std::vector<Step> last_frame(const char* path) {
  // The steps point into the stream, which lives as long as the program.
  static const std::vector<uint8_t> stream = tavimo::figures::read_stream(path);
  const std::vector<Call> calls = tavimo::figures::parse(stream);
  std::vector<size_t> swaps;
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].op == GlOp::SwapBuffers) swaps.push_back(i);
  if (swaps.size() < 2) fail("the stream holds no whole frame");
  std::vector<Step> steps;
  bool merge = false;  // the last step is a run of triangles that may grow
  for (size_t i = swaps[swaps.size() - 2] + 1; i < swaps.back(); ++i) {
    Call c = calls[i];
    switch (c.op) {
      case GlOp::VertexPointer:
      case GlOp::ColorPointer:
      case GlOp::TexCoordPointer: {
        // The layout of the client's GL layer: float x, y; bytes r, g, b, a; float u, v.
        const tavimo::figures::Pointer a = tavimo::figures::pointer_of(c);
        const bool colour = c.op == GlOp::ColorPointer;
        if (a.size != (colour ? 4 : 2) || a.type != (colour ? GL_UNSIGNED_BYTE : GL_FLOAT) || a.stride != 0)
          fail("the frame's arrays are not in the layout this program draws");
        break;
      }
      case GlOp::DrawArrays: {
        const tavimo::figures::Draw d = tavimo::figures::draw_of(c);
        if (!d.arrays[0] || d.first < 0 || d.count <= 0) break;
        const size_t n = static_cast<size_t>(d.first + d.count);
        if (d.bytes[0] < n * 8 || (d.arrays[1] && d.bytes[1] < n * 4) || (d.arrays[2] && d.bytes[2] < n * 8))
          fail("a draw holds fewer vertices than it draws");
        if (!(merge && d.mode == GL_TRIANGLES)) steps.push_back(Step(c, d.mode));
        Step& s = steps.back();
        const size_t from = static_cast<size_t>(d.first), count = static_cast<size_t>(d.count);
        std::vector<float> v = floats(d.arrays[0] + from * 8, 2 * count);
        std::vector<float> t = d.arrays[2] ? floats(d.arrays[2] + from * 8, 2 * count) : std::vector<float>(2 * count);
        std::vector<unsigned char> col(4 * count, 255);
        if (d.arrays[1]) std::memcpy(col.data(), d.arrays[1] + from * 4, 4 * count);
        s.v.insert(s.v.end(), v.begin(), v.end());
        s.t.insert(s.t.end(), t.begin(), t.end());
        s.c.insert(s.c.end(), col.begin(), col.end());
        merge = d.mode == GL_TRIANGLES;
        break;
      }
      case GlOp::MatrixMode:
      case GlOp::LoadIdentity:
      case GlOp::PushMatrix:
      case GlOp::PopMatrix:
      case GlOp::Ortho:
      case GlOp::Translatef:
      case GlOp::Scalef:
      case GlOp::Rotatef:
      case GlOp::ClearColor:
      case GlOp::Clear:
        steps.push_back(Step(c));
        merge = false;
        break;
      default:
        break;  // texture binds and uploads, colours and switches: this program has one texture
    }
  }
  return steps;
}

void play(const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.call.op != GlOp::DrawArrays) {
      tavimo::figures::play_matrix_or_clear(s.call);
      continue;
    }
    glVertexPointer(2, GL_FLOAT, 0, s.v.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, s.c.data());
    glTexCoordPointer(2, GL_FLOAT, 0, s.t.data());
    glDrawArrays(s.mode, 0, static_cast<GLsizei>(s.v.size() / 2));
  }
}

}  // namespace

int main(int argc, char** argv) {
  tavimo::figures::program_name = "figures_minimal_gl";
  const bool sleeps = argc > 1 && std::strcmp(argv[1], "--sleeps") == 0;
  if (sleeps) {
    --argc;
    ++argv;
  }
  const bool from_stream = argc == 5 && std::strcmp(argv[1], "--frame") == 0;
  if (argc != 4 && !from_stream) {
    std::fprintf(stderr,
                 "usage: figures_minimal_gl [--sleeps] QUADS PERIOD_MS FRAMES\n"
                 "       figures_minimal_gl [--sleeps] --frame STREAM PERIOD_MS FRAMES\n");
    return 2;
  }
  const std::vector<Step> steps = from_stream ? last_frame(argv[2]) : std::vector<Step>{};
  if (from_stream) ++argv;
  const int quads = from_stream ? 0 : std::atoi(argv[1]), frames = std::atoi(argv[3]);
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

  if (sleeps) {
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(d, w);
  }
  auto swap = [&] {
    if (sleeps) {
      timespec pause{0, 40 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    glXSwapBuffers(d, w);
  };
  auto frame = [&] {
    if (from_stream) {
      play(steps);
      swap();
      return;
    }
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
    swap();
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
