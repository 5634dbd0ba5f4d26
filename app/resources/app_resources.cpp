/*
 * Turns the built-in bitmaps into a table of textures, image records and fonts keyed by name, and
 * answers lookups from it. app_resources_load walks app_bitmaps() in order. It stores each texture
 * index under the ".raw" name and its image record under the ".img" name, and for a font strip
 * also the font. app_resource raises for an unknown name, so lookups need the load first.
 */
#include "app/resources/app_resources.h"

#include <map>
#include <string>

#include "app/resources/app_images.h"
#include "gui/frame/fontload.h"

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
  // A second call returns at once, so textures are created only once.
  if (!g.empty()) return;
  for (const Bitmap& b : app_bitmaps()) {
    std::string raw = b.name;
    Value index = make_texture(b);
    g[raw] = index;
    g[renamed(raw, ".img")] = make_image(b, index);
    if (const FontStrip* f = font_of_strip(b)) g[f->name] = make_font(*f, index);
    // Each composite list is built when this bitmap is reached, from entries stored earlier. It
    // depends on app_bitmaps() listing its members first.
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
