// The offscreen face: Mesa's surfaceless EGL platform, a pbuffer as the window's surface and a
// desktop GL compatibility context, so the same GL code runs with no display. Its only messages
// are the ones injected through ws_inject.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>

#include "platform/ws_face.h"

namespace tavimo::ws {

namespace {

// eglGetError reports the last EGL call on this thread, so this must be called right after the
// call that failed. The code is printed as at least four hexadecimal digits.
std::string egl_error(const char* what) {
  char buf[96];
  snprintf(buf, sizeof buf, "%s (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
  return buf;
}

// The face keeps one display, one pbuffer surface and one context. The surface and the context
// exist only between create_window and destroy_window.
class Offscreen final : public Face {
 public:
  bool open() override {
    // Querying EGL_NO_DISPLAY gives the client extensions, which are available before any display
    // exists and are where platform extensions are listed.
    const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!ext || !std::strstr(ext, "EGL_MESA_platform_surfaceless")) {
      set_error("EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless)");
      return false;
    }
    // The platform-display entry point is an extension, so it is fetched by name instead of being
    // linked.
    auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_display) {
      set_error("EGL has no eglGetPlatformDisplayEXT");
      return false;
    }
    dpy_ = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy_ == EGL_NO_DISPLAY || !eglInitialize(dpy_, nullptr, nullptr)) {
      set_error(egl_error("cannot initialise the surfaceless EGL display"));
      // The display is forgotten on failure, so nothing later uses one that was only half opened.
      dpy_ = EGL_NO_DISPLAY;
      return false;
    }
    return true;
  }

  // The EGL display stays initialised for the rest of the process: terminating it unloads Mesa's
  // driver, and opening again would load it anew.
  void close() override { dpy_ = EGL_NO_DISPLAY; }

  int screen_width() override { return 0; }  // answered by the common part
  int screen_height() override { return 0; }

  bool create_window(const std::string&, const std::string&, int w, int h, bool, const WsPixelFormat& format) override {
    // 8-bit channels are requested whatever format.color_bits says. Only the depth bits come from
    // the format, and the config must support pbuffers and desktop GL.
    const EGLint want[] = {EGL_SURFACE_TYPE,
                           EGL_PBUFFER_BIT,
                           EGL_RENDERABLE_TYPE,
                           EGL_OPENGL_BIT,
                           EGL_RED_SIZE,
                           8,
                           EGL_GREEN_SIZE,
                           8,
                           EGL_BLUE_SIZE,
                           8,
                           EGL_ALPHA_SIZE,
                           8,
                           EGL_DEPTH_SIZE,
                           format.depth_bits,
                           EGL_NONE};
    // At most 128 matching configs are examined; a failing eglChooseConfig counts as none.
    EGLConfig configs[128];
    EGLint n = 0;
    if (!eglChooseConfig(dpy_, want, configs, 128, &n)) n = 0;
    // Configs with wider channels sort first; read-back bytes are exact only at 8 bits.
    EGLConfig config = nullptr;
    // Takes the first config that has exactly 8 bits in each of the four channels.
    for (EGLint i = 0; i < n && !config; i++) {
      EGLint r, g, b, a;
      eglGetConfigAttrib(dpy_, configs[i], EGL_RED_SIZE, &r);
      eglGetConfigAttrib(dpy_, configs[i], EGL_GREEN_SIZE, &g);
      eglGetConfigAttrib(dpy_, configs[i], EGL_BLUE_SIZE, &b);
      eglGetConfigAttrib(dpy_, configs[i], EGL_ALPHA_SIZE, &a);
      if (r == 8 && g == 8 && b == 8 && a == 8) config = configs[i];
    }
    if (!config) {
      set_error("no 8-bit RGBA pbuffer configuration with desktop GL");
      return false;
    }
    // The pbuffer has exactly the client size w x h.
    const EGLint size[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    surface_ = eglCreatePbufferSurface(dpy_, config, size);
    if (surface_ == EGL_NO_SURFACE) {
      set_error(egl_error("cannot create the pbuffer surface"));
      return false;
    }
    // From here on, each failure tears down what was made through destroy_window, so nothing is
    // left open.
    if (!eglBindAPI(EGL_OPENGL_API)) {
      set_error(egl_error("EGL cannot bind desktop OpenGL"));
      destroy_window();
      return false;
    }
    // The compatibility profile lets the same legacy GL calls run as in the X11 face's GLX
    // context.
    const EGLint compat[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    context_ = eglCreateContext(dpy_, config, EGL_NO_CONTEXT, compat);
    if (context_ == EGL_NO_CONTEXT) {
      set_error(egl_error("cannot create a GL compatibility context"));
      destroy_window();
      return false;
    }
    if (!eglMakeCurrent(dpy_, surface_, surface_, context_)) {
      set_error(egl_error("cannot make the GL context current"));
      destroy_window();
      return false;
    }
    return true;
  }

  void destroy_window() override {
    // Releasing the current context first lets the context and the surface be destroyed at once,
    // instead of when they stop being current. destroy_window also serves as cleanup after a
    // partial create_window.
    eglMakeCurrent(dpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(dpy_, context_);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(dpy_, surface_);
    context_ = EGL_NO_CONTEXT;
    surface_ = EGL_NO_SURFACE;
  }

  // There is nothing to collect: every message of this face comes from ws_inject straight into the
  // common queue.
  void collect(std::deque<WsMessage>&, bool&) override {}

  // A pbuffer has one buffer: what was drawn is what is shown.
  void swap_buffers() override { glFlush(); }

  // Always succeeds, giving the position of the last injected pointer message.
  bool cursor_position(int* x, int* y) override {
    last_pointer(x, y);
    return true;
  }

  int key_char(const WsMessage& m) override { return us_key_char(m.key, m.mods); }

  // glFinish waits for all drawing before the read. A pack alignment of 1 keeps rows tightly
  // packed, so w*h*4 bytes fit exactly. Rows come bottom first, as glReadPixels gives them.
  std::vector<uint8_t> read_pixels(int x, int y, int w, int h) override {
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
  }

 private:
  EGLDisplay dpy_ = EGL_NO_DISPLAY;
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<Face> make_offscreen_face() { return std::make_unique<Offscreen>(); }

}  // namespace tavimo::ws
