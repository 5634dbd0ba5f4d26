/*
 * Tests sxml_to_xml, which writes an SXML tree to a stream as compact XML. The cases fix the tree
 * shapes it accepts: a list of nodes or a single element, attribute lists headed by @, and
 * entities headed by &. They also cover which odd items are dropped or skipped. Malformed trees
 * raise an Error after the output that came before them has been written, so those tests check
 * both the exception and the partial text.
 */
#include "comms/sxml.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tavimo {
namespace {

// Collects the output in a string; a thrown Error propagates out of this helper.
std::string xml(const Value& tree) {
  std::ostringstream out;
  sxml_to_xml(tree, out);
  return out.str();
}

// Builds (@ entry ...), where each entry is a list of a name and a value.
Value attrs(std::initializer_list<Value> entries) { return Value::cons(sym("@"), list(entries)); }

struct Case {
  const char* what;
  Value tree;
  std::string text;
};

TEST(SxmlToXml, WritesCompactXml) {
  // Only an attribute list directly after the tag is used and later ones are dropped; numbers and
  // improper lists count as content, so the closing tag appears, but they are not written, while
  // an element with no content gets no closing tag.
  const Case cases[] = {
      {"empty tree", Value(), ""},
      {"attribute and text", list({list({sym("p"), attrs({list({sym("class"), "x"})}), "hi"})}),
       "<p class=\"x\">hi</p>"},
      {"nested elements", list({list({sym("div"), list({sym("p"), "a"}), list({sym("p"), "b"})})}),
       "<div><p>a</p><p>b</p></div>"},
      {"no content, no closing tag", list({list({sym("br")})}), "<br>"},
      {"only attributes", list({list({sym("img"), attrs({list({sym("src"), "a.png"}), list({sym("w"), 3})})})}),
       "<img src=\"a.png\" w=\"3\">"},
      {"two attribute lists",
       list({list({sym("img"), attrs({list({sym("a"), "1"})}), attrs({list({sym("b"), "2"})})})}), "<img a=\"1\">"},
      {"entity", list({list({sym("p"), "a", list({sym("&"), sym("nbsp")})})}), "<p>a&nbsp;</p>"},
      {"node list", list({list({sym("p"), "a"}), "b"}), "<p>a</p>b"},
      {"empty string counts", list({list({sym("p"), ""})}), "<p></p>"},
      {"number counts, unwritten", list({list({sym("p"), 42})}), "<p></p>"},
      {"improper list counts, unwritten", list({list({sym("p"), Value::cons(1, 2)})}), "<p></p>"},
      {"misplaced attribute list dropped", list({list({sym("p"), "a", attrs({list({sym("x"), "1"})}), "b"})}),
       "<p>ab</p>"},
      {"extra attribute item ignored", list({list({sym("a"), attrs({list({sym("href"), "u", "extra"})}), "t"})}),
       "<a href=\"u\">t</a>"},
      {"symbol mid-content opens an element to the end", list({list({sym("p"), "a", sym("b"), "c"})}), "<p>a<b>c</b>"},
      {"top-level element without wrapper", list({sym("p"), "x"}), "<p>x</p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(xml(c.tree), c.text) << c.what;
}

TEST(SxmlToXml, EscapesTextAndAttributeValues) {
  // Attribute values escape double quotes as well as <, > and &, whereas text content leaves
  // double quotes as they are.
  Value tree = list({list({sym("p"), attrs({list({sym("title"), "a \"b\" <c> & d"})}), "1 < 2 & 3 > \"q\""})});
  EXPECT_EQ(xml(tree), "<p title=\"a &quot;b&quot; &lt;c&gt; &amp; d\">1 &lt; 2 &amp; 3 &gt; \"q\"</p>");
}

TEST(SxmlToXml, MalformedTreesRaiseAfterWritingWhatCameBefore) {
  // Each expected text is exactly what reached the stream before the error, for example <p when
  // the problem lies in the attribute list or directly after the tag.
  const Case cases[] = {
      {"not a list", Value("text"), ""},
      {"empty list as item", list({list({sym("p"), "a", Value()})}), "<p>a"},
      {"list headed by a string after the tag", list({list({sym("p"), list({"x", "y"})})}), "<p"},
      {"list headed by a string in content", list({list({sym("p"), "a", list({"x", "y"})})}), "<p>a"},
      {"attribute without value", list({list({sym("p"), attrs({list({sym("x")})})})}), "<p"},
      {"empty list after tag", list({list({sym("p"), Value()})}), "<p"},
      {"entity without name", list({list({sym("p"), list({sym("&")})})}), "<p>"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    EXPECT_THROW(sxml_to_xml(c.tree, out), Error) << c.what;
    EXPECT_EQ(out.str(), c.text) << c.what;
  }
}

}  // namespace
}  // namespace tavimo
