// The installation's own settings: which Velquor servers the client talks to and with which key.
// They come from the environment when the client starts, with defaults that reach the stand-in
// server on this machine:
//
//   TAVIMO_SERVER       host name of the production server        (default "localhost")
//   TAVIMO_DEMO_SERVER  host name of the demo server              (default "localhost")
//   TAVIMO_DEMO_BELOW   four digits; a PIN that sorts below them  (default "1000")
//                       logs in at the demo server
//   TAVIMO_RPC_KEY      the 8-byte RPC key as 16 hexadecimal digits (default: the development key)
//
// The key is a secret shared with the server: it is never logged, printed or shown. A malformed
// TAVIMO_DEMO_BELOW is reported by the name of its variable only, and its default is used; a
// malformed TAVIMO_RPC_KEY is an error that stops the client (the development key never stands
// in for the installation's own).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavimo {

// The development key ("tavimo!!"), the one the stand-in server (tools/velquor-standin) uses too.
inline constexpr std::array<uint8_t, 8> DEVELOPMENT_RPC_KEY = {0x74, 0x61, 0x76, 0x69, 0x6d, 0x6f, 0x21, 0x21};

struct SiteSettings {
  std::string server = "localhost";
  std::string demo_server = "localhost";
  std::string demo_below = "1000";
  std::array<uint8_t, 8> key = DEVELOPMENT_RPC_KEY;
  // One sentence per malformed variable, naming the variable and never its value.
  std::vector<std::string> problems;
  // The sentence about a malformed TAVIMO_RPC_KEY (empty when the key is usable): the client
  // must not start.
  std::string key_error;
};

// The settings from a lookup of environment variables (std::getenv by default): an absent or
// empty variable keeps its default.
SiteSettings site_settings(const std::function<const char*(const char*)>& getenv_fn = {});

}  // namespace tavimo
