// The GL layer's base: frame start, the current colour, and drawing of one primitive at a time
// through fixed client arrays. Texturing and blending stay on for the whole run, so every vertex
// samples the bound texture: a vertex without texture coordinates samples (0.5, 0.5).
//
// Triangle strips are not drawn at once: they are gathered into a batch of separate triangles and
// drawn, one call per texture where they can be, when anything else is about to touch GL. A strip
// is drawn ahead of earlier ones of other textures only where it shares no pixel with them, so
// every pixel sees the same triangles blended in the same order and the frame is the same. Every
// GL call outside this layer's own drawing (matrices, clears, state, reading pixels, swapping,
// binding textures) must come after glCore::flush; this layer's own state changes, the
// window-system layer's swap, read and window end do it themselves.
//
// Everything here runs on the thread that owns the GL context; there is no lock. The GL constants
// are those of <GL/gl.h>.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "core/value.h"

namespace tavimo {

// GL matrix and colour calls that take any real numbers (exact or not) and convert them to
// floating point first; a non-number raises an Error. The other GL calls are used as they are.
void glOrtho(const Value& left, const Value& right, const Value& bottom, const Value& top, const Value& near_,
             const Value& far_);
void glColor4f(const Value& r, const Value& g, const Value& b, const Value& a);
void glTranslatef(const Value& x, const Value& y, const Value& z);
void glScalef(const Value& x, const Value& y, const Value& z);
void glRotatef(const Value& angle, const Value& x, const Value& y, const Value& z);

// Start of a GUI frame: when glCore::needsinit is set, rebuilds the GL state (projection over the
// drawing size, texturing, client arrays, blending) and drops every texture's GL object; then
// clears the colour buffer (unless glCore::cleared says that it holds nothing else) and forgets
// the texture bound last.
void glCoreInit();

// The current colour: the four 8-bit channels of a colour value. It stays until the next call.
void glCoreColor(const Value& colour);

// One primitive: glCoreBegin(GL_LINES, GL_TRIANGLE_STRIP, ...), vertices, glCoreEnd. A primitive
// holds at most glCore::MAX vertices; further ones are dropped and logged.
void glCoreBegin(int type);
void glCoreVertex2f(const Value& x, const Value& y);
void glCoreVertex2f(const Value& x, const Value& y, const Value& u, const Value& v);
// With one, three or more extra arguments the extras are ignored: texture point (0.5, 0.5).
template <class... A>
requires(sizeof...(A) == 1 || sizeof...(A) > 2) void glCoreVertex2f(const Value& x, const Value& y, A&&...) {
  glCoreVertex2f(x, y);
}
// Draws the vertices collected since glCoreBegin (again on a second call): a triangle strip joins
// the batch, any other primitive flushes the batch and is drawn at once. Raises an Error when no
// primitive was begun.
void glCoreEnd();

namespace glCore {

inline constexpr int MAX = 200;

// Set to true when the GL context may have been lost (on resume): the next glCoreInit rebuilds.
extern bool needsinit;

// Set by whoever has just cleared the colour buffer to the clear colour that glCoreInit uses, so
// that the frame is not cleared twice; glCoreInit and every drawing through glCoreEnd reset it.
extern bool cleared;

// The number of primitives that glCoreEnd has drawn since the start (a batch counts each of its
// strips), and the number of GL draw calls made for them.
extern uint64_t draws;
extern uint64_t calls;

// Where glCoreInit learns the drawing size (app:width x app:height) that its projection spans;
// the event bridge installs it. Without one, the projection spans the current GL viewport.
extern std::function<std::pair<double, double>()> drawing_size;

// The primitive being built: GL reads the arrays at every glCoreEnd, so they never move.
// Vertex n holds varray[2n..2n+1], tarray[2n..2n+1] and carray[4n..4n+3].
extern int type;  // -1 before the first glCoreBegin
extern float varray[2 * MAX];
extern float tarray[2 * MAX];
extern uint8_t carray[4 * MAX];
extern int vindex, tindex, cindex;
extern int red, green, blue, alpha;  // the current colour, 255 each at start
extern int64_t curtexture;           // GL name of the texture bound in GL, -1 when not known
extern int64_t wanted;               // GL name of the texture the next primitive samples, -1: as bound

// Appends one vertex of already converted numbers with the current colour.
void vertex(float x, float y, float u, float v);

// The batch: vertices of whole triangles taken from strips, in the layout of the primitive's
// arrays. It holds at most BATCH vertices and BATCH / 3 strips; a strip that does not fit flushes
// it first.
inline constexpr int BATCH = 3 * 1024;
extern float batch_varray[2 * BATCH];
extern float batch_tarray[2 * BATCH];
extern uint8_t batch_carray[4 * BATCH];
extern int batched;  // vertices waiting in the batch

// Draws the batch, if it holds anything, and empties it.
void flush();
// Empties the batch without drawing it.
void discard();
// Binds the texture in GL unless it is bound already or is -1.
void bind_now(int64_t texture);

}  // namespace glCore

}  // namespace tavimo
