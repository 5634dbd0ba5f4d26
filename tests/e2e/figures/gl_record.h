// The GL calls of the client's frames as a stream that figures_replay_gl plays back. Linked into
// client_figures only: its GL entry points (those the client's libraries call) stand in front of
// the GL library's, pass every call on, and while recording append it to the stream with the data
// it reads (vertex arrays, texture images), so that a bare program can make the same calls.
//
// The stream is a sequence of records: a 32-bit op (GlOp), a 32-bit byte count, then that many
// bytes of arguments in the order of the GL call, native byte order. The data a draw reads from
// its client arrays follows the draw's own arguments, one block per array; the pointer calls before
// it carry no address, and the replay points them at the draw's blocks.
#pragma once

#include <cstdint>
#include <string>

namespace tavimo::figures {

enum class GlOp : uint32_t {
  Enable = 1,
  Disable,
  EnableClientState,
  DisableClientState,
  MatrixMode,
  LoadIdentity,
  PushMatrix,
  PopMatrix,
  Ortho,       // 6 doubles
  Translatef,  // 3 floats
  Rotatef,     // 4 floats
  Scalef,      // 3 floats
  Color4f,     // 4 floats
  ClearColor,  // 4 floats
  Clear,
  BlendFunc,
  PixelStorei,
  TexParameteri,
  GenTextures,     // count, then the names GL gave
  DeleteTextures,  // count, then the names
  BindTexture,
  TexImage2D,     // target, level, internal format, width, height, border, format, type, then the bytes read
  TexSubImage2D,  // target, level, x, y, width, height, format, type, then the bytes read
  VertexPointer,  // size, type, stride
  ColorPointer,
  TexCoordPointer,
  // mode, first, count, then for the vertex, colour and texture arrays: enabled (0 or 1), byte
  // count, bytes (vertices 0 to first + count - 1)
  DrawArrays,
  GetIntegerv,
  ReadPixels,  // x, y, width, height, format, type
  Flush,
  Finish,
  WaitGL,
  SwapBuffers,  // the end of a frame
  Mark,         // the frames after it are those to measure
};

// Recording on from now: the calls from here on go into the stream.
void record_start();
// Ends the frames before it, whose replay is not measured; those after it are.
void record_mark();
void record_stop();
// The number of frames recorded after the mark.
int recorded_frames();
// Writes the stream to path; false when it cannot.
bool record_save(const std::string& path);

}  // namespace tavimo::figures
