// Inside the window-system layer: what each face (X11, offscreen) supplies to the common part in
// ws.cpp, which keeps the message queue, the redraw request and the registered procedure.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ws.h"

namespace tavimo::ws {

struct Face {
  virtual ~Face() = default;
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual int screen_width() = 0;
  virtual int screen_height() = 0;
  virtual bool create_window(const std::string& class_name, const std::string& title, int w, int h, bool full_screen,
                             const WsPixelFormat& format) = 0;
  virtual void destroy_window() = 0;
  // Moves the window system's pending messages into the queue; sets paint when the window
  // system asks for a repaint.
  virtual void collect(std::deque<WsMessage>& queue, bool& paint) = 0;
  virtual void swap_buffers() = 0;
  virtual bool cursor_position(int* x, int* y) = 0;
  virtual int key_char(const WsMessage& m) = 0;
  virtual std::vector<uint8_t> read_pixels(int x, int y, int w, int h) = 0;
};

std::unique_ptr<Face> make_x11_face();
std::unique_ptr<Face> make_offscreen_face();

void set_error(std::string text);
// Client size of the current window (the faces need it to flip rows and filter pointer messages).
int window_width();
int window_height();
// The last position of an injected pointer message, y from the top row.
void last_pointer(int* x, int* y);

// Translation of a key symbol under a modifier state as on a US keyboard.
int us_key_char(uint32_t key, uint32_t mods);

}  // namespace tavimo::ws
