// figures_replay_gl: the reference that client_figures measures the client's whole process
// against. A bare GLX program with the client's window and pixel format (320 x 480, 5 bits a
// colour channel, a 16-bit depth buffer, double-buffered) that makes the GL calls which
// client_figures recorded from the client's own frames (gl_record.h), with the same data. The
// frames before the stream's mark play back as fast as they go; those after it play back at the
// given frame period, sleeping between frames as the client's frame loop does, and are measured.
//
//   figures_replay_gl STREAM PERIOD_MS
//
// prints "window_ms process_ms share frames": the CPU time per measured frame of its window
// thread and of the whole process (Mesa's rasteriser threads included), the process's CPU time as
// a percentage of one core over those frames, and their number. With FIGURES_REPLAY_PICTURE set to
// a path, it also writes its last frame there as a binary PPM picture, to compare by eye with the
// client's.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "figures/gl_stream.h"

using tavimo::figures::Call;
using tavimo::figures::Draw;
using tavimo::figures::draw_of;
using tavimo::figures::fail;
using tavimo::figures::GlOp;
using tavimo::figures::parse;

namespace {

double clock_seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

void sleep_until(double t) {
  double d = t - clock_seconds(CLOCK_MONOTONIC);
  if (d <= 0) return;
  timespec p{static_cast<time_t>(d), static_cast<long>((d - static_cast<time_t>(d)) * 1e9)};
  nanosleep(&p, nullptr);
}

// The replay's data for each pointer call: the arrays of the draw that follows it.
std::vector<const void*> pointer_data(std::vector<Call> calls) {
  std::vector<const void*> data(calls.size(), nullptr);
  long pending[3] = {-1, -1, -1};
  for (size_t i = 0; i < calls.size(); ++i) {
    Call& c = calls[i];
    if (c.op == GlOp::VertexPointer || c.op == GlOp::ColorPointer || c.op == GlOp::TexCoordPointer) {
      pending[static_cast<int>(c.op) - static_cast<int>(GlOp::VertexPointer)] = static_cast<long>(i);
    } else if (c.op == GlOp::DrawArrays) {
      const Draw d = draw_of(c);
      for (int a = 0; a < 3; ++a) {
        long& k = pending[a];
        if (!d.arrays[a]) continue;
        // The client sets its pointers before every draw; a draw that reuses older ones has no
        // data of its own to point them at.
        if (k < 0) fail("a draw reads an array whose pointer was set before an earlier draw");
        data[static_cast<size_t>(k)] = d.arrays[a];
        k = -1;
      }
    }
  }
  return data;
}

// The back buffer's 320 x 480 pixels, top row first.
void save_picture(const char* path) {
  std::vector<uint8_t> px(320 * 480 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 320, 480, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  FILE* f = std::fopen(path, "wb");
  if (!f) return;
  std::fprintf(f, "P6\n320 480\n255\n");
  for (int y = 479; y >= 0; --y) std::fwrite(px.data() + static_cast<size_t>(y) * 320 * 3, 1, 320 * 3, f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: figures_replay_gl STREAM PERIOD_MS\n");
    return 2;
  }
  tavimo::figures::program_name = "figures_replay_gl";
  const std::vector<uint8_t> stream = tavimo::figures::read_stream(argv[1]);
  const double period = std::atof(argv[2]) / 1000;
  const std::vector<Call> calls = parse(stream);
  const std::vector<const void*> data = pointer_data(calls);

  Display* d = XOpenDisplay(nullptr);
  if (!d) fail("no display");
  int attributes[] = {
      GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 5,   GLX_GREEN_SIZE, 5, GLX_BLUE_SIZE, 5, GLX_ALPHA_SIZE,
      0,        GLX_DEPTH_SIZE,   16,           None};
  XVisualInfo* vi = glXChooseVisual(d, DefaultScreen(d), attributes);
  if (!vi) fail("no visual");
  XSetWindowAttributes swa{};
  swa.colormap = XCreateColormap(d, RootWindow(d, vi->screen), vi->visual, AllocNone);
  Window w = XCreateWindow(d, RootWindow(d, vi->screen), 0, 0, 320, 480, 0, vi->depth, InputOutput, vi->visual,
                           CWColormap, &swa);
  char name[] = "FiguresReplayGL";
  XClassHint hint{name, name};
  XSetClassHint(d, w, &hint);
  GLXContext ctx = glXCreateContext(d, vi, nullptr, True);
  XFree(vi);
  XMapWindow(d, w);
  glXMakeCurrent(d, w, ctx);

  std::unordered_map<GLuint, GLuint> names;  // recorded texture name to this context's
  std::vector<uint8_t> readback;
  GLint answer[16];
  size_t last_swap = calls.size();
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].op == GlOp::SwapBuffers) last_swap = i;
  const char* picture = std::getenv("FIGURES_REPLAY_PICTURE");
  bool measuring = false;
  int frames = 0;
  double w0 = 0, p0 = 0, t0 = 0, next = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    Call c = calls[i];
    if (tavimo::figures::play_matrix_or_clear(c)) continue;
    switch (c.op) {
      case GlOp::Enable:
        glEnable(c.get<GLenum>());
        break;
      case GlOp::Disable:
        glDisable(c.get<GLenum>());
        break;
      case GlOp::EnableClientState:
        glEnableClientState(c.get<GLenum>());
        break;
      case GlOp::DisableClientState:
        glDisableClientState(c.get<GLenum>());
        break;
      case GlOp::BlendFunc: {
        GLenum s = c.get<GLenum>();
        glBlendFunc(s, c.get<GLenum>());
        break;
      }
      case GlOp::PixelStorei: {
        GLenum pname = c.get<GLenum>();
        glPixelStorei(pname, c.get<GLint>());
        break;
      }
      case GlOp::TexParameteri: {
        GLenum target = c.get<GLenum>(), pname = c.get<GLenum>();
        glTexParameteri(target, pname, c.get<GLint>());
        break;
      }
      case GlOp::GenTextures: {
        GLsizei n = c.get<GLsizei>();
        std::vector<GLuint> made(static_cast<size_t>(n));
        glGenTextures(n, made.data());
        for (GLuint m : made) names[c.get<GLuint>()] = m;
        break;
      }
      case GlOp::DeleteTextures: {
        GLsizei n = c.get<GLsizei>();
        std::vector<GLuint> gone;
        for (GLsizei k = 0; k < n; ++k) gone.push_back(names[c.get<GLuint>()]);
        glDeleteTextures(n, gone.data());
        break;
      }
      case GlOp::BindTexture: {
        GLenum target = c.get<GLenum>();
        GLuint name = c.get<GLuint>();
        glBindTexture(target, name ? names[name] : 0);
        break;
      }
      case GlOp::TexImage2D: {
        GLenum target = c.get<GLenum>();
        GLint level = c.get<GLint>(), internal = c.get<GLint>();
        GLsizei width = c.get<GLsizei>(), height = c.get<GLsizei>();
        GLint border = c.get<GLint>();
        GLenum format = c.get<GLenum>(), type = c.get<GLenum>();
        glTexImage2D(target, level, internal, width, height, border, format, type, c.p == c.end ? nullptr : c.p);
        break;
      }
      case GlOp::TexSubImage2D: {
        GLenum target = c.get<GLenum>();
        GLint level = c.get<GLint>(), x = c.get<GLint>(), y = c.get<GLint>();
        GLsizei width = c.get<GLsizei>(), height = c.get<GLsizei>();
        GLenum format = c.get<GLenum>(), type = c.get<GLenum>();
        glTexSubImage2D(target, level, x, y, width, height, format, type, c.p);
        break;
      }
      case GlOp::VertexPointer:
      case GlOp::ColorPointer:
      case GlOp::TexCoordPointer: {
        const tavimo::figures::Pointer a = tavimo::figures::pointer_of(c);
        auto set = c.op == GlOp::VertexPointer  ? glVertexPointer
                   : c.op == GlOp::ColorPointer ? glColorPointer
                                                : glTexCoordPointer;
        set(a.size, a.type, a.stride, data[i]);
        break;
      }
      case GlOp::DrawArrays: {
        GLenum mode = c.get<GLenum>();
        GLint first = c.get<GLint>();
        glDrawArrays(mode, first, c.get<GLsizei>());
        break;
      }
      case GlOp::GetIntegerv:
        glGetIntegerv(c.get<GLenum>(), answer);
        break;
      case GlOp::ReadPixels: {
        GLint x = c.get<GLint>(), y = c.get<GLint>();
        GLsizei width = c.get<GLsizei>(), height = c.get<GLsizei>();
        GLenum format = c.get<GLenum>(), type = c.get<GLenum>();
        readback.resize(static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0) * 8);
        glReadPixels(x, y, width, height, format, type, readback.data());
        break;
      }
      case GlOp::Flush:
        glFlush();
        break;
      case GlOp::Finish:
        glFinish();
        break;
      case GlOp::WaitGL:
        glXWaitGL();
        break;
      case GlOp::SwapBuffers:
        if (i == last_swap && picture) save_picture(picture);
        glXSwapBuffers(d, w);
        if (measuring) {
          ++frames;
          next += period;
          sleep_until(next);
        }
        break;
      case GlOp::Mark:
        measuring = true;
        w0 = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
        p0 = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
        t0 = next = clock_seconds(CLOCK_MONOTONIC);
        break;
      default:
        fail("the stream holds an unknown call");
    }
  }
  if (frames == 0) fail("the stream holds no measured frame");
  double wall = clock_seconds(CLOCK_MONOTONIC) - t0, process = clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
  std::printf("%.3f %.3f %.2f %d\n", (clock_seconds(CLOCK_THREAD_CPUTIME_ID) - w0) * 1000 / frames,
              process * 1000 / frames, process / wall * 100, frames);
  glXMakeCurrent(d, None, nullptr);
  glXDestroyContext(d, ctx);
  XDestroyWindow(d, w);
  XCloseDisplay(d);
  return 0;
}
