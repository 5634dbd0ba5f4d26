/*
 * Reads an entry's fields by position: every accessor goes through field, so a list that is too
 * short, or an entry that is not a list, gives false for each missing field.
 */
#include "gui/panes/inputentry.h"

namespace tavimo::inputentry {

namespace {
// Element k of a list that is long enough, else false.
Value field(const Value& entry, int k) {
  const Value* p = &entry;
  for (int i = 0; i < k && p->is_pair(); i++) p = &p->cdr();
  return p->is_pair() ? p->car() : Value(false);
}
}  // namespace

Value label(const Value& entry) { return field(entry, 0); }
Value id(const Value& entry) { return field(entry, 1); }
Value type(const Value& entry) { return field(entry, 2); }
Value cond(const Value& entry) { return field(entry, 3); }
Value hook(const Value& entry) { return field(entry, 4); }

// A type list (choice a b) gives choice; a bare symbol is its own kind.
Value kind_of(const Value& type) { return type.is_pair() ? type.car() : type; }
Value kind(const Value& entry) { return kind_of(type(entry)); }

}  // namespace tavimo::inputentry
