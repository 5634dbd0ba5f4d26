// Fuzz target for the CSV reader: any text reads as rows of string fields, and rows written out
// read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/csv.h"

using namespace tavimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u32string text = utf8_decode(std::string_view(reinterpret_cast<const char*>(data), size));
  Value rows = csv::read_text(text);
  std::string written;
  for (Value p = rows; p.is_pair(); p = p.cdr()) {
    for (Value f = p.car(); f.is_pair(); f = f.cdr())
      if (!f.car().is_string()) abort();
    if (p.car().is_null()) continue;  // an empty row is written as a line that reads as no row
    written += csv::row_text(p.car());
  }
  Value back = csv::read_text(utf8_decode(written));
  ListBuilder kept;
  for (Value p = rows; p.is_pair(); p = p.cdr())
    if (!p.car().is_null()) kept.push(p.car());
  if (!equal(back, kept.finish())) abort();
  csv::split(Value::string(text));
  return 0;
}
