// Input entries: the records an input pane is built from. An entry is a list
// (label id type cond hook) of which any trailing fields may be left out; a missing field reads
// as false.
//
//   label  the text shown on the entry's row (or an image record)
//   id     the key of the entry's value in the pane's store; for a submenu also the key of its
//          expanded flag
//   type   the kind symbol, or a list of the kind and its options: integer, real, ascii, note,
//          date, datetime, time, (choice option ...), (multichoice option ...), submenu, action,
//          display
//   cond   false (always listed) or a store key whose value decides whether the entry is listed
//          (a procedure there is called); the entries of a submenu carry its id here
//   hook   false or a procedure called with (g store) after the entry's value is stored, or on a
//          tap of an action row
#pragma once

#include "core/value.h"

namespace tavimo::inputentry {

Value label(const Value& entry);
Value id(const Value& entry);
Value type(const Value& entry);
Value cond(const Value& entry);
Value hook(const Value& entry);

// The kind of a type: its first element when it is a list, else the type itself.
Value kind_of(const Value& type);
// The kind of an entry's type.
Value kind(const Value& entry);

}  // namespace tavimo::inputentry
