#include "app/shell/client_state.h"

namespace tavimo {

namespace {
// At namespace scope, so it lives from static initialisation to the end of the process.
ClientState state;
}  // namespace

ClientState& client_state() { return state; }

}  // namespace tavimo
