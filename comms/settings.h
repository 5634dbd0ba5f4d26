// The settings file: a few named values kept across runs.
//
// settings_init loads the values over the caller's defaults, settings_ref reads them and
// settings_set changes one and writes the whole set to disk at once. On disk the values are one
// association list, ((key . value) ...), in the S-expression notation of comms/sexpr.h, in the
// file config/settings.scm of the system directory. Keys are compared by value (usually symbols);
// values are numbers, strings, symbols, booleans and lists of these.
//
// A save writes a temporary file beside the settings file and renames it over the old one, so a
// failed save leaves the old file whole; the values in memory change only when the write
// succeeded. Nothing here creates the folder "config": without it every save fails.
//
// Not locked: one thread at a time.
#pragma once

#include <string>

#include "core/value.h"

namespace tavimo {

namespace settings {

// The path of the settings file: the system directory, "/config/settings.scm". Computed on first
// use; a caller (a test) may point it elsewhere before settings_init.
std::string& file();

// The loaded values, a table keyed by `equal`; false until settings_init has run.
extern Value table;

}  // namespace settings

// Loads the settings. defaults is an association list ((key . value) ...); where a key occurs more
// than once, its first entry counts. When the file does not exist it is created holding exactly
// the defaults. Otherwise its first S-expression must be an association list; every default whose
// key is missing there or stored as the empty string fills in, every other stored value wins
// (also false), and entries of keys without a default are kept. The file itself is not written
// back in that case. Raises an Error when the file cannot be read or parsed (the table then holds
// the defaults) or cannot be created (the table is left as it was before the call).
void settings_init(const Value& defaults);

// Writes the table to the settings file, replacing it atomically. Raises an Error when the file
// cannot be written; the old file is then unchanged.
void settings_save();

// Stores value under key and saves. When the save fails the table is left as it was and the
// Error reaches the caller.
void settings_set(const Value& key, const Value& value);

// The value stored under key, or dflt when the key has no entry.
Value settings_ref(const Value& key, const Value& dflt = Value(false));

}  // namespace tavimo
