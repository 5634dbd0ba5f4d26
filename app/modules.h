// The program put together: the one place that knows every module of the client.
#pragma once

namespace tavimo {

// Registers the start-up of every module of the program, in link order: the core, the colours,
// the toolkit and last the application (app_definitions, then the screen modules' entries). The
// process entry calls this and then hands over to the window host.
void register_modules();

}  // namespace tavimo
