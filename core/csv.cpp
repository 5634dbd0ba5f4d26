#include "core/csv.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "core/cfile.h"

namespace tavimo {

namespace {

using Text = std::u32string;

// Reads rows from text. In a file (rows = true) line feeds and carriage returns outside quotes
// end rows; in a single line they are ordinary characters.
class Reader {
 public:
  Reader(std::u32string_view text, bool rows) : text_(text), rows_(rows) {}

  Value run() {
    for (size_t i = 0; i < text_.size(); i++) {
      char32_t c = text_[i];
      if (in_quotes_) {
        if (c == '"') {
          if (i + 1 < text_.size() && text_[i + 1] == '"') {
            field_.push_back('"');
            i++;
          } else {
            in_quotes_ = false;
          }
        } else {
          field_.push_back(c);
        }
        continue;
      }
      if (c == '"' && field_raw_ == 0) {
        in_quotes_ = true;
        field_raw_++;
        row_raw_++;
      } else if (c == ',') {
        end_field();
        row_raw_++;
      } else if (rows_ && c == '\r') {
        end_row();  // every carriage return ends a row, an empty one too
      } else if (rows_ && c == '\n') {
        if (row_raw_ > 0) end_row();
      } else {
        field_.push_back(c);
        field_raw_++;
        row_raw_++;
      }
    }
    // An unclosed quote takes the rest of the text.
    if (row_raw_ > 0 || !rows_) end_row();
    return out_.finish();
  }

 private:
  void end_field() {
    fields_.push(Value::string(std::move(field_)));
    field_.clear();
    field_raw_ = 0;
    after_comma_ = true;
  }

  void end_row() {
    // The empty unquoted field after a final comma is no field; neither is an empty line.
    bool trailing = field_raw_ == 0 && after_comma_;
    if (row_raw_ > 0 && !trailing) end_field();
    out_.push(fields_.finish());
    field_.clear();
    field_raw_ = 0;
    row_raw_ = 0;
    after_comma_ = false;
  }

  std::u32string_view text_;
  bool rows_;
  bool in_quotes_ = false;
  bool after_comma_ = false;
  size_t field_raw_ = 0;  // characters of the text taken by the current field
  size_t row_raw_ = 0;    // characters of the text taken by the current row
  Text field_;
  ListBuilder fields_;
  ListBuilder out_;
};

bool needs_quotes(const std::string& s) { return s.find_first_of(",\"\r\n") != std::string::npos; }

using cfile::File;
using cfile::file_error;

}  // namespace

namespace csv {

Value split(const Value& line) {
  Value rows = Reader(line.str(), false).run();
  return rows.car();
}

Value read_text(std::u32string_view text) { return Reader(text, true).run(); }

std::string row_text(const Value& row) {
  if (!is_list(row)) raise("csv-write: (Argument 2) LIST expected: " + write(row));
  std::string line;
  for (Value p = row; p.is_pair(); p = p.cdr()) {
    std::string field = display(p.car());
    if (needs_quotes(field)) {
      line.push_back('"');
      for (char c : field) {
        if (c == '"') line.push_back('"');
        line.push_back(c);
      }
      line.push_back('"');
    } else {
      line += field;
    }
    line.push_back(',');
  }
  line.push_back('\n');
  return line;
}

}  // namespace csv

Value csv_read(const std::string& filename) {
  File f(std::fopen(filename.c_str(), "rb"));
  if (!f) file_error("csv-read", "cannot open", filename);
  std::string bytes;
  char block[16384];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, f.get())) > 0) bytes.append(block, got);
  if (std::ferror(f.get())) file_error("csv-read", "cannot read", filename);
  return csv::read_text(utf8_decode(bytes));
}

void csv_write(const std::string& filename, const Value& rows) {
  File f(std::fopen(filename.c_str(), "wb"));
  if (!f) file_error("csv-write", "cannot create", filename);
  Value p = rows;
  for (; p.is_pair(); p = p.cdr()) {
    std::string line = csv::row_text(p.car());
    if (std::fwrite(line.data(), 1, line.size(), f.get()) != line.size())
      file_error("csv-write", "cannot write", filename);
  }
  std::FILE* raw = f.release();
  bool closed = std::fclose(raw) == 0;
  if (!p.is_null()) raise("csv-write: (Argument 2) LIST expected: " + write(rows));
  if (!closed) file_error("csv-write", "cannot write", filename);
}

}  // namespace tavimo
