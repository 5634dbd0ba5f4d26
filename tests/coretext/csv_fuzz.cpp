// Fuzz target for the CSV reader: any bytes must read without failing, and the rows read must
// come back unchanged after writing them out and reading them again (rows without fields are
// written as empty lines, which carry no row, so they are left out of the comparison).
#include "tests/coretext/csv_fuzz.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/csv.h"

namespace tavimo {

int csv_fuzz_one(const uint8_t* data, size_t size) {
  std::u32string text = utf8_decode(std::string_view(reinterpret_cast<const char*>(data), size));
  Value rows = csv::read_text(text);
  Value line = csv::split(Value::string(text));
  if (!is_list(line)) std::abort();
  ListBuilder kept;
  std::string written;
  for (const Value& row : list_to_vector(rows)) {
    if (!is_list(row)) std::abort();
    if (row.is_null()) continue;
    for (const Value& field : list_to_vector(row))
      if (!field.is_string()) std::abort();
    kept.push(row);
    written += csv::row_text(row);
  }
  if (!equal(csv::read_text(utf8_decode(written)), kept.finish())) std::abort();
  return 0;
}

}  // namespace tavimo
