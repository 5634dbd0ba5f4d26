/*
 * Reads the site settings from the environment, keeping each default when a variable is absent or
 * empty and recording each malformed value as a sentence that names only its variable.
 */
#include "app/shell/site.h"

#include <cstdlib>

namespace tavimo {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool four_digits(const std::string& s) {
  if (s.size() != 4) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

SiteSettings site_settings(const std::function<const char*(const char*)>& getenv_fn) {
  auto get = [&](const char* name) -> std::string {
    const char* v = getenv_fn ? getenv_fn(name) : std::getenv(name);
    return v ? std::string(v) : std::string();
  };
  SiteSettings s;
  if (std::string v = get("TAVIMO_SERVER"); !v.empty()) s.server = v;
  if (std::string v = get("TAVIMO_DEMO_SERVER"); !v.empty()) s.demo_server = v;
  if (std::string v = get("TAVIMO_DEMO_BELOW"); !v.empty()) {
    if (four_digits(v))
      s.demo_below = v;
    else
      s.problems.push_back("TAVIMO_DEMO_BELOW is not four digits; the default is used");
  }
  if (std::string v = get("TAVIMO_RPC_KEY"); !v.empty()) {
    // The length test comes first, so v[2 * i + 1] never indexes past the string; the loop stops
    // at the first bad pair.
    bool ok = v.size() == 16;
    std::array<uint8_t, 8> key{};
    for (size_t i = 0; ok && i < 8; ++i) {
      int hi = hex_digit(v[2 * i]), lo = hex_digit(v[2 * i + 1]);
      ok = hi >= 0 && lo >= 0;
      // Each pair is the high digit times 16 plus the low one: "0aFF" gives key[0] = 10 and key[1]
      // = 255.
      key[i] = static_cast<uint8_t>(ok ? hi * 16 + lo : 0);
    }
    if (ok)
      s.key = key;
    else
      s.key_error = "TAVIMO_RPC_KEY is not 16 hexadecimal digits; the client does not start";
  }
  return s;
}

}  // namespace tavimo
