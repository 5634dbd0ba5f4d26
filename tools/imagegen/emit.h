// Output of the generator: C++ sources for the library and preview pictures for the eye.
#pragma once

#include <string>
#include <vector>

#include "tools/imagegen/imagegen.h"

namespace imagegen {

// A record of the toolkit's image table; the coordinates are kept as written so that they reach the
// generated source digit for digit ("0" is the exact integer zero).
struct RecordDef {
  std::string name, texture;
  int w, h;
  std::string u0, v0, u1, v1;
};

const std::vector<RecordDef>& toolkit_records();

void emit_toolkit(const std::string& dir, const std::vector<Texture>& textures, const std::vector<RecordDef>& records);
void emit_app(const std::string& dir, const std::vector<Texture>& textures, const std::vector<Font>& fonts);
void write_preview(const std::string& dir, const Texture& t);
void write_sample(const std::string& dir, const Texture& strip, const Font& font, const std::string& text);

}  // namespace imagegen
