/*
 * Turns an SXML list into XML text written straight to a stream. write_items walks one list: a
 * symbol opens an element, strings are written escaped, entities become &name; and nested element
 * lists are written by recursion. write_attributes and write_escaped handle the attribute list
 * that may follow a tag. Output goes to the stream as it is produced, so an error stops it
 * partway.
 */
#include "comms/sxml.h"

#include <iostream>
#include <string>

namespace tavimo {

namespace {

void write_escaped(std::ostream& out, const std::string& text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&':
        out << "&amp;";
        break;
      case '<':
        out << "&lt;";
        break;
      case '>':
        out << "&gt;";
        break;
      case '"':
        // A double quote needs escaping only inside an attribute value, which is written between
        // double quotes.
        if (attribute)
          out << "&quot;";
        else
          out << c;
        break;
      default:
        out << c;
    }
  }
}

// The name of the symbol at the head of the list x.
const std::string& head_name(const Value& x) {
  if (!x.is_pair()) raise("sxml->xml: expected a list headed by a symbol, got " + write(x));
  const Value& h = x.car();
  if (!h.is_symbol()) raise("sxml->xml: expected a symbol, got " + write(h));
  return h.symbol_name();
}

// attrs is (@ entry ...) and cdr skips the @; an entry (class "x") writes class="x", and items
// after the value are ignored.
void write_attributes(std::ostream& out, const Value& attrs) {
  for (Value p = attrs.cdr(); p.is_pair(); p = Value(p.cdr())) {
    const Value& entry = p.car();
    if (!entry.is_pair() || !entry.cdr().is_pair()) raise("sxml->xml: attribute without a value: " + write(entry));
    out << ' ' << display(entry.car()) << "=\"";
    write_escaped(out, display(entry.cdr().car()), true);
    out << '"';
  }
}

// Writes the items of the list L; tag is the open element's tag (false when none) and count the
// number of its content items so far.
void write_items(std::ostream& out, const Value& lst) {
  if (!is_list(lst)) raise("sxml->xml: expected a list, got " + write(lst));
  Value tag = Value(false);
  long count = 0;
  for (Value l = lst; l.is_pair(); l = Value(l.cdr())) {
    const Value& x = l.car();
    if (x.is_symbol()) {
      out << '<' << x.symbol_name();
      const Value& rest = l.cdr();
      // Only a list right after the tag is taken as attributes, and an empty list there raises in
      // head_name; (p (@ (id 1)) "hi") gives <p id="1">hi</p>.
      if (rest.is_pair() && is_list(rest.car()) && head_name(rest.car()) == "@") write_attributes(out, rest.car());
      out << '>';
      tag = x;
      count = 0;
    } else if (is_list(x)) {
      const std::string& name = head_name(x);
      // The attribute list was already written with its tag, so it is skipped here and does not
      // count as content.
      if (name == "@") continue;
      if (name == "&") {
        if (!x.cdr().is_pair()) raise("sxml->xml: entity without a name: " + write(x));
        out << '&' << display(x.cdr().car()) << ';';
      } else {
        write_items(out, x);
      }
      count++;
    } else if (x.is_string()) {
      write_escaped(out, x.utf8(), false);
      count++;
    } else {
      count++;
    }
  }
  // (br) ends with count 0 and so gets no closing tag.
  if (!tag.is_false() && count > 0) out << "</" << tag.symbol_name() << '>';
}

}  // namespace

void sxml_to_xml(const Value& tree, std::ostream& out) { write_items(out, tree); }

void sxml_to_xml(const Value& tree) { sxml_to_xml(tree, std::cout); }

}  // namespace tavimo
