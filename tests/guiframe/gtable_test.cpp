// The toolkit's tables for applications.
#include <gtest/gtest.h>

#include "core/value.h"
#include "gui/frame/theme.h"

using namespace tavimo;

// A missing key gives the default when one is passed and throws when none is.
TEST(Gtable, StoreAndLookUpByContent) {
  Value t = make_gtable();
  gtable_set(t, Value("room"), Value(3));
  gtable_set(t, list({Value(1), Value(2)}), Value("pair"));
  EXPECT_EQ(gtable_ref(t, Value("room")).as_fixnum(), 3);
  // Keys compare by content: a new list with the same elements finds the entry.
  EXPECT_EQ(display(gtable_ref(t, list({Value(1), Value(2)}))), "pair");
  EXPECT_EQ(display(gtable_ref(t, Value("missing"), Value("none"))), "none");
  EXPECT_THROW(gtable_ref(t, Value("missing")), std::exception);
}

// The third pair repeats the key "a", so it replaces the first and the table has 2 entries. An
// empty list gives an empty table, and an element that is not a pair throws.
TEST(Gtable, FromAListOfPairsTheLaterPairWins) {
  Value t = list_to_gtable(
      list({Value::cons(Value("a"), Value(1)), Value::cons(Value("b"), Value(2)), Value::cons(Value("a"), Value(3))}));
  EXPECT_EQ(table_length(t), 2);
  EXPECT_EQ(gtable_ref(t, Value("a")).as_fixnum(), 3);
  EXPECT_EQ(gtable_ref(t, Value("b")).as_fixnum(), 2);
  EXPECT_EQ(table_length(list_to_gtable(Value())), 0);
  EXPECT_THROW(list_to_gtable(list({Value("a")})), std::exception);
}
