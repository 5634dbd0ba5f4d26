// Reading the stream of GL calls that gl_record.h describes, for the programs that play it back.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "figures/gl_record.h"

namespace tavimo::figures {

// The name that failures are reported under; each program sets its own.
inline const char* program_name = "figures";

[[noreturn]] inline void fail(const char* why) {
  std::fprintf(stderr, "%s: %s\n", program_name, why);
  std::exit(1);
}

// One recorded call, its arguments read in order.
struct Call {
  GlOp op;
  const uint8_t* p;
  const uint8_t* end;
  template <class T>
  T get() {
    if (end - p < static_cast<long>(sizeof(T))) fail("a record is shorter than its arguments");
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
  }
  const uint8_t* take(size_t n) {
    if (static_cast<size_t>(end - p) < n) fail("a record is shorter than its data");
    const uint8_t* at = p;
    p += n;
    return at;
  }
};

// The bytes of the stream file at path.
inline std::vector<uint8_t> read_stream(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read the stream");
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::vector<Call> parse(const std::vector<uint8_t>& s) {
  std::vector<Call> calls;
  size_t i = 0;
  while (i < s.size()) {
    if (s.size() - i < 8) fail("the stream ends inside a record");
    uint32_t op, n;
    std::memcpy(&op, s.data() + i, 4);
    std::memcpy(&n, s.data() + i + 4, 4);
    if (s.size() - i - 8 < n) fail("the stream ends inside a record");
    calls.push_back({static_cast<GlOp>(op), s.data() + i + 8, s.data() + i + 8 + n});
    i += 8 + n;
  }
  return calls;
}

// A recorded draw: its arguments, then for the vertex, colour and texture-coordinate arrays the
// bytes it read (null when the array was off).
struct Draw {
  uint32_t mode = 0;
  int32_t first = 0, count = 0;
  const uint8_t* arrays[3] = {nullptr, nullptr, nullptr};
  uint32_t bytes[3] = {0, 0, 0};
};

inline Draw draw_of(Call c) {
  Draw d;
  d.mode = c.get<uint32_t>();
  d.first = c.get<int32_t>();
  d.count = c.get<int32_t>();
  for (int k = 0; k < 3; ++k) {
    uint32_t enabled = c.get<uint32_t>(), n = c.get<uint32_t>();
    const uint8_t* at = c.take(n);
    if (enabled && n) {
      d.arrays[k] = at;
      d.bytes[k] = n;
    }
  }
  return d;
}

// A recorded pointer call's arguments: components, type and stride.
struct Pointer {
  GLint size;
  GLenum type;
  GLsizei stride;
};

inline Pointer pointer_of(Call c) {
  Pointer a{};
  a.size = c.get<GLint>();
  a.type = c.get<GLenum>();
  a.stride = c.get<GLsizei>();
  return a;
}

// Makes a recorded matrix, colour or clear call, as the client made it; false, making nothing, for
// any other call.
inline bool play_matrix_or_clear(Call c) {
  switch (c.op) {
    case GlOp::MatrixMode:
      glMatrixMode(c.get<GLenum>());
      return true;
    case GlOp::LoadIdentity:
      glLoadIdentity();
      return true;
    case GlOp::PushMatrix:
      glPushMatrix();
      return true;
    case GlOp::PopMatrix:
      glPopMatrix();
      return true;
    case GlOp::Ortho: {
      double v[6];
      for (double& x : v) x = c.get<double>();
      glOrtho(v[0], v[1], v[2], v[3], v[4], v[5]);
      return true;
    }
    case GlOp::Translatef:
    case GlOp::Scalef: {
      float x = c.get<float>(), y = c.get<float>(), z = c.get<float>();
      (c.op == GlOp::Translatef ? glTranslatef : glScalef)(x, y, z);
      return true;
    }
    case GlOp::Rotatef:
    case GlOp::Color4f:
    case GlOp::ClearColor: {
      float a = c.get<float>(), b = c.get<float>(), e = c.get<float>(), f = c.get<float>();
      if (c.op == GlOp::Rotatef)
        glRotatef(a, b, e, f);
      else if (c.op == GlOp::Color4f)
        glColor4f(a, b, e, f);
      else
        glClearColor(a, b, e, f);
      return true;
    }
    case GlOp::Clear:
      glClear(c.get<GLbitfield>());
      return true;
    default:
      return false;
  }
}

}  // namespace tavimo::figures
