// Fuzz target for what the RPC server does with a decoded request: the stand-in server's handler
// answers it (the request read with the frame's budget, as the server reads it), and the reply is
// written as the server writes it. No request may make the handler fail other than by an error,
// and every reply must fit a frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "comms/rpc_frame.h"
#include "comms/serialize.h"
#include "tools/velquor/sim.h"

using namespace tavimo;

namespace {

velquor::Sim& sim() {
  static velquor::Sim s([] {
    velquor::SimConfig c;
    c.seed = 5;
    c.start = 1765699200.0;
    return c;
  }());
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Value request;
  try {
    request = u8vector_to_object(Value::u8vector(data, size), rupi::FRAME_BUDGET);
  } catch (const Error& e) {
    if (std::strcmp(e.what(), "deserialization error") != 0) abort();
    return 0;
  }
  if (!request.is_pair() || !is_list(request)) return 0;  // the server answers false itself
  Value reply;
  try {
    reply = velquor::velquor_handle(sim(), request);
  } catch (const Error&) {
    return 0;  // the server closes the connection
  }
  Value bytes = object_to_u8vector(reply);
  if (bytes.hlength() > rupi::MAX_DATA) abort();
  sim().advance_clock(1.0);
  return 0;
}
