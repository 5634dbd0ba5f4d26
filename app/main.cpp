// The process entry of the client: registers the start-up of every module and hands over to the
// window host, which runs the program until it ends.
#include "app/modules.h"
#include "platform/host.h"

int main() {
  tavimo::register_modules();
  tavimo::host_main();
}
