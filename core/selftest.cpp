/*
 * Keeps self tests in a registry table of groups. Each group is a table from description to
 * procedure. Tests run on request and print one line each. Both levels default to false for
 * missing keys, so an unknown name or description looks up as false.
 */
#include "core/selftest.h"

#include <iostream>

#include "core/thread.h"

namespace tavimo {

namespace {

// Name -> group table; group: description -> procedure. Both yield false for a missing key.
Value& registry() {
  static Value table = [] {
    Value t = Value::table();
    table_set_default(t, Value(false));
    return t;
  }();
  return table;
}

bool passes(const Value& procedure) {
  try {
    return procedure().truthy();
  } catch (const ThreadTerminated&) {
    throw;
  } catch (...) {
    return false;
  }
}

}  // namespace

void unit_test(const Value& name, const Value& description, const Value& procedure) {
  Value group = table_ref(registry(), name);
  if (!group.is_table()) {
    group = Value::table();
    table_set_default(group, Value(false));
  }
  table_set(group, description, procedure);
  // Stored back so that a newly made group is kept; an existing group is stored again as it is.
  table_set(registry(), name, group);
}

void unit_test(const Value& name, std::ostream& out) {
  Value group = table_ref(registry(), name);
  if (!group.is_table()) {
    out << display(name) << ": no tests found." << std::endl;
    return;
  }
  table_for_each(group, [&](const Value& description, const Value& procedure) {
    bool ok = passes(procedure);
    out << display(name) << ": " << display(description) << ".. " << (ok ? "OK" : "FAIL") << std::endl;
  });
}

void unit_test(const Value& name) { unit_test(name, std::cout); }

void unit_test_all(std::ostream& out) {
  table_for_each(registry(), [&](const Value& name, const Value&) { unit_test(name, out); });
}

void unit_test_all() { unit_test_all(std::cout); }

}  // namespace tavimo
