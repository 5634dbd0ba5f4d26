#include "comms/serialize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "comms/rpc_frame.h"
#include "core/exact.h"
#include "core/number.h"
#include "hex.h"
#include "tests/support/case_name.h"

using namespace tavimo;
using codecs_test::hex;
using codecs_test::u8;
using codecs_test::unhex;

namespace {

std::string wire(const Value& v) { return hex(object_to_u8vector(v).bytes()); }
Value read_hex(const std::string& h) { return u8vector_to_object(u8(h)); }

Value str(const char* s) { return Value(s); }
Value big(const char* digits) { return exact_integer(mpz_class(digits)); }

// Every container reachable from v (pairs and vectors), each once.
std::vector<Value> containers(const Value& root) {
  std::vector<Value> out, stack{root};
  std::unordered_set<const Obj*> seen;
  while (!stack.empty()) {
    Value v = std::move(stack.back());
    stack.pop_back();
    if (!(v.is_pair() || v.is_vector()) || !seen.insert(v.obj()).second) continue;
    out.push_back(v);
    if (v.is_pair()) {
      stack.push_back(v.car());
      stack.push_back(v.cdr());
    } else {
      for (auto& x : v.vec()) stack.push_back(x);
    }
  }
  return out;
}

// Reference-counted values never free a cycle: tests that build one break it when done.
void unlink_all(const Value& root) {
  for (auto& c : containers(root)) {
    if (c.is_pair()) {
      c.set_car(Value());
      c.set_cdr(Value());
    } else {
      c.vec().clear();
    }
  }
}

// True when a and b have the same shape: equal atoms, and heap objects that correspond one to one
// (sharing and cycles included). Floats compare by their bits.
// Whether v contains itself: a list or vector reachable from inside itself.
bool has_cycle(const Value& root) {
  enum Mark { Open, Done };
  std::unordered_map<const Obj*, Mark> marks;
  auto children = [](const Value& v) {
    std::vector<Value> out;
    if (v.is_pair()) {
      out = {v.car(), v.cdr()};
    } else if (v.is_vector()) {
      out = v.vec();
    }
    return out;
  };
  std::vector<std::pair<Value, std::vector<Value>>> stack;
  auto push = [&](const Value& v) {
    if (!v.is_pair() && !v.is_vector()) return false;
    auto it = marks.find(v.obj());
    if (it != marks.end()) return it->second == Open;
    marks[v.obj()] = Open;
    stack.emplace_back(v, children(v));
    return false;
  };
  if (push(root)) return true;
  while (!stack.empty()) {
    auto& [v, rest] = stack.back();
    if (rest.empty()) {
      marks[v.obj()] = Done;
      stack.pop_back();
      continue;
    }
    Value next = rest.back();
    rest.pop_back();
    if (push(next)) return true;
  }
  return false;
}

::testing::AssertionResult same_graph(const Value& a0, const Value& b0) {
  std::unordered_map<const Obj*, const Obj*> ab, ba;
  std::vector<std::pair<Value, Value>> stack{{a0, b0}};
  while (!stack.empty()) {
    auto [a, b] = std::move(stack.back());
    stack.pop_back();
    if (a.kind() != b.kind())
      return ::testing::AssertionFailure() << "kinds differ: " << write(a) << " vs " << write(b);
    if (!a.is_heap()) {
      bool same = a.is_flonum() ? a.raw_bits() == b.raw_bits() : eqv(a, b);
      if (!same) return ::testing::AssertionFailure() << write(a) << " vs " << write(b);
      continue;
    }
    auto ia = ab.find(a.obj());
    auto ib = ba.find(b.obj());
    if (ia != ab.end() || ib != ba.end()) {
      if (ia == ab.end() || ib == ba.end() || ia->second != b.obj())
        return ::testing::AssertionFailure() << "sharing differs at " << write(a);
      continue;
    }
    ab[a.obj()] = b.obj();
    ba[b.obj()] = a.obj();
    switch (a.kind()) {
      case Kind::Pair:
        stack.emplace_back(a.car(), b.car());
        stack.emplace_back(a.cdr(), b.cdr());
        break;
      case Kind::Vector:
        if (a.vec().size() != b.vec().size()) return ::testing::AssertionFailure() << "vector lengths differ";
        for (size_t i = 0; i < a.vec().size(); i++) stack.emplace_back(a.vec()[i], b.vec()[i]);
        break;
      case Kind::Cpxnum:
        stack.emplace_back(a.complex_re(), b.complex_re());
        stack.emplace_back(a.complex_im(), b.complex_im());
        break;
      case Kind::HVector:
        if (a.hkind() != b.hkind() || a.bytes() != b.bytes())
          return ::testing::AssertionFailure() << write(a) << " vs " << write(b);
        break;
      default:
        if (!equal(a, b)) return ::testing::AssertionFailure() << write(a) << " vs " << write(b);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

struct WriteCase {
  const char* what;
  std::function<Value()> make;
  const char* bytes;
};

// GoogleTest prints a case by these in its listing and in failure messages.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what << " -> " << c.bytes; }

class SerializeWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SerializeWrite, WritesTheExactBytes) {
  const auto& c = GetParam();
  Value v = c.make();
  EXPECT_EQ(wire(v), hex(unhex(c.bytes))) << c.what;
  if (has_cycle(v)) {  // written, but never read back
    EXPECT_THROW(u8vector_to_object(object_to_u8vector(v)), Error) << c.what;
    unlink_all(v);
    return;
  }
  // What is written reads back as the same shape and writes again to the same bytes.
  Value back = u8vector_to_object(object_to_u8vector(v));
  EXPECT_TRUE(same_graph(v, back)) << c.what;
  EXPECT_EQ(wire(back), hex(unhex(c.bytes))) << c.what;
  unlink_all(v);
  unlink_all(back);
}

Value shared_twice(Value x) { return list({x, x}); }

const WriteCase write_cases[] = {
    {"request list",
     [] {
       return list({str("GETROOMS"), str("k1")});
     },
     "64 18 47 45 54 52 4f 4f 4d 53 64 12 6b 31 72"},
    {"1.5", [] { return Value(1.5); }, "61 00 00 00 00 00 00 f8 3f"},
    {"11", [] { return Value(11); }, "5e 0b"},
    {"-1", [] { return Value(-1); }, "5e ff"},
    {"127", [] { return Value(127); }, "5e 7f"},
    {"-128", [] { return Value(-128); }, "5e 80"},
    {"128", [] { return Value(128); }, "5d 80 00"},
    {"1000", [] { return Value(1000); }, "5d e8 03"},
    {"-129", [] { return Value(-129); }, "5d 7f ff"},
    {"65535", [] { return Value(65535); }, "5c ff ff 00"},
    {"536870911", [] { return Value(536870911); }, "5b ff ff ff 1f"},
    {"536870912", [] { return Value(536870912); }, "5b 00 00 00 20"},
    {"-2147483648", [] { return Value(-2147483648LL); }, "5b 00 00 00 80"},
    {"2147483648", [] { return Value(2147483648LL); }, "5f 05 00 00 00 80 00"},
    {"-2^63", [] { return Value(std::numeric_limits<long long>::min()); }, "5f 08 00 00 00 00 00 00 00 80"},
    {"2^63 (big)", [] { return big("9223372036854775808"); }, "5f 09 00 00 00 00 00 00 00 80 00"},
    {"-2^64-1 (big)", [] { return big("-18446744073709551617"); }, "5f 09 ff ff ff ff ff ff ff ff fe"},
    {"1/3", [] { return num_div(Value(1), Value(3)); }, "62 51 53"},
    {"-7/300", [] { return num_div(Value(-7), Value(300)); }, "62 5e f9 5d 2c 01"},
    {"1+2i", [] { return Value::complex(Value(1), Value(2)); }, "63 51 52"},
    {"character A", [] { return Value::character(U'A'); }, "60 41"},
    {"character U+20AC", [] { return Value::character(0x20ac); }, "60 ac 41"},
    {"15 letters", [] { return str("abcdefghijklmno"); }, "1f 0f 61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f"},
    {"14 letters", [] { return str("abcdefghijklmn"); }, "1e 61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e"},
    {"non-ASCII string", [] { return Value::string(U"\u00e9\U0010ffff"); }, "12 e9 01 ff ff 43"},
    {"empty string", [] { return str(""); }, "10"},
    {"empty list", [] { return Value(); }, "72"},
    {"empty vector", [] { return Value::vector({}); }, "20"},
    {"constants",
     [] {
       return Value::vector({false, true, Value::eof(), Value::void_(), Value::absent()});
     },
     "25 70 71 73 74 75"},
    {"symbol abc", [] { return sym("abc"); }, "03 61 62 63 00"},
    {"symbol of 15 characters", [] { return sym("abcdefghijklmno"); },
     "0f 0f 61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f 00"},
    {"u8vector 1 2 3",
     [] {
       return Value::u8vector({1, 2, 3});
     },
     "6e 31 01 02 03"},
    {"f32vector 1.0 -2.0",
     [] {
       Value v = Value::hvector(HKind::F32, 2);
       v.hset(0, Value(1.0));
       v.hset(1, Value(-2.0));
       return v;
     },
     "6e 26 00 00 80 3f 00 00 00 c0"},
    {"s16vector -2",
     [] {
       Value v = Value::hvector(HKind::S16, 1);
       v.hset(0, Value(-2));
       return v;
     },
     "6e 12 fe ff"},
    {"one string object twice", [] { return shared_twice(str("a")); }, "64 11 61 64 81 00 72"},
    {"two equal strings",
     [] {
       return list({str("a"), str("a")});
     },
     "64 11 61 64 11 61 72"},
    {"1000 twice",
     [] {
       return list({1000, 1000});
     },
     "64 5d e8 03 64 81 00 72"},
    {"symbol twice",
     [] {
       return list({sym("abc"), sym("abc")});
     },
     "64 03 61 62 63 00 64 81 00 72"},
    {"one big integer object twice", [] { return shared_twice(big("1180591620717411303424")); },
     "64 5f 09 00 00 00 00 00 00 00 00 40 64 81 00 72"},
    // Outside the peer's immediate range an integer or a float is written in full each time, but
    // still takes an index: the string after them is index 5.
    {"2^31 twice, then a string twice",
     [] {
       Value s = str("s");
       return list({2147483648LL, 2147483648LL, 2.5, s, s});
     },
     "64 5f 05 00 00 00 80 00 64 5f 05 00 00 00 80 00 64 61 00 00 00 00 00 00 04 40 64 11 73 64 87 00 72"},
    {"nested list and string",
     [] {
       return list({list({1, 2}), str("x")});
     },
     "64 64 51 64 52 72 64 11 78 72"},
    {"vector of 1 and true",
     [] {
       return Value::vector({1, true});
     },
     "22 51 71"},
    {"vector of 15", [] { return Value::vector(std::vector<Value>(15, Value(0))); },
     "2f 0f 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50"},
    {"empty vector twice", [] { return shared_twice(Value::vector({})); }, "64 20 64 81 00 72"},
    {"circular list",
     [] {
       Value p = Value::cons(1, Value());
       p.set_cdr(p);
       return p;
     },
     "64 51 80 00"},
    {"vector holding itself",
     [] {
       Value v = Value::vector({0, 0});
       v.vec()[1] = v;
       return v;
     },
     "22 50 80 00"},
    {"dotted pair", [] { return Value::cons(1, 2); }, "64 51 52"},
};

INSTANTIATE_TEST_SUITE_P(Examples, SerializeWrite, ::testing::ValuesIn(write_cases),
                         [](const auto& info) { return tavimo::testing::case_name(info.param.what); });

TEST(Serialize, SmallIntegersAreSingleBytes) {
  for (int i = 0; i <= 10; i++) EXPECT_EQ(wire(Value(i)), hex({static_cast<uint8_t>(0x50 + i)}));
}

TEST(Serialize, BackReferencesPastIndex127TakeTwoOrMoreBytes) {
  // 200 distinct strings, then the first and the last again: indices 1 and 399 (each pair of the
  // list takes an index before its element).
  std::vector<Value> strings;
  for (int i = 0; i < 200; i++) strings.push_back(Value(std::to_string(i)));
  std::vector<Value> items = strings;
  items.push_back(strings.front());
  items.push_back(strings.back());
  auto bytes = object_to_u8vector(list_from(items)).bytes();
  // ... 64 81 00 64 8f 03 72 : index 1, then index 399 = 0x0f + 128 * 3.
  std::vector<uint8_t> tail(bytes.end() - 7, bytes.end());
  EXPECT_EQ(hex(tail), "64 81 00 64 8f 03 72");
  Value back = u8vector_to_object(Value::u8vector(bytes));
  auto elems = list_to_vector(back);
  EXPECT_TRUE(elems[200].identical(elems[0]));
  EXPECT_TRUE(elems[201].identical(elems[199]));
}

TEST(Serialize, RefusesWhatTheFormatCannotCarry) {
  Value proc = Value::procedure("f", 0, 0, [](std::span<const Value>) { return Value(); });
  Value table = Value::table();
  Value handle = Value::opaque(std::make_shared<int>(1), "port");
  for (const Value& bad : {proc, table, handle}) {
    Value v = list({1, str("x"), bad});  // the culprit is the element, not the list
    try {
      object_to_u8vector(v);
      ADD_FAILURE() << "no error for " << write(bad);
    } catch (const SerializeError& e) {
      EXPECT_TRUE(e.culprit.identical(bad));
      EXPECT_EQ(std::string(e.what()), "can't serialize " + write(bad));
    }
  }
}

// Builds a value nested n levels deep through list elements: (((... ()))).
Value nested(int n) {
  Value v;
  for (int i = 0; i < n; i++) v = list({v});
  return v;
}

TEST(Serialize, NestingIsBoundedTheSameWayBothWays) {
  Value ok = nested(SERIALIZE_MAX_DEPTH);
  Value back = u8vector_to_object(object_to_u8vector(ok));
  EXPECT_TRUE(equal(back, ok));
  EXPECT_THROW(object_to_u8vector(nested(SERIALIZE_MAX_DEPTH + 1)), SerializeError);
  // The same nesting built by hand on the wire: 64 repeated, then the innermost () and the tails.
  std::vector<uint8_t> deep;
  for (int i = 0; i < SERIALIZE_MAX_DEPTH + 1; i++) deep.push_back(0x64);
  deep.push_back(0x72);
  for (int i = 0; i < SERIALIZE_MAX_DEPTH + 1; i++) deep.push_back(0x72);
  EXPECT_THROW(u8vector_to_object(Value::u8vector(deep)), Error);
  deep.erase(deep.begin());
  deep.pop_back();
  EXPECT_TRUE(equal(u8vector_to_object(Value::u8vector(deep)), ok));
}

TEST(Serialize, MillionElementListBothWays) {
  ListBuilder b;
  for (int i = 0; i < 1000000; i++) b.push(Value(i % 1000));
  Value big_list = b.finish();
  Value bytes = object_to_u8vector(big_list);
  Value back = u8vector_to_object(bytes);
  EXPECT_EQ(list_length(back), 1000000);
  EXPECT_TRUE(equal(back, big_list));
}

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadCase {
  const char* bytes;
  const char* written;  // write() of the value read, or nullptr for "deserialization error"
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << '"' << c.bytes << "\" -> " << (c.written ? c.written : "deserialization error");
}

class SerializeRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SerializeRead, ReadsOrRefuses) {
  const auto& c = GetParam();
  if (!c.written) {
    try {
      Value v = read_hex(c.bytes);
      ADD_FAILURE() << c.bytes << " read as " << write(v);
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "deserialization error") << c.bytes;
    }
  } else {
    EXPECT_EQ(write(read_hex(c.bytes)), c.written) << c.bytes;
  }
}

const ReadCase read_cases[] = {
    {"", nullptr},
    {"72", "()"},
    {"70", "#f"},
    {"5a", "10"},
    {"20", "#()"},
    {"64 51 64 52 72", "(1 2)"},
    {"64 51 64 52 72 00", nullptr},
    {"81 00", nullptr},
    {"64 81 00", nullptr},
    {"5d ff ff", "-1"},
    {"5e ff", "-1"},
    // 5d takes an index and 5e does not, so 81 00 names different values.
    {"64 5d ff ff 64 81 00 72", "(-1 -1)"},
    {"5f 02 05 00", "5"},
    {"5f 09 00 00 00 00 00 00 00 00 01", "18446744073709551616"},
    {"5f 05 00 00 00 80 ff", "-2147483648"},
    {"5f 04 00 00 00", nullptr},
    {"60 ff ff 43", "#\\\U0010ffff"},
    {"60 80 80 44", nullptr},
    {"12 61 80 80 44", nullptr},
    {"6e 3a", nullptr},
    {"6e 31 01 02 03", "#u8(1 2 3)"},
    {"6e 31 01 02", nullptr},
    {"6e 19 00 00 00 00 00 00 f8 bf", "#f64(-1.5)"},
    {"6e 22 ff 7f 00 80", "#s16(32767 -32768)"},
    {"2f ff ff ff ff 01", nullptr},
    {"2f ff ff ff ff 02", nullptr},
    {"2f ff ff ff ff 81 00", nullptr},
    {"1f 05 61 62", nullptr},
    {"03 61 62 63 01", "abc"},
    {"03 61 62 63 07", "abc"},
    {"03 61 62 63", nullptr},
    {"62 51 53", "1/3"},
    {"62 52 54", nullptr},
    {"62 51 51", nullptr},
    {"62 51 5e ff", nullptr},
    {"62 61 00 00 00 00 00 00 f8 3f 53", nullptr},
    {"62 5e ff 53", "-1/3"},
    {"62 50 53", nullptr},
    {"62 5f 08 00 00 00 00 00 00 00 80 53", "-9223372036854775808/3"},
    {"62 5f 08 00 00 00 00 00 00 00 80 5f 08 ff ff ff ff ff ff ff 7f", "-9223372036854775808/9223372036854775807"},
    {"62 5f 08 00 00 00 00 00 00 00 80 52", nullptr},
    {"62 5f 09 01 00 00 00 00 00 00 00 01 53", "18446744073709551617/3"},
    {"62 5f 09 00 00 00 00 00 00 00 00 01 52", nullptr},
    {"62 51 5f 09 00 00 00 00 00 00 00 00 01", "1/18446744073709551616"},
    {"62 5f 09 00 00 00 00 00 00 00 00 01 5f 09 00 00 00 00 00 00 00 00 02", nullptr},
    {"63 51 52", "1+2i"},
    {"63 51 10", nullptr},
    {"73", "#!eof"},
    {"75", "#!absent"},
    {"7e", nullptr},
    {"7f", nullptr},
    // Kinds this system does not have: records, procedures, continuations, multiple values,
    // uninterned symbols, keywords, closures, frames, tables, promises and the runtime's markers.
    {"31 72", nullptr},
    {"40 50 01 61", nullptr},
    {"65", nullptr},
    {"66 00", nullptr},
    {"67 01 61 00 00 00 00 00", nullptr},
    {"68 01 61", nullptr},
    {"69 01 61 00 00 00 00", nullptr},
    {"6a", nullptr},
    {"6b", nullptr},
    {"6c 00 00 00 00 00 7b", nullptr},
    {"6d 00", nullptr},
    {"6f 00", nullptr},
    {"76", nullptr},
    {"7b", nullptr},
    {"7d 00", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Examples, SerializeRead, ::testing::ValuesIn(read_cases),
                         [](const auto& info) { return tavimo::testing::case_name(info.param.bytes); });

TEST(Deserialize, SharedStringIsOneObject) {
  Value v = read_hex("64 11 61 64 81 00 72");
  EXPECT_EQ(write(v), "(\"a\" \"a\")");
  EXPECT_TRUE(v.car().identical(v.cdr().car()));
}

TEST(Deserialize, OneByteFormTakesNoIndex) {
  // -1 in its one-byte form takes no index, so the list (2) is index 2 (after two pairs of the
  // outer list) and 82 00 shares it.
  Value v = read_hex("64 5e ff 64 64 52 72 64 82 00 72");
  EXPECT_EQ(write(v), "(-1 (2) (2))");
  EXPECT_TRUE(list_ref(v, 1).identical(list_ref(v, 2)));
}

// Nothing read can contain itself: a reference to a list or vector still being read is refused,
// whichever way it would close the cycle.
TEST(Deserialize, ReferencesThatWouldCloseACycleAreRefused) {
  struct Case {
    const char* name;
    const char* bytes;
  } cases[] = {
      {"list that is its own rest", "64 51 80 00"},
      {"list that is its own element", "64 80 00 72"},
      {"vector holding itself", "22 50 80 00"},
      {"rest of a later pair back to the head", "64 51 64 52 80 00"},
      {"element deep inside back to the head", "64 51 64 22 50 64 80 00 72 72"},
      // ("LOG" "0000" #0=(#0#)) and ("LOG" "0000" #0=(#f . #0#)), as a hostile peer sent them.
      {"request with a list holding itself", "64 13 4c 4f 47 64 14 30 30 30 30 64 64 85 00 72 72"},
      {"request with a circular argument", "64 13 4c 4f 47 64 14 30 30 30 30 64 64 70 85 00 72"},
  };
  for (const auto& c : cases) {
    try {
      Value v = read_hex(c.bytes);
      ADD_FAILURE() << c.name << " read as " << write(v);
      unlink_all(v);
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "deserialization error") << c.name;
    }
  }
  // The writer still writes such values; they do not come back.
  Value p = Value::cons(1, Value());
  p.set_cdr(p);
  Value bytes = object_to_u8vector(p);
  EXPECT_EQ(hex(bytes.bytes()), "64 51 80 00");
  EXPECT_THROW(u8vector_to_object(bytes), Error);
  unlink_all(p);
}

// A list of n fixnums as a tree: n pairs, n fixnums and the empty list.
TEST(Deserialize, TheBudgetCountsTheTreeThatBackReferencesStandFor) {
  ListBuilder b;
  for (int i = 0; i < 1000; i++) b.push(Value(i % 10));
  Value flat = object_to_u8vector(b.finish());
  // ((... ("ab" "ab") ...) (...)): every level refers twice to the level below; 20 levels of
  // about 6 bytes each stand for a tree of 2^22 - 3 values.
  Value shared("ab");
  for (int i = 0; i < 20; i++) shared = list({shared, shared});
  Value deep = object_to_u8vector(shared);
  ASSERT_LT(deep.hlength(), 200u);
  struct Case {
    const char* name;
    const Value& bytes;
    DecodeBudget budget;
    bool reads;
  } cases[] = {
      {"flat list at its size", flat, {2001, UINT64_MAX}, true},
      {"flat list one short", flat, {2000, UINT64_MAX}, false},
      {"shared levels at their tree size", deep, {(uint64_t{1} << 22) - 3, UINT64_MAX}, true},
      {"shared levels one short", deep, {(uint64_t{1} << 22) - 4, UINT64_MAX}, false},
      {"vector longer than the budget",
       object_to_u8vector(Value::vector(std::vector<Value>(5000, Value(1)))),
       {4000, UINT64_MAX},
       false},
  };
  for (const auto& c : cases) {
    if (c.reads) {
      EXPECT_NO_THROW(u8vector_to_object(c.bytes, c.budget)) << c.name;
    } else {
      EXPECT_THROW(u8vector_to_object(c.bytes, c.budget), Error) << c.name;
    }
  }
}

TEST(Deserialize, TheBudgetCountsTextAndVectorBytes) {
  struct Case {
    const char* name;
    Value value;
    uint64_t bytes;  // what it takes: 4 per character, the bytes of a homogeneous vector
  } cases[] = {
      {"string", Value("0123456789"), 40},
      {"symbol", sym("abc"), 12},
      {"u8vector", Value::u8vector(std::vector<uint8_t>(100, 7)), 100},
      {"f64vector", Value::hvector(HKind::F64, 10), 80},
      {"big integer", big("1180591620717411303424"), 9},
      {"list of two strings", list({Value("ab"), Value("cd")}), 16},
  };
  for (const auto& c : cases) {
    Value bytes = object_to_u8vector(c.value);
    EXPECT_TRUE(equal(u8vector_to_object(bytes, {UINT64_MAX, c.bytes}), c.value)) << c.name;
    EXPECT_THROW(u8vector_to_object(bytes, {UINT64_MAX, c.bytes - 1}), Error) << c.name;
  }
}

// A fraction read is the system's own: equal to the one exact arithmetic makes, and usable in it.
TEST(Deserialize, FractionsReadAreThoseOfExactArithmetic) {
  const mpz_class wide = (mpz_class(1) << 100) + 1;
  const mpq_class fractions[] = {mpq_class(1, 3), mpq_class(-7, 4), mpq_class(wide, 3), mpq_class(3, wide),
                                 mpq_class(wide, mpz_class(1) << 70)};
  for (const mpq_class& q : fractions) {
    SCOPED_TRACE(q.get_str());
    const Value made = exact_ratio(q);
    const Value read = u8vector_to_object(object_to_u8vector(made));
    EXPECT_TRUE(read.is_ratnum());
    EXPECT_TRUE(eqv(read, made));
    EXPECT_EQ(equal_hash(read), equal_hash(made));
    EXPECT_EQ(write(read * Value(3) - made * Value(3)), "0");
    EXPECT_EQ(write(read / made), "1");
  }
}

// Exact integers wider than 64 bits count 8 bits for each byte they take, alone or as parts of
// fractions and complex numbers, summed over the whole input; one shared integer is read once and
// counts once.
TEST(Deserialize, TheBudgetCountsTheBitsOfWideIntegers) {
  const mpz_class two100 = mpz_class(1) << 100, two64 = mpz_class(1) << 64;
  const Value wide = exact_integer(two100);  // 13 bytes
  const Value fraction = exact_ratio(mpq_class(two100 + 1, 3));
  struct Case {
    const char* name;
    Value value;
    uint64_t bits;
  } cases[] = {
      {"integers of 64 bits", list({Value(INT64_MAX), Value(INT64_MIN)}), 0},
      {"fraction of 64-bit integers", exact_ratio(mpq_class(mpz_class(INT64_MIN), mpz_class(INT64_MAX))), 0},
      {"integer of 65 bits", exact_integer(two64), 72},
      {"negative integer of 65 bits", exact_integer(-two64 - 1), 72},
      {"fraction with a wide numerator", fraction, 104},
      {"fraction with a wide denominator", exact_ratio(mpq_class(3, two100 + 1)), 104},
      {"fraction of two wide integers", exact_ratio(mpq_class(two100 + 1, two64)), 176},
      {"complex number of wide fractions", Value::complex(fraction, exact_ratio(mpq_class(1, two64))), 176},
      {"three wide integers", list({wide, exact_integer(two100 + 1), exact_integer(-two100)}), 312},
      {"three wide fractions",
       list({fraction, exact_ratio(mpq_class(two100 + 3, 3)), exact_ratio(mpq_class(two100 + 7, 3))}), 312},
      {"one wide integer three times", list({wide, wide, wide}), 104},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Value bytes = object_to_u8vector(c.value);
    EXPECT_TRUE(equal(u8vector_to_object(bytes, {UINT64_MAX, UINT64_MAX, c.bits}), c.value));
    if (c.bits > 0) {
      EXPECT_THROW(u8vector_to_object(bytes, {UINT64_MAX, UINT64_MAX, c.bits - 1}), DecodeLimitError);
    }
    if (c.value.is_number()) {
      EXPECT_EQ(serialized_integer_bits(c.value), c.bits);
    }
  }
  EXPECT_EQ(serialized_integer_bits(Value("18446744073709551616")), 0u);
  EXPECT_EQ(serialized_integer_bits(Value(0.5)), 0u);
}

// A fraction's parts are counted as they are read, before their divisors are compared: one over
// the budget is refused for its size, whether its parts share a divisor or not.
TEST(Deserialize, AFractionOverTheBudgetIsRefusedBeforeItsDivisorsAreCompared) {
  const mpz_class n = (mpz_class(1) << 300) + 1;
  struct Case {
    const char* name;
    mpz_class den;
    bool lowest;
  } cases[] = {
      {"in lowest terms", (mpz_class(1) << 299) + 1, true},
      {"with a common divisor", 3 * n, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes{0x62};
    for (const mpz_class& z : {n, c.den}) {
      const auto part = object_to_u8vector(exact_integer(z)).bytes();
      bytes.insert(bytes.end(), part.begin(), part.end());
    }
    const Value data = Value::u8vector(bytes);
    const uint64_t bits = serialized_integer_bits(exact_integer(n)) + serialized_integer_bits(exact_integer(c.den));
    EXPECT_THROW(u8vector_to_object(data, {UINT64_MAX, UINT64_MAX, bits - 1}), DecodeLimitError);
    if (c.lowest) {
      EXPECT_TRUE(eqv(u8vector_to_object(data, {UINT64_MAX, UINT64_MAX, bits}), exact_ratio(mpq_class(n, c.den))));
      continue;
    }
    try {
      u8vector_to_object(data, {UINT64_MAX, UINT64_MAX, bits});
      ADD_FAILURE() << "read";
    } catch (const DecodeLimitError&) {
      ADD_FAILURE() << "refused for its size within the budget";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "deserialization error");
    }
  }
}

// A frame holds every number a friendly server sends, and wide integers only up to its budget,
// however they come: as many as fit and one more, one as wide as fits and one byte wider, a
// fraction of two such halves, and the fraction of two 4 MiB integers that the frame's data holds.
TEST(Deserialize, AFrameHoldsFewWideIntegers) {
  const uint64_t budget = rupi::FRAME_BUDGET.integer_bits;
  const mpz_class two64 = mpz_class(1) << 64;
  auto integers = [&](uint64_t count) {
    std::vector<Value> v;
    for (uint64_t i = 0; i < count; ++i) v.push_back(exact_integer(two64 + i));
    return object_to_u8vector(Value::vector(std::move(v)));
  };
  auto of_bytes = [](uint64_t n) { return exact_integer((mpz_class(1) << (8 * n - 2)) + 1); };  // n bytes
  auto fraction = [](const Value& num, const Value& den) {
    std::vector<uint8_t> bytes{0x62};
    for (const Value& z : {num, den}) {
      const auto part = object_to_u8vector(z).bytes();
      bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return Value::u8vector(bytes);
  };
  std::vector<uint8_t> huge{0x62};  // two equal parts of nearly 4 MiB
  for (int part = 0; part < 2; ++part) {
    const size_t n = (rupi::MAX_DATA - 16) / 2;
    huge.push_back(0x5f);
    for (size_t x = n; x > 0; x >>= 7) huge.push_back(static_cast<uint8_t>((x & 0x7f) | (x >= 0x80 ? 0x80 : 0)));
    huge.resize(huge.size() + n, 0x55);
  }
  ASSERT_LE(huge.size(), rupi::MAX_DATA);
  const uint64_t half = budget / 16;  // bytes of each part of the widest fraction that fits
  struct Case {
    const char* name;
    Value bytes;
    bool reads;
  } cases[] = {
      {"a message reply",
       object_to_u8vector(list({Value(1765699200.5), list({Value(1765699200.0), Value("OR1:Low SpO2"), Value(2)}),
                                list({Value(1765699100.0), Value("Berg:hi"), Value(1)})})),
       true},
      {"an overview reply",
       object_to_u8vector(list({list({Value("OR1"), list({Value("phase"), Value(2)}), list({Value("hr"), Value(72)}),
                                      list({Value("co2_et"), Value(5.3)})})})),
       true},
      {"reminders",
       object_to_u8vector(list({list({Value("OR1"), Value("Check"), list({Value(1765702800), Value(0)})})})), true},
      {"integers of 65 bits to the budget", integers(budget / 72), true},
      {"one more", integers(budget / 72 + 1), false},
      {"an integer as wide as the budget", object_to_u8vector(of_bytes(budget / 8)), true},
      {"one byte wider", object_to_u8vector(of_bytes(budget / 8 + 1)), false},
      {"a fraction of two halves", fraction(of_bytes(half), of_bytes(half) + Value(2)), true},
      {"a fraction of two halves and a byte", fraction(of_bytes(half + 1), of_bytes(half) + Value(2)), false},
      {"a fraction of two 4 MiB integers", Value::u8vector(huge), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reads)
      EXPECT_TRUE(equal(u8vector_to_object(c.bytes, rupi::FRAME_BUDGET), u8vector_to_object(c.bytes)));
    else
      EXPECT_THROW(u8vector_to_object(c.bytes, rupi::FRAME_BUDGET), DecodeLimitError);
  }
}

TEST(Deserialize, ArgumentsMustBeAU8vectorAndAProcedure) {
  EXPECT_THROW(u8vector_to_object(Value(false)), Error);
  EXPECT_THROW(u8vector_to_object(Value::hvector(HKind::S8, 1)), Error);
  EXPECT_THROW(u8vector_to_object(u8("72"), Value(1)), Error);
  EXPECT_THROW(object_to_u8vector(Value(), Value(1)), Error);
  try {
    u8vector_to_object(Value(false));
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()), "deserialization error");
  }
}

// ---------------------------------------------------------------------------------------------
// Transforms

TEST(SerializeTransform, WriterWritesWhatTheTransformReturns) {
  // Symbols go out as strings; the transform sees the rest of each pair too.
  std::vector<std::string> seen;
  Value t = Value::procedure("t", 1, 1, [&](std::span<const Value> a) {
    seen.push_back(write(a[0]));
    return a[0].is_symbol() ? Value(a[0].symbol_name()) : a[0];
  });
  Value v = list({sym("ab"), 2});
  EXPECT_EQ(hex(object_to_u8vector(v, t).bytes()), wire(list({str("ab"), 2})));
  EXPECT_EQ(seen, (std::vector<std::string>{"(ab 2)", "ab", "(2)", "2", "()"}));
}

TEST(SerializeTransform, ReaderHandsOverCompletedValues) {
  std::vector<std::string> seen;
  Value t = Value::procedure("t", 1, 1, [&](std::span<const Value> a) {
    seen.push_back(write(a[0]));
    return a[0].is_fixnum() ? Value(a[0].as_fixnum() + 1) : a[0];
  });
  // (1000 1000 #(7)): the back-reference yields the stored 1000, transformed again.
  Value v = u8vector_to_object(u8("64 5d e8 03 64 81 00 64 21 57 72"), t);
  EXPECT_EQ(write(v), "(1001 1001 #(8))");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"1000", "1000", "7", "#(8)", "()", "(#(8))", "(1001 #(8))", "(1001 1001 #(8))"}));
}

// ---------------------------------------------------------------------------------------------
// Random round trips

namespace {

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  Value value(int depth) {
    int pick = static_cast<int>(uniform(0, depth > 5 ? 9 : 19));  // no containers below depth 5
    if (pick >= 15 && !pool_.empty() && uniform(0, 3) == 0) return pool_[uniform(0, pool_.size() - 1)];
    Value v = fresh(pick, depth);
    if (v.is_heap()) pool_.push_back(v);
    return v;
  }

  // Points some rests and components back at earlier containers, making cycles.
  void tie_knots(const Value& root) {
    auto cs = containers(root);
    tied_.insert(tied_.end(), cs.begin(), cs.end());
    for (auto& c : cs) {
      if (uniform(0, 9) != 0) continue;
      Value target = cs[uniform(0, cs.size() - 1)];
      if (c.is_pair())
        c.set_cdr(target);
      else if (!c.vec().empty())
        c.vec()[uniform(0, c.vec().size() - 1)] = target;
    }
  }

  // Breaks every link the knots may have cut off from the root as well.
  void clear() {
    for (auto& c : tied_) unlink_all(c);
    tied_.clear();
    pool_.clear();
  }

 private:
  size_t uniform(size_t lo, size_t hi) { return std::uniform_int_distribution<size_t>(lo, hi)(rng_); }
  int64_t any_int() {
    static const int64_t edges[] = {0,          10,         11,         -1,          127,       128,
                                    -128,       -129,       32767,      -32769,      536870911, 536870912,
                                    -536870912, -536870913, 2147483647, -2147483649, INT64_MAX, INT64_MIN};
    switch (uniform(0, 3)) {
      case 0:
        return edges[uniform(0, std::size(edges) - 1)];
      case 1:
        return static_cast<int64_t>(uniform(0, 2000)) - 1000;
      case 2:
        return static_cast<int64_t>(rng_()) >> uniform(0, 40);
      default:
        return static_cast<int64_t>(rng_() << 32 | rng_());
    }
  }
  char32_t any_char() {
    switch (uniform(0, 3)) {
      case 0:
        return static_cast<char32_t>(uniform(0x20, 0x7e));
      case 1:
        return static_cast<char32_t>(uniform(0, 0x7ff));
      case 2:
        return static_cast<char32_t>(uniform(0x800, 0xffff));
      default:
        return static_cast<char32_t>(uniform(0x10000, 0x10ffff));
    }
  }
  std::u32string any_text() {
    std::u32string s(uniform(0, 3) == 0 ? uniform(14, 200) : uniform(0, 16), U'a');
    for (auto& c : s) c = uniform(0, 1) ? static_cast<char32_t>(uniform('a', 'z')) : any_char();
    return s;
  }
  Value fresh(int pick, int depth) {
    switch (pick) {
      case 0:
        return Value::fixnum(any_int());
      case 1: {
        mpz_class z = any_int();
        z *= mpz_class(any_int()) + 3;
        z *= mpz_class(any_int()) - 5;
        return exact_integer(z);
      }
      case 2: {
        Value d = Value::fixnum(any_int());
        return num_is_zero(d) ? Value(7) : num_div(Value::fixnum(any_int()), d);
      }
      case 3: {
        static const double specials[] = {0.0, -0.0, 1.5, -1e300, 5e-324, INFINITY, -INFINITY, NAN};
        if (uniform(0, 2) == 0) return Value(specials[uniform(0, std::size(specials) - 1)]);
        uint64_t bits = rng_() << 32 | rng_();
        double d;
        std::memcpy(&d, &bits, 8);
        return Value(d);
      }
      case 4:
        return Value::complex(uniform(0, 1) ? Value(1.5) : Value::fixnum(any_int()), Value::fixnum(any_int() | 1));
      case 5:
        return Value::character(any_char());
      case 6:
        return Value::string(any_text());
      case 7:
        return sym(utf8_encode(any_text()));
      case 8: {
        static const Value constants[] = {Value(),      Value(false),   Value(true),
                                          Value::eof(), Value::void_(), Value::absent()};
        return constants[uniform(0, std::size(constants) - 1)];
      }
      case 9: {
        auto k = static_cast<HKind>(uniform(0, 9));
        Value v = Value::hvector(k, uniform(0, 40));
        for (auto& b : v.bytes()) b = static_cast<uint8_t>(rng_());
        return v;
      }
      case 10:
      case 11:
      case 15:
      case 16: {
        ListBuilder b;
        size_t n = depth < 2 && uniform(0, 3) == 0 ? uniform(10, 300) : uniform(0, 4);
        for (size_t i = 0; i < n; i++) b.push(value(depth + 1));
        Value l = b.finish();
        if (n > 0 && uniform(0, 4) == 0) {  // improper tail
          Value last = l;
          while (last.cdr().is_pair()) last = last.cdr();
          last.set_cdr(value(depth + 1));
        }
        return l;
      }
      case 12:
      case 13:
      case 17:
      case 18: {
        std::vector<Value> elems(depth < 2 && uniform(0, 3) == 0 ? uniform(14, 40) : uniform(0, 4));
        for (auto& e : elems) e = value(depth + 1);
        return Value::vector(std::move(elems));
      }
      default:
        return Value::fixnum(static_cast<int64_t>(uniform(0, 20)) - 10);
    }
  }

  std::mt19937 rng_;
  std::vector<Value> pool_;
  std::vector<Value> tied_;
};

// "" when a and b are equal, else the offset of the first difference and the bytes around it.
std::string first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  if (i == a.size() && i == b.size()) return "";
  auto around = [i](const std::vector<uint8_t>& v) {
    size_t from = i < 16 ? 0 : i - 16, to = std::min(v.size(), i + 16);
    return hex(std::vector<uint8_t>(v.begin() + static_cast<std::ptrdiff_t>(from),
                                    v.begin() + static_cast<std::ptrdiff_t>(to)));
  };
  return "at " + std::to_string(i) + ": " + around(a) + " / " + around(b);
}

}  // namespace

TEST(SerializeProperty, RandomValuesRoundTripWithTheirSharing) {
  int cyclic = 0;
  for (uint32_t seed = 1; seed <= 400; seed++) {
    Generator g(seed);
    Value v = list({g.value(0), g.value(0), g.value(0)});
    if (seed % 3 == 0) g.tie_knots(v);
    Value bytes = object_to_u8vector(v);
    if (has_cycle(v)) {
      // Whatever contains itself is written but never read back.
      ASSERT_THROW(u8vector_to_object(bytes), Error) << "seed " << seed;
      cyclic++;
      unlink_all(v);
      g.clear();
      continue;
    }
    Value back = u8vector_to_object(bytes);
    ASSERT_TRUE(same_graph(v, back)) << "seed " << seed;
    // Reading keeps every shared object shared, so writing again gives the same bytes.
    ASSERT_EQ(first_difference(object_to_u8vector(back).bytes(), bytes.bytes()), "") << "seed " << seed;
    // Every strict prefix is malformed.
    auto& b = bytes.bytes();
    for (size_t cut : {size_t{0}, b.size() / 2, b.size() - 1}) {
      std::vector<uint8_t> part(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut));
      ASSERT_THROW(u8vector_to_object(Value::u8vector(part)), Error) << "seed " << seed << " cut " << cut;
    }
    unlink_all(v);
    unlink_all(back);
    g.clear();
  }
  EXPECT_GT(cyclic, 10);  // the knots do close cycles in some of the values
}

// The writer's sharing table outlives each call: a later call must not take an object for one met
// by an earlier call, even where the new object sits at the address of one freed since.
TEST(Serialize, EachCallStartsWithNoObjectsKnown) {
  for (int i = 0; i < 300; i++) {
    Value a = str("ab"), b = Value::cons(Value(1), Value());
    EXPECT_EQ(wire(list({a, b, a})), "64 12 61 62 64 64 51 72 64 81 00 72") << i;
  }
  // One call sharing more objects than the table keeps between calls, then small ones again.
  ListBuilder many;
  std::vector<Value> strings;
  for (int i = 0; i < 70000; i++) strings.push_back(Value(std::to_string(i)));
  for (int round = 0; round < 2; round++)
    for (auto& s : strings) many.push(s);
  Value big_list = many.finish();
  Value back = u8vector_to_object(object_to_u8vector(big_list));
  EXPECT_TRUE(same_graph(back, big_list));
  EXPECT_TRUE(list_ref(back, 0).identical(list_ref(back, 70000)));
  EXPECT_EQ(wire(list({str("a"), str("a")})), "64 11 61 64 11 61 72");
}

// A transform may serialise or read from inside a call: the inner call has tables of its own.
TEST(SerializeTransform, CallsFromInsideATransformKeepTheOuterCallsSharing) {
  Value shared = str("x");
  Value v = list({shared, list({Value(5), shared}), shared});
  Value inner_bytes;
  Value writing = Value::procedure("t", 1, 1, [&](std::span<const Value> a) {
    if (a[0].is_pair() && a[0].car().is_fixnum()) inner_bytes = object_to_u8vector(list({str("y"), str("y")}));
    return a[0];
  });
  EXPECT_EQ(hex(object_to_u8vector(v, writing).bytes()), wire(v));
  EXPECT_EQ(hex(inner_bytes.bytes()), "64 11 79 64 11 79 72");

  Value inner_read;
  Value reading = Value::procedure("t", 1, 1, [&](std::span<const Value> a) {
    if (a[0].is_fixnum()) inner_read = read_hex("64 11 7a 64 81 00 72");
    return a[0];
  });
  Value back = u8vector_to_object(object_to_u8vector(v), reading);
  EXPECT_TRUE(same_graph(back, v));
  EXPECT_TRUE(inner_read.car().identical(inner_read.cdr().car()));
}

// Back-references reach every place that holds an object: a chain's first pair, a pair inside a
// chain (a shared rest), a string as a first component or a vector's element, a vector as a
// chain's rest.
TEST(Deserialize, SharedObjectsAreFoundWhereverTheyAreHeld) {
  Value tail = list({Value(2), Value(3)});
  Value s = str("s");
  Value vec = Value::vector({s, Value(7)});
  Value inner = list({Value(1), Value(2)});
  Value dotted = Value::cons(Value(9), vec);
  Value v = list({Value::cons(Value(1), tail), tail, inner, inner, s, vec, dotted, Value::vector({s, inner})});
  Value back = u8vector_to_object(object_to_u8vector(v));
  EXPECT_TRUE(same_graph(back, v));
  EXPECT_TRUE(list_ref(back, 0).cdr().identical(list_ref(back, 1)));
  EXPECT_TRUE(list_ref(back, 2).identical(list_ref(back, 3)));
  EXPECT_TRUE(list_ref(back, 4).identical(list_ref(back, 5).vec()[0]));
  EXPECT_TRUE(list_ref(back, 6).cdr().identical(list_ref(back, 5)));
  EXPECT_TRUE(list_ref(back, 7).vec()[1].identical(list_ref(back, 2)));
}

// A string or list read as a fraction's or complex number's part is never stored in the result;
// referring to it is malformed, as the part itself is.
TEST(Deserialize, ReferencesToPartsOfMalformedNumbersAreRefused) {
  for (const char* bytes : {"62 11 61 80 00", "63 64 51 72 80 00", "64 62 11 61 80 00 72"}) {
    try {
      Value v = read_hex(bytes);
      ADD_FAILURE() << bytes << " read as " << write(v);
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "deserialization error") << bytes;
    }
  }
}
