// Self tests: small procedures, grouped under a name, each exercising a component and answering
// whether it behaved. They are registered at start-up and run only on request, each run writing
// one line per test:
//   <name>: <description>.. OK        (or FAIL)
// A test passes when its procedure returns anything but false; false or an error counts as FAIL
// (the error itself is not reported). The lines of a group come in the group's table order.
#pragma once

#include <ostream>

#include "core/value.h"

namespace tavimo {

// Registers procedure (of no arguments) under name and description; a description registered
// again replaces its procedure.
void unit_test(const Value& name, const Value& description, const Value& procedure);
// Runs every test of the group name, writing one result line each to out, or
// "<name>: no tests found." when nothing is registered under name.
void unit_test(const Value& name, std::ostream& out);
void unit_test(const Value& name);
// Runs every registered group.
void unit_test_all(std::ostream& out);
void unit_test_all();

}  // namespace tavimo
