#include "core/init.h"

#include "core/fatal.h"
#include "core/log.h"
#include "core/logclean.h"
#include "core/profile.h"
#include "core/thread.h"

namespace tavimo {

void core_init(const CoreStartInfo& info) {
  // The list procedures (sort, merge) are ordinary functions and need no binding.
  log::start(info.system_directory, info.path_separator);
  // Before the run's first line, so that the clean-up never deletes this run's file.
  log_folder_cleanup();
  install_fatal_handler();
  current_thread();  // the calling thread is the main thread, named primordial
  log_system("Application ", info.appname, " built ", info.builddatetime);
  log_system("Repository ", info.repository, " created ", info.repositorydate);
  log_system("Git hash ", info.buildhash);
  profile_state::reset(info.now);
  // The byte views' current buffer starts empty through its own initialiser, and the self tests
  // keep their registry themselves.
}

}  // namespace tavimo
