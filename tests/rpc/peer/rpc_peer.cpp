// A server process for the RPC tests that must kill a server and start it again: serves ADD and
// ECHO on 127.0.0.1 at the port given as its argument until it is killed.
#include <cstdlib>
#include <string>

#include "../test_key.h"
#include "comms/rpc_server.h"
#include "core/thread.h"

using namespace tavimo;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  rt::Lock runtime;
  Value handler = Value::procedure("handler", 1, -1, [](std::span<const Value> a) -> Value {
    std::string cmd = a.size() > 1 && a[1].is_string() ? a[1].utf8() : "";
    if (cmd == "ADD") return Value(a[2].as_fixnum() + a[3].as_fixnum());
    if (cmd == "ECHO") return list_from(std::vector<Value>(a.begin() + 2, a.end()));
    return Value(false);
  });
  Value server = rupi_server(Value("peer"), Value(0), Value::u8vector(testing::test_key(1)), Value("127.0.0.1"),
                             Value(std::atoi(argv[1])), handler);
  if (server.is_false()) return 3;
  for (;;) thread_sleep(3600);
}
