// Requests to the stand-in on port 8031 from a session of the test's own, beside the client's.
#pragma once

#include <span>
#include <vector>

#include "app/shell/site.h"
#include "comms/rpc_client.h"
#include "comms/rpc_tcp.h"
#include "core/thread.h"

namespace tavimo::e2e {

// One request on a connection of its own in key slot `slot` (one the client does not use): the
// reply. The request is a list of the command and its arguments.
inline Value ask(const Value& request, int slot) {
  rt::Lock runtime;
  const auto& k = DEVELOPMENT_RPC_KEY;
  Value client = rupi_client(Value(slot), Value::u8vector(k.data(), k.size()), Value("127.0.0.1"), Value(8031));
  std::vector<Value> args = list_to_vector(request.cdr());
  Value reply = rupi_cmd(client, request.car(), std::span<const Value>(args));
  Value port = table_ref(client, "CmdPort", Value(false));
  if (tcp::port_p(port)) tcp::close(port);
  return reply;
}

}  // namespace tavimo::e2e
