/*
 * Holds the application's hooks, the ordered list of module initialisers and an optional exit
 * handler, each in function-local or namespace storage. main stores the hooks. sys::start runs the
 * fixed setup steps and then every registered initialiser. Every ending goes through
 * sys::exit_process.
 */
#include "platform/hooks.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/events.h"
#include "platform/sysinfo.h"

namespace tavimo {

namespace {

struct Module {
  std::string name;
  std::function<void()> init;
};

std::vector<Module>& modules() {
  static std::vector<Module> list;
  return list;
}

sys::ExitHandler& exit_handler() {
  static sys::ExitHandler handler;
  return handler;
}

}  // namespace

void main(const Value& init, const Value& event, const Value& terminate, const Value& suspend, const Value& resume) {
  hook::event = event;
  hook::init = init;
  Value app_terminate = terminate;
  // The wrapper never returns normally, because force_terminate ends the process after the
  // application's terminate has run.
  hook::terminate = Value::procedure("terminate", 0, 0, [app_terminate](std::span<const Value>) -> Value {
    app_terminate();
    force_terminate();
  });
  if (!suspend.is_absent()) hook::suspend = suspend;
  if (!resume.is_absent()) hook::resume = resume;
}

void terminate() {
  if (hook::terminate.is_procedure()) hook::terminate();
}

void force_terminate() { sys::exit_process(0); }

namespace sys {

void exit_process(int status) {
  // An empty handler is skipped, and a handler that throws keeps std::exit from running.
  if (ExitHandler& handler = exit_handler()) handler(status);
  std::exit(status);
}

void set_exit_handler(ExitHandler handler) { exit_handler() = std::move(handler); }

void add_module(std::string name, std::function<void()> init) {
  modules().push_back({std::move(name), std::move(init)});
}

void clear_modules() { modules().clear(); }

void start() {
  sysinfo_setup();
  events_init();
  sysinfo_ensure_directory();
  // Re-reading the size on each pass and copying init keep the loop correct when an initialiser
  // registers more modules: those also run, even if push_back reallocates the vector.
  for (size_t i = 0; i < modules().size(); ++i) {
    std::function<void()> init = modules()[i].init;
    if (init) init();
  }
}

}  // namespace sys
}  // namespace tavimo
