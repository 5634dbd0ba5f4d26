#include "app/resources/app_resources.h"

#include <map>
#include <string>

#include "app/resources/app_images.h"
#include "core/number.h"
#include "platform/gl_texture.h"

namespace tavimo {

namespace {

std::map<std::string, Value, std::less<>>& globals() {
  static std::map<std::string, Value, std::less<>> m;
  return m;
}

// "edit.raw" -> "edit" + suffix.
std::string renamed(std::string_view raw, const char* suffix) {
  return std::string(raw.substr(0, raw.rfind('.'))) + suffix;
}

Value texture_of(const Bitmap& b) {
  Value data = Value::u8vector(b.data, static_cast<size_t>(b.tw) * static_cast<size_t>(b.th));
  return glCoreTextureCreate(Value(b.tw), Value(b.th), data);
}

// (w h index 0.0 1.0 w/W 1-h/H): the picture lies in the first w columns of the last h rows.
Value picture_record(const Bitmap& b, const Value& index) {
  return list({Value(b.w), Value(b.h), index, Value(0.0), Value(1.0), Value(static_cast<double>(b.w) / b.tw),
               Value(1.0 - static_cast<double>(b.h) / b.th)});
}

// The glyph list of a strip: (code (w h index u0 1.0 u1 v1)) with u0 = x/(W-1) as a float and
// u1 = (x+w)/(W-1), v1 = 1 - h/(H-1) exact.
Value font_of(const FontStrip& f, const Value& index) {
  const Bitmap& b = *f.strip;
  Value wm1(b.tw - 1);
  Value v1 = num_sub(Value(1), num_div(Value(f.line_height), Value(b.th - 1)));
  ListBuilder glyphs;
  for (int i = 0; i < f.nglyphs; ++i) {
    const GlyphSpec& g = f.glyphs[i];
    Value u0 = Value(static_cast<double>(g.x) / (b.tw - 1));
    Value u1 = num_div(Value(g.x + g.w), wm1);
    glyphs.push(list({Value(g.code), list({Value(g.w), Value(f.line_height), index, u0, Value(1.0), u1, v1})}));
  }
  return glyphs.finish();
}

const FontStrip* font_of_strip(const Bitmap& b) {
  for (const FontStrip& f : app_fonts())
    if (f.strip == &b) return &f;
  return nullptr;
}

// (24 24 texture u0 v0 u1 v1) of a picture: the same texture drawn at 24 x 24.
Value small_of(const Value& img) { return Value::cons(Value(24), Value::cons(Value(24), img.cdr().cdr())); }

}  // namespace

void app_resources_load() {
  auto& g = globals();
  if (!g.empty()) return;
  for (const Bitmap& b : app_bitmaps()) {
    std::string raw = b.name;
    Value index = texture_of(b);
    g[raw] = index;
    g[renamed(raw, ".img")] = picture_record(b, index);
    if (const FontStrip* f = font_of_strip(b)) g[f->name] = font_of(*f, index);
    if (raw == "empty.raw") {
      g["phase-labels"] = list({g["empty.img"], g["induction.img"], g["maintenance.img"], g["emergence.img"]});
    } else if (raw == "up-arrow.raw") {
      g["delete-small.img"] = small_of(g["delete.img"]);
      g["edit-small.img"] = small_of(g["edit.img"]);
    } else if (raw == "phonebook-icon.raw") {
      g["icon-list"] = list({g["messaging-icon.img"], g["phonebook-icon.img"], g["home-icon.img"], g["rooms-icon.img"],
                             g["reminder-icon.img"]});
    }
  }
}

Value app_resource(std::string_view name) {
  auto it = globals().find(name);
  if (it == globals().end()) raise("app-resource: no resource named " + std::string(name));
  return it->second;
}

}  // namespace tavimo
