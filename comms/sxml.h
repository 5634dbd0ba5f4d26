// Writes SXML trees as compact XML text.
//
// A tree is a list of nodes. An element is a list headed by its tag symbol, optionally followed by
// an attribute list (@ (name value) ...), then its content: strings, entities (& name), elements.
// Nothing is indented. Text has &, < and > escaped; attribute values have " escaped as well.
// An element without content gets no closing tag (<br>); a string, even an empty one, counts as
// content, and so does any other item (a number, an improper list), which is not written.
//
// The tag is remembered only for the list it heads: a symbol in the middle of a content list
// opens an element that runs to the end of that list, and the enclosing element's closing tag is
// then not written. A list whose first item is not a symbol is written item by item, untagged.
#pragma once

#include <ostream>

#include "core/value.h"

namespace tavimo {

// Writes tree to out (the standard output by default). Raises an Error for a tree that is not a
// list, a list item without a symbol at its head, an entity without a name or an attribute entry
// without a value; what was written before stays written.
void sxml_to_xml(const Value& tree, std::ostream& out);
void sxml_to_xml(const Value& tree);

}  // namespace tavimo
