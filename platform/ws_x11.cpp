// The X11 face: one Xlib window with a GLX context. The window keeps its size through the size
// hints, the close box arrives as WM_DELETE_WINDOW, and full screen is the window manager's
// full-screen state.
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/ws_face.h"

namespace tavimo::ws {

namespace {

// Xlib's default error handler ends the process; the layer reports failures instead.
int x_error_code = 0;
// open installs this as the Xlib error handler. It only keeps the code of the last error; calls
// that can fail clear x_error_code, sync, and then test it.
int record_x_error(Display*, XErrorEvent* e) {
  x_error_code = e->error_code;
  return 0;
}

// Predicate for XIfEvent: it matches the MapNotify of the window whose id win points to and leaves
// other events queued.
Bool is_map_notify(Display*, XEvent* e, XPointer win) {
  return e->type == MapNotify && e->xmap.window == *reinterpret_cast<Window*>(win);
}

// Keeps Shift, Lock, Control, Mod1 and Mod2. Their X11 mask values 1, 2, 4, 8 and 16 are the
// WS_MOD_* bits, so no mapping is needed.
uint32_t mods_of(unsigned state) { return state & (ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask); }

// Scales a channel read through a visual's mask to 8 bits.
uint8_t channel(unsigned long pixel, unsigned long mask) {
  // A visual without this channel reads as 0.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) shift++;
  unsigned long max = mask >> shift;
  // The field is shifted down and scaled so that its maximum maps to 255. A red mask 0xf800 gives
  // shift 11 and max 31, so a field of 16 becomes 16*255/31 = 131.
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

class X11 final : public Face {
 public:
  // The connection stays open for the rest of the process once made: closing it unloads Mesa's
  // driver, and opening again would load it anew.
  bool open() override {
    // Static, so the connection outlives each X11 object and a later open reuses it.
    static Display* connection = nullptr;
    if (!connection) connection = XOpenDisplay(nullptr);
    dpy_ = connection;
    if (!dpy_) {
      const char* name = XDisplayName(nullptr);
      set_error(std::string("cannot open the X display \"") + (name ? name : "") + "\"");
      return false;
    }
    // The previous handler is kept so that close can restore it.
    old_handler_ = XSetErrorHandler(record_x_error);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(dpy_, True, &supported);  // a held key repeats presses only
    // Interned once: collect compares close requests with them, and create_window registers
    // WM_DELETE_WINDOW.
    wm_protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    wm_delete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    return true;
  }

  void close() override {
    if (!dpy_) return;
    // Pending events are discarded, so this session's events do not surface after a later open on
    // the same connection.
    XSync(dpy_, True);
    XSetErrorHandler(old_handler_);
    dpy_ = nullptr;
  }

  // The size of the display's default screen.
  int screen_width() override { return DisplayWidth(dpy_, DefaultScreen(dpy_)); }
  int screen_height() override { return DisplayHeight(dpy_, DefaultScreen(dpy_)); }

  bool create_window(const std::string& class_name, const std::string& title, int w, int h, bool full_screen,
                     const WsPixelFormat& format) override {
    // Cleared so that only errors from this window's requests are counted below.
    x_error_code = 0;
    int screen = DefaultScreen(dpy_);
    // The colour bits are split evenly: the default 16 gives 5 bits per channel (the remainder is
    // dropped), and 24 gives 8. glXChooseVisual treats these as minimums.
    int bits = format.color_bits / 3;
    // At most thirteen entries: GLX_RGBA, the optional double buffer, three colour pairs, alpha,
    // depth and None.
    int attribs[16], n = 0;
    attribs[n++] = GLX_RGBA;
    if (format.double_buffer) attribs[n++] = GLX_DOUBLEBUFFER;
    for (int a : {GLX_RED_SIZE, GLX_GREEN_SIZE, GLX_BLUE_SIZE}) {
      attribs[n++] = a;
      attribs[n++] = bits;
    }
    attribs[n++] = GLX_ALPHA_SIZE;
    attribs[n++] = format.alpha_bits;
    attribs[n++] = GLX_DEPTH_SIZE;
    attribs[n++] = format.depth_bits;
    attribs[n++] = None;
    XVisualInfo* vi = glXChooseVisual(dpy_, screen, attribs);
    if (!vi) {
      set_error("the X display offers no GLX visual for the pixel format");
      return false;
    }
    Window root = RootWindow(dpy_, vi->screen);
    // The colormap is made for the GL visual because that visual may differ from the root
    // window's.
    colormap_ = XCreateColormap(dpy_, root, vi->visual, AllocNone);
    XSetWindowAttributes swa{};
    swa.colormap = colormap_;
    swa.border_pixel = 0;
    // The mask selects the events that collect turns into messages. StructureNotify delivers the
    // MapNotify awaited below.
    swa.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     ExposureMask | StructureNotifyMask;
    win_ = XCreateWindow(dpy_, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, vi->depth,
                         InputOutput, vi->visual, CWColormap | CWBorderPixel | CWEventMask, &swa);
    // The sync makes the server process the request, so a refusal shows in x_error_code now.
    XSync(dpy_, False);
    if (!win_ || x_error_code) {
      XFree(vi);
      set_error("the X server refused to create the window");
      destroy_window();
      return false;
    }

    XStoreName(dpy_, win_, title.c_str());
    Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
    // _NET_WM_NAME carries the title as UTF-8 for window managers that read it; the WM_NAME set by
    // XStoreName stays as well.
    XChangeProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // XClassHint takes non-const strings, so a copy of the class name serves as both the instance
    // name and the class name.
    std::string res = class_name;
    XClassHint hint{res.data(), res.data()};
    XSetClassHint(dpy_, win_, &hint);
    XSizeHints* size = XAllocSizeHints();
    // Equal minimum and maximum sizes keep the window at w x h.
    size->flags = PPosition | PMinSize | PMaxSize;
    size->x = size->y = 0;
    size->min_width = size->max_width = w;
    size->min_height = size->max_height = h;
    XSetWMNormalHints(dpy_, win_, size);
    XFree(size);
    // With WM_DELETE_WINDOW registered, the close box sends a ClientMessage that collect turns
    // into Close.
    XSetWMProtocols(dpy_, win_, &wm_delete_, 1);
    // The full-screen state is written before the window is mapped, which is when the window
    // manager reads it.
    if (full_screen) {
      Atom state = XInternAtom(dpy_, "_NET_WM_STATE", False);
      Atom full = XInternAtom(dpy_, "_NET_WM_STATE_FULLSCREEN", False);
      XChangeProperty(dpy_, win_, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&full), 1);
    }

    // True asks for direct rendering.
    ctx_ = glXCreateContext(dpy_, vi, nullptr, True);
    XFree(vi);
    XSync(dpy_, False);
    if (!ctx_ || x_error_code) {
      set_error("cannot create a GLX context");
      destroy_window();
      return false;
    }
    // XIfEvent blocks until this window's MapNotify arrives; the context is made current only
    // after that.
    XMapRaised(dpy_, win_);
    XEvent ev;
    XIfEvent(dpy_, &ev, is_map_notify, reinterpret_cast<XPointer>(&win_));
    if (!glXMakeCurrent(dpy_, win_, ctx_)) {
      set_error("cannot make the GLX context current");
      destroy_window();
      return false;
    }
    // Focus needs a viewable window, so it is set after the map. Because x_error_code is cleared
    // after the final sync, an error from the focus request does not count as a failure.
    XSetInputFocus(dpy_, win_, RevertToParent, CurrentTime);
    XSync(dpy_, False);
    x_error_code = 0;
    return true;
  }

  void destroy_window() override {
    if (ctx_) {
      glXMakeCurrent(dpy_, None, nullptr);
      glXDestroyContext(dpy_, ctx_);
    }
    if (win_) XDestroyWindow(dpy_, win_);
    if (colormap_) XFreeColormap(dpy_, colormap_);
    XSync(dpy_, True);  // events of the old window are not messages of a later one
    ctx_ = nullptr;
    win_ = 0;
    colormap_ = 0;
  }

  void collect(std::deque<WsMessage>& queue, bool& paint) override {
    // XPending counts queued events without blocking, so the loop drains what has arrived and then
    // returns.
    while (XPending(dpy_)) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      WsMessage m;
      switch (ev.type) {
        case Expose:
          // Exposes come in series; only the last one (count 0) sets paint, which gives one paint
          // per series.
          if (ev.xexpose.count == 0) paint = true;
          continue;
        case ClientMessage:
          // Any other client message is ignored.
          if (ev.xclient.message_type != wm_protocols_ || static_cast<Atom>(ev.xclient.data.l[0]) != wm_delete_)
            continue;
          m.type = WsMsg::Close;
          break;
        case KeyPress:
        case KeyRelease:
          m.type = ev.type == KeyPress ? WsMsg::KeyDown : WsMsg::KeyUp;
          // Index 0 gives the base-level symbol, so a press and its release name the same key
          // whatever the Shift state.
          m.key = static_cast<uint32_t>(XLookupKeysym(&ev.xkey, 0));
          m.mods = mods_of(ev.xkey.state);
          m.keycode = ev.xkey.keycode;
          break;
        case ButtonPress:
        case ButtonRelease:
          if (ev.xbutton.button < 1 || ev.xbutton.button > 3) continue;  // wheel and extras
          // Positions outside the client area are dropped; X reports them, for example, while a
          // button pressed in the window is dragged outside it.
          if (!inside(ev.xbutton.x, ev.xbutton.y)) continue;
          m.type = ev.type == ButtonPress ? WsMsg::ButtonDown : WsMsg::ButtonUp;
          m.button = static_cast<int>(ev.xbutton.button);
          m.x = ev.xbutton.x;
          m.y = ev.xbutton.y;
          m.mods = mods_of(ev.xbutton.state);
          break;
        case MotionNotify:
          if (!inside(ev.xmotion.x, ev.xmotion.y)) continue;
          m.type = WsMsg::Motion;
          m.x = ev.xmotion.x;
          m.y = ev.xmotion.y;
          m.mods = mods_of(ev.xmotion.state);
          break;
        default:
          continue;
      }
      queue.push_back(m);
    }
  }

  void swap_buffers() override { glXSwapBuffers(dpy_, win_); }

  bool cursor_position(int* x, int* y) override {
    Window root, child;
    int rx, ry;
    unsigned mask;
    // XQueryPointer gives the position relative to win_ and returns False when the pointer is on
    // another screen.
    return XQueryPointer(dpy_, win_, &root, &child, &rx, &ry, x, y, &mask);
  }

  int key_char(const WsMessage& m) override {
    // Injected messages carry no keycode, so they use the US table.
    if (!m.keycode) return us_key_char(m.key, m.mods);
    XKeyEvent ev{};
    ev.type = KeyPress;
    ev.display = dpy_;
    ev.window = win_;
    ev.keycode = m.keycode;
    ev.state = m.mods;
    char buf[4];
    KeySym sym;
    // XLookupString applies the server's keyboard map to the keycode under the stored modifiers.
    // Only the first byte is returned, as a value from 0 to 255.
    int n = XLookupString(&ev, buf, sizeof buf, &sym, nullptr);
    return n > 0 ? static_cast<unsigned char>(buf[0]) : 0;
  }

  std::vector<uint8_t> read_pixels(int x, int y, int w, int h) override {
    // glXWaitGL completes GL rendering before X reads the window.
    glXWaitGL();
    XSync(dpy_, False);
    x_error_code = 0;
    // GL's y, counted from the bottom, becomes X's row, counted from the top. With a 480-row
    // window, y 0 and h 10 read rows 470 to 479, the bottom ten.
    XImage* img = XGetImage(dpy_, win_, x, window_height() - y - h, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
    if (!img) return {};
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    for (int row = 0; row < h; row++) {
      // XGetImage gives rows top first, so image row 0 goes to the last row of the output.
      uint8_t* p = &out[static_cast<size_t>(h - 1 - row) * w * 4];  // bottom row first
      for (int col = 0; col < w; col++, p += 4) {
        unsigned long px = XGetPixel(img, col, row);
        p[0] = channel(px, img->red_mask);
        p[1] = channel(px, img->green_mask);
        p[2] = channel(px, img->blue_mask);
        // Alpha is not read from the window; it is always 255.
        p[3] = 255;
      }
    }
    XDestroyImage(img);
    return out;
  }

 private:
  // The client size comes from the common part and is 0 without a window, so then every position
  // counts as outside.
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < window_width() && y < window_height(); }

  Display* dpy_ = nullptr;
  int (*old_handler_)(Display*, XErrorEvent*) = nullptr;
  Atom wm_protocols_ = 0, wm_delete_ = 0;
  Window win_ = 0;
  Colormap colormap_ = 0;
  GLXContext ctx_ = nullptr;
};

}  // namespace

std::unique_ptr<Face> make_x11_face() { return std::make_unique<X11>(); }

}  // namespace tavimo::ws
