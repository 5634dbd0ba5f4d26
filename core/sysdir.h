// Where the system's data folders ("log", and others) lie and how path parts are joined, as the
// core sees it before the platform shell says otherwise: the process's working directory and "/".
// The platform shell fixes its own system directory at start-up and hands it to core_init.
#pragma once

#include <string>

namespace tavimo {

std::string default_system_directory();
std::string default_path_separator();

}  // namespace tavimo
