// Comma-separated text files.
//
// A row is a list of field strings. Fields are separated by ","; a field that begins with a
// double quote runs to the matching closing quote, may hold commas, quotes (doubled) and line
// breaks, and is read without its enclosing quotes. A quote elsewhere is an ordinary character.
// A comma at the end of a line adds no empty field. In a file a line feed ends a row, and so
// does every carriage return: an empty line gives no row, a line holding only a carriage return
// gives an empty row, and "\r\n" endings read like "\n".
//
// The writer writes every field in display form followed by ",", then a line feed; a field
// holding a comma, a quote or a line break is quoted, so written rows read back unchanged (as
// strings). An empty row is written as an empty line, which reads back as no row.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"

namespace tavimo {

namespace csv {

// `csv:split`: the fields of one line (line breaks in it are ordinary characters); "" gives no
// fields.
Value split(const Value& line);

// The rows of a whole text, as csv_read reads a file.
Value read_text(std::u32string_view text);

// One row as the writer writes it, line feed included. Raises when row is not a list.
std::string row_text(const Value& row);

}  // namespace csv

// `csv-read`: the rows of the file, in order. Raises when the file cannot be read.
Value csv_read(const std::string& filename);

// `csv-write`: writes the rows (a list of lists) to the file, replacing it. Raises when the file
// cannot be created or written, or when a row or the rows are not lists (the rows before it are
// written by then).
void csv_write(const std::string& filename, const Value& rows);

}  // namespace tavimo
