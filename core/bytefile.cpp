/*
 * Copies a whole file into a new u8vector and writes a u8vector out to a file, both through stdio;
 * each failure raises a file error that names the procedure, the action and the path.
 */
#include "core/bytefile.h"

#include <cstdio>
#include <memory>

#include "core/cfile.h"

namespace tavimo {

namespace {

using cfile::File;
using cfile::file_error;

}  // namespace

Value file_to_u8vector(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) file_error("file->u8vector", "cannot open", path);
  // The size a file reports may be stale or absent (pipes, files that grow), so read to the end.
  std::vector<uint8_t> bytes;
  uint8_t block[16384];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, f.get())) > 0) bytes.insert(bytes.end(), block, block + got);
  if (std::ferror(f.get())) file_error("file->u8vector", "cannot read", path);
  return Value::u8vector(std::move(bytes));
}

void u8vector_to_file(const Value& v, const std::string& path) {
  if (!v.is_u8vector()) raise("u8vector->file: (Argument 1) U8VECTOR expected: " + write(v));
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) file_error("u8vector->file", "cannot create", path);
  const auto& bytes = v.bytes();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
    file_error("u8vector->file", "cannot write", path);
  // The handle is taken out of f and closed here so that a failing fclose, which flushes buffered
  // bytes, raises too.
  std::FILE* raw = f.release();
  if (std::fclose(raw) != 0) file_error("u8vector->file", "cannot write", path);
}

}  // namespace tavimo
