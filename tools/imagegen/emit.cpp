// Writes the generated C++ sources and the preview PNGs.
#include "tools/imagegen/emit.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace imagegen {

namespace {

const char* kBanner = "// Generated at build time by tools/imagegen from its drawing code; do not edit.\n";

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) fail("cannot write " + path);
}

void bytes(std::ostringstream& o, const std::string& decl, const std::vector<uint8_t>& data) {
  o << decl << "[" << data.size() << "] = {";
  for (size_t i = 0; i < data.size(); ++i) {
    if (i % 48 == 0) o << "\n";
    o << static_cast<int>(data[i]) << ',';
  }
  o << "\n};\n";
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

void bitmap_entry(std::ostringstream& o, const Texture& t, const std::string& data_ident) {
  o << "    {" << quoted(t.name) << ", " << t.tw << ", " << t.th << ", " << t.w << ", " << t.h << ", "
    << (t.last_rows ? "true" : "false") << ", " << data_ident << "},\n";
}

void lookup(std::ostringstream& o, const std::string& signature, const std::string& table) {
  o << signature << " {\n  for (const auto& e : " << table
    << ")\n    if (name == e.name) return &e;\n  return nullptr;\n}\n\n";
}

}  // namespace

void emit_toolkit(const std::string& dir, const std::vector<Texture>& textures, const std::vector<RecordDef>& records) {
  std::ostringstream o;
  o << kBanner << "#include \"gui/frame/builtin_images.h\"\n\nnamespace tavimo {\n\nnamespace {\n\n";
  for (size_t i = 0; i < textures.size(); ++i) {
    o << "// " << textures[i].name << "\n";
    bytes(o, "alignas(16) const uint8_t k_data_" + std::to_string(i), textures[i].data);
  }
  o << "\nconst Bitmap k_bitmaps[] = {\n";
  for (size_t i = 0; i < textures.size(); ++i) bitmap_entry(o, textures[i], "k_data_" + std::to_string(i));
  o << "};\n\nconst ImageRecordSpec k_records[] = {\n";
  for (const RecordDef& r : records)
    o << "    {" << quoted(r.name) << ", " << quoted(r.texture) << ", " << r.w << ", " << r.h << ", " << r.u0 << ", "
      << r.v0 << ", " << r.u1 << ", " << (r.v1 == "0" ? "0.0" : r.v1) << ", " << (r.v1 == "0" ? "true" : "false")
      << "},\n";
  o << "};\n\n}  // namespace\n\n";
  o << "std::span<const Bitmap> builtin_bitmaps() { return k_bitmaps; }\n\n";
  lookup(o, "const Bitmap* builtin_bitmap(std::string_view name)", "k_bitmaps");
  o << "std::span<const ImageRecordSpec> builtin_image_records() { return k_records; }\n\n";
  lookup(o, "const ImageRecordSpec* builtin_image_record(std::string_view name)", "k_records");
  o << "}  // namespace tavimo\n";
  write_file(dir + "/builtin_images_data.cpp", o.str());
}

void emit_app(const std::string& dir, const std::vector<Texture>& textures, const std::vector<Font>& fonts) {
  auto is_strip = [&](const Texture& t) {
    return std::any_of(fonts.begin(), fonts.end(), [&](const Font& f) { return f.texture == t.name; });
  };
  // The pixel data go into two files, pictures and font strips, so that they compile side by side.
  std::ostringstream pictures, strips, index;
  for (auto* o : {&pictures, &strips}) *o << kBanner << "#include <cstdint>\n\nnamespace tavimo::app_image_data {\n\n";
  index << kBanner << "#include \"app/resources/app_images.h\"\n\nnamespace tavimo {\n\nnamespace app_image_data {\n";
  for (size_t i = 0; i < textures.size(); ++i) {
    std::string ident = "k_data_" + std::to_string(i);
    auto& o = is_strip(textures[i]) ? strips : pictures;
    o << "// " << textures[i].name << "\n";
    o << "extern const uint8_t " << ident << "[" << textures[i].data.size() << "];\n";
    bytes(o, "alignas(16) const uint8_t " + ident, textures[i].data);
    index << "extern const uint8_t " << ident << "[" << textures[i].data.size() << "];\n";
  }
  for (auto* o : {&pictures, &strips}) *o << "}  // namespace tavimo::app_image_data\n";
  index << "}  // namespace app_image_data\n\nnamespace {\n\nconst Bitmap k_bitmaps[] = {\n";
  for (size_t i = 0; i < textures.size(); ++i)
    bitmap_entry(index, textures[i], "app_image_data::k_data_" + std::to_string(i));
  index << "};\n\n";
  for (size_t f = 0; f < fonts.size(); ++f) {
    index << "const GlyphSpec k_glyphs_" << f << "[] = {";
    for (size_t g = 0; g < fonts[f].glyphs.size(); ++g) {
      if (g % 8 == 0) index << "\n   ";
      const Glyph& gl = fonts[f].glyphs[g];
      index << " {" << gl.code << ", " << gl.x << ", " << gl.w << "},";
    }
    index << "\n};\n";
  }
  index << "\nconst FontStrip k_fonts[] = {\n";
  for (size_t f = 0; f < fonts.size(); ++f) {
    size_t t = 0;
    while (textures[t].name != fonts[f].texture) ++t;
    index << "    {" << quoted(fonts[f].name) << ", &k_bitmaps[" << t << "], " << fonts[f].line_height << ", k_glyphs_"
          << f << ", " << fonts[f].glyphs.size() << "},\n";
  }
  index << "};\n\n}  // namespace\n\n";
  index << "std::span<const Bitmap> app_bitmaps() { return k_bitmaps; }\n\n";
  lookup(index, "const Bitmap* app_bitmap(std::string_view name)", "k_bitmaps");
  index << "std::span<const FontStrip> app_fonts() { return k_fonts; }\n\n";
  lookup(index, "const FontStrip* app_font(std::string_view name)", "k_fonts");
  index << "const GlyphSpec* font_glyph(const FontStrip& font, int code) {\n"
           "  for (int i = 0; i < font.nglyphs; ++i)\n"
           "    if (font.glyphs[i].code == code) return &font.glyphs[i];\n"
           "  return nullptr;\n}\n\n";
  index << "}  // namespace tavimo\n";
  write_file(dir + "/app_pictures_data.cpp", pictures.str());
  write_file(dir + "/app_fonts_data.cpp", strips.str());
  write_file(dir + "/app_images_index.cpp", index.str());
}

void write_preview(const std::string& dir, const Texture& t) {
  // The picture in white over dark grey, magnified so that small icons can be judged by eye; long strips
  // are folded into lines.
  const int fold = t.w > 400 && t.name.find(".sample") == std::string::npos ? 160 : t.w;
  const int lines = (t.w + fold - 1) / fold;
  const int scale = std::clamp(640 / std::max(fold, (t.h + 4) * lines), 1, 8);
  const int pw = fold * scale, ph = (t.h + 4) * lines * scale;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
  unsigned char* px = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  std::fill(px, px + static_cast<size_t>(stride) * ph, 0);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      int line = y / ((t.h + 4) * scale), py = (y / scale) % (t.h + 4), px_ = line * fold + x / scale;
      uint32_t rgb = 0x101010;
      if (py < t.h && px_ < t.w) {
        int row = t.last_rows ? t.th - t.h + py : t.h - 1 - py;
        int a = t.data[static_cast<size_t>(row) * t.tw + px_];
        int g = 0x30 + (0xff - 0x30) * a / 255;
        rgb = static_cast<uint32_t>(g << 16 | g << 8 | g);
      }
      reinterpret_cast<uint32_t*>(px + static_cast<size_t>(y) * stride)[x] = rgb;
    }
  cairo_surface_mark_dirty(s);
  std::string name = t.name;
  std::replace(name.begin(), name.end(), ':', '_');
  if (cairo_surface_write_to_png(s, (dir + "/" + name + ".png").c_str()) != CAIRO_STATUS_SUCCESS)
    fail("cannot write a preview into " + dir);
  cairo_surface_destroy(s);
}

void write_sample(const std::string& dir, const Texture& strip, const Font& font, const std::string& text) {
  // The text set with the font's glyph table, each glyph at its own width, magnified three times.
  int width = 0;
  for (char ch : text)
    for (const Glyph& g : font.glyphs)
      if (g.code == static_cast<unsigned char>(ch)) {
        width += g.w;
        break;
      }
  Texture line;
  line.name = font.name + ".sample";
  line.tw = line.w = std::max(width, 1);
  line.th = line.h = font.line_height;
  line.last_rows = true;
  line.data.assign(static_cast<size_t>(line.tw) * line.th, 0);
  int pen = 0;
  for (char ch : text)
    for (const Glyph& g : font.glyphs)
      if (g.code == static_cast<unsigned char>(ch)) {
        for (int y = 0; y < font.line_height; ++y)
          for (int x = 0; x < g.w; ++x)
            line.data[static_cast<size_t>(y) * line.tw + pen + x] =
                strip.data[static_cast<size_t>(strip.th - font.line_height + y) * strip.tw + g.x + x];
        pen += g.w;
        break;
      }
  write_preview(dir, line);
}

}  // namespace imagegen
