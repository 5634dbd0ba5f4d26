// imagegen: draws every built-in bitmap of the toolkit and the client and writes them as C++ sources.
//
//   imagegen --out DIR --font REGULAR.ttf --bold BOLD.ttf [--png DIR]
//
// The output depends only on the drawing code, the two font files and the cairo and FreeType versions:
// the same inputs give the same bytes.
#include <cstring>
#include <string>

#include "tools/imagegen/emit.h"
#include "tools/imagegen/imagegen.h"

int main(int argc, char** argv) {
  std::string out, png, regular, bold;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i], value = argv[i + 1];
    if (key == "--out")
      out = value;
    else if (key == "--png")
      png = value;
    else if (key == "--font")
      regular = value;
    else if (key == "--bold")
      bold = value;
    else
      imagegen::fail("unknown option " + key);
  }
  if (regular.empty() || bold.empty() || (out.empty() && png.empty()))
    imagegen::fail("usage: imagegen --out DIR --font REGULAR.ttf --bold BOLD.ttf [--png DIR]");

  imagegen::Faces faces(regular, bold);
  std::vector<imagegen::Texture> toolkit = imagegen::toolkit_textures(faces);
  std::vector<imagegen::Font> fonts;
  std::vector<imagegen::Texture> app = imagegen::app_textures(faces, fonts);
  if (!out.empty()) {
    imagegen::emit_toolkit(out, toolkit, imagegen::toolkit_records());
    imagegen::emit_app(out, app, fonts);
  }
  if (!png.empty()) {
    for (const auto& t : toolkit) imagegen::write_preview(png, t);
    for (const auto& t : app) imagegen::write_preview(png, t);
    for (const auto& f : fonts)
      for (const auto& t : app)
        if (t.name == f.texture)
          imagegen::write_sample(
              png, t, f,
              f.glyphs.size() > 20 ? "Room 12: SpO2 98% (ok) - call #4711 @ 07:45, Wij!" : "12:34.5 (67)/890");
  }
  return 0;
}
