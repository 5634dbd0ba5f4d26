// Whole files as byte vectors.
#pragma once

#include <string>

#include "core/value.h"

namespace tavimo {

// `file->u8vector`: a new byte vector with everything the file holds, read to its end. Raises an
// error when the file cannot be opened or read.
Value file_to_u8vector(const std::string& path);

// `u8vector->file`: writes all bytes of v to the file, creating or replacing it. Raises an error
// when the file cannot be created or written.
void u8vector_to_file(const Value& v, const std::string& path);

}  // namespace tavimo
