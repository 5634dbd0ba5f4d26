// The one value type of the system: lists, vectors, byte vectors, strings, symbols, numbers of
// every kind, tables, procedures and opaque handles all travel as a Value.
//
// Immediate values (the empty list, booleans, the no-value and other markers, characters,
// fixnums and flonums) live inside the Value; everything else is a reference-counted heap object.
// Exact integers that fit in 64 bits are always fixnums; larger ones are GMP integers, and an
// exact result is always brought back to its smallest form (a fraction with denominator 1 is an
// integer, a complex with an exact zero imaginary part is real). core/exact.h converts to and from
// GMP's types.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavimo {

// Errors of the system carry the text that the logs show.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(text) {}
};
[[noreturn]] void raise(const std::string& text);

enum class Kind : uint8_t {
  Null,  // the empty list
  False,
  True,
  Void,  // no value: nothing was computed
  Eof,
  Absent,  // an optional argument that was not given
  Char,
  Fixnum,
  Flonum,
  // heap kinds
  Bignum,
  Ratnum,
  Cpxnum,
  String,
  Symbol,
  Pair,
  Vector,
  HVector,  // homogeneous numeric vector (u8vector and friends)
  Table,
  Procedure,
  Opaque,
};

// Element kinds of homogeneous vectors, numbered as on the wire.
enum class HKind : uint8_t { S8 = 0, U8 = 1, S16 = 2, U16 = 3, S32 = 4, U32 = 5, F32 = 6, S64 = 7, U64 = 8, F64 = 9 };
size_t hkind_size(HKind k);
const char* hkind_name(HKind k);  // "u8", "f32", ...

struct Obj;
struct PairObj;
struct StringObj;
struct SymbolObj;
struct VectorObj;
struct HVectorObj;
struct TableObj;
struct ProcObj;
struct OpaqueObj;

class Value {
 public:
  Value() : kind_(Kind::Null) { u_.i = 0; }
  // Immediate values carry no count: copying or dropping one calls nothing.
  Value(const Value& o) : kind_(o.kind_), u_(o.u_) {
    if (is_heap()) retain();
  }
  Value(Value&& o) noexcept : kind_(o.kind_), u_(o.u_) {
    o.kind_ = Kind::Null;
    o.u_.i = 0;
  }
  Value& operator=(const Value& o) {
    if (this != &o) {
      Value t(o);
      swap(t);
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      Value t(std::move(o));
      swap(t);
    }
    return *this;
  }
  ~Value() {
    if (is_heap()) release();
  }
  void swap(Value& o) noexcept {
    std::swap(kind_, o.kind_);
    std::swap(u_, o.u_);
  }

  // ---- construction ----
  Value(bool b) : kind_(b ? Kind::True : Kind::False) { u_.i = 0; }
  Value(int i) : kind_(Kind::Fixnum) { u_.i = i; }
  Value(long i) : kind_(Kind::Fixnum) { u_.i = i; }
  Value(long long i) : kind_(Kind::Fixnum) { u_.i = i; }
  Value(unsigned i) : kind_(Kind::Fixnum) { u_.i = i; }
  Value(unsigned long i);
  Value(unsigned long long i);
  Value(double d) : kind_(Kind::Flonum) { u_.d = d; }
  Value(const char* s);         // a string (UTF-8 text)
  Value(const std::string& s);  // a string (UTF-8 text)
  Value(std::string_view s);

  static Value null() { return Value(); }
  static Value false_() { return Value(false); }
  static Value true_() { return Value(true); }
  static Value void_() {
    Value v;
    v.kind_ = Kind::Void;
    return v;
  }
  static Value eof() {
    Value v;
    v.kind_ = Kind::Eof;
    return v;
  }
  static Value absent() {
    Value v;
    v.kind_ = Kind::Absent;
    return v;
  }
  static Value character(char32_t c);
  static Value fixnum(int64_t i) { return Value(static_cast<long long>(i)); }
  static Value flonum(double d) { return Value(d); }
  static Value complex(const Value& re, const Value& im);  // normalised
  static Value string(std::u32string s);
  static Value symbol(std::string_view name);  // interned
  static Value cons(Value car, Value cdr);
  static Value vector(std::vector<Value> elems);
  static Value hvector(HKind k, size_t n);  // zero-filled
  static Value u8vector(std::vector<uint8_t> bytes);
  static Value u8vector(const uint8_t* p, size_t n);
  static Value table(bool weak_identity = false);  // keyed by `equal` unless identity
  static Value opaque(std::shared_ptr<void> p, std::string type);

  using Fn = std::function<Value(std::span<const Value>)>;
  // A procedure with its arity: max_args < 0 means any number from min_args up.
  static Value procedure(std::string name, int min_args, int max_args, Fn fn);

  // ---- inspection ----
  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::Null; }
  bool is_false() const { return kind_ == Kind::False; }
  bool truthy() const { return kind_ != Kind::False; }
  bool is_bool() const { return kind_ == Kind::False || kind_ == Kind::True; }
  bool is_void() const { return kind_ == Kind::Void; }
  bool is_eof() const { return kind_ == Kind::Eof; }
  bool is_absent() const { return kind_ == Kind::Absent; }
  bool is_char() const { return kind_ == Kind::Char; }
  bool is_fixnum() const { return kind_ == Kind::Fixnum; }
  bool is_flonum() const { return kind_ == Kind::Flonum; }
  bool is_bignum() const { return kind_ == Kind::Bignum; }
  bool is_ratnum() const { return kind_ == Kind::Ratnum; }
  bool is_cpxnum() const { return kind_ == Kind::Cpxnum; }
  bool is_integer_exact() const { return kind_ == Kind::Fixnum || kind_ == Kind::Bignum; }
  bool is_exact_rational() const { return is_integer_exact() || kind_ == Kind::Ratnum; }
  bool is_real() const { return is_exact_rational() || kind_ == Kind::Flonum; }
  bool is_number() const { return is_real() || kind_ == Kind::Cpxnum; }
  bool is_exact() const;  // an exact number (complex: both parts exact)
  bool is_string() const { return kind_ == Kind::String; }
  bool is_symbol() const { return kind_ == Kind::Symbol; }
  bool is_pair() const { return kind_ == Kind::Pair; }
  bool is_vector() const { return kind_ == Kind::Vector; }
  bool is_hvector() const { return kind_ == Kind::HVector; }
  bool is_u8vector() const;
  bool is_table() const { return kind_ == Kind::Table; }
  bool is_procedure() const { return kind_ == Kind::Procedure; }
  bool is_opaque() const { return kind_ == Kind::Opaque; }
  bool is_heap() const { return kind_ >= Kind::Bignum; }

  // ---- access (each raises an Error naming the expected kind on a mismatch) ----
  char32_t as_char() const;
  int64_t as_fixnum() const;
  double as_flonum() const;
  double to_double() const;  // any real number
  int64_t to_int() const;    // any real number with an integral value that fits in 64 bits
  const Value& car() const;
  const Value& cdr() const;
  void set_car(Value v) const;
  void set_cdr(Value v) const;
  const std::u32string& str() const;  // the characters of a string
  std::u32string& str_mut() const;
  std::string utf8() const;  // a string's or symbol's text as UTF-8
  const std::string& symbol_name() const;
  std::vector<Value>& vec() const;  // the elements of a vector
  HKind hkind() const;
  std::vector<uint8_t>& bytes() const;  // the raw little-endian storage of a homogeneous vector
  size_t hlength() const;               // element count of a homogeneous vector
  Value href(size_t i) const;
  void hset(size_t i, const Value& v) const;
  TableObj& table_obj() const;
  const Value& complex_re() const;
  const Value& complex_im() const;
  const std::string& opaque_type() const;
  std::shared_ptr<void> opaque_ptr() const;
  template <class T>
  std::shared_ptr<T> opaque_as(const std::string& type) const {
    if (!is_opaque() || opaque_type() != type) raise("expected " + type);
    return std::static_pointer_cast<T>(opaque_ptr());
  }

  // ---- procedures ----
  Value call(std::span<const Value> args) const;
  Value operator()() const { return call({}); }
  template <class... A>
  Value operator()(A&&... a) const {
    Value args[] = {Value(std::forward<A>(a))...};
    return call(std::span<const Value>(args, sizeof...(A)));
  }
  const std::string& procedure_name() const;

  // ---- identity ----
  Obj* obj() const { return is_heap() ? u_.o : nullptr; }
  bool identical(const Value& o) const;  // `eq?`
  uint64_t raw_bits() const { return static_cast<uint64_t>(u_.i); }

 private:
  friend struct ValueAccess;
  void retain() const;
  void release();
  explicit Value(Kind k, Obj* o) : kind_(k) { u_.o = o; }
  Kind kind_;
  union U {
    int64_t i;
    double d;
    char32_t c;
    Obj* o;
  } u_;
};

// Heap object header.
struct Obj {
  std::atomic<uint32_t> refs{1};
  virtual ~Obj() = default;
  // Moves the values this object holds into `out` so that they are dropped without recursion.
  virtual void drain(std::vector<Value>& out) { (void)out; }
};

// ---- equality (Scheme's eq?, eqv?, equal?) ----
bool eq(const Value& a, const Value& b);
bool eqv(const Value& a, const Value& b);
bool equal(const Value& a, const Value& b);
size_t equal_hash(const Value& v);

// ---- text forms ----
// Printing is safe on any value: a list or vector met again inside itself prints as "...", and a
// text that would pass its bound ends in "..." instead. `write` gives at most WRITE_MAX_CHARS
// bytes of text (and the "..."); `display` bounds only the number of containers and elements it
// visits, so that a long string displays whole; the second form bounds its length as well.
constexpr size_t WRITE_MAX_CHARS = 4096;
constexpr size_t DISPLAY_MAX_VISITS = size_t{1} << 22;
std::string display(const Value& v);  // strings and characters bare
std::string display(const Value& v, size_t max_chars);
std::string write(const Value& v);  // machine-readable written form
std::ostream& operator<<(std::ostream& os, const Value& v);

// ---- UTF-8 ----
std::u32string utf8_decode(std::string_view s);
std::string utf8_encode(std::u32string_view s);
std::string utf8_encode(char32_t c);

// ---- lists ----
Value list(std::initializer_list<Value> elems);
Value list_from(const std::vector<Value>& elems);
std::vector<Value> list_to_vector(const Value& lst);  // raises on an improper list
bool is_list(const Value& v);                         // a proper list
int64_t list_length(const Value& lst);                // raises on an improper list
Value list_reverse(const Value& lst);
Value list_append(const Value& a, const Value& b);  // copies a, shares b
const Value& list_ref(const Value& lst, int64_t i);
// Element i of lst, or dflt when lst holds no element i (a shorter list, or no list at all); never
// raises, so a record of any shape can be read field by field.
Value list_ref_or(const Value& lst, int64_t i, const Value& dflt = Value(false));

// Builds a list front to back in O(1) per element.
class ListBuilder {
 public:
  void push(Value v);
  Value finish();  // the list built so far; the builder is empty afterwards
 private:
  Value head_;
  Value tail_;
};

// ---- tables ----
struct ValueEqualHash {
  size_t operator()(const Value& v) const { return equal_hash(v); }
};
struct ValueEqual {
  bool operator()(const Value& a, const Value& b) const { return equal(a, b); }
};
struct ValueIdentityHash {
  size_t operator()(const Value& v) const;
};
struct ValueIdentityEqual {
  bool operator()(const Value& a, const Value& b) const { return eq(a, b); }
};

struct TableObj : Obj {
  bool identity = false;
  bool has_default = false;
  Value default_value;
  std::unordered_map<Value, Value, ValueEqualHash, ValueEqual> by_equal;
  std::unordered_map<Value, Value, ValueIdentityHash, ValueIdentityEqual> by_identity;
  void drain(std::vector<Value>& out) override;
};

// Table operations. `table_ref` with no default raises when the key is absent and the table has
// no default of its own.
Value table_ref(const Value& t, const Value& key);
Value table_ref(const Value& t, const Value& key, const Value& dflt);
void table_set(const Value& t, const Value& key, Value v);
void table_delete(const Value& t, const Value& key);
bool table_has(const Value& t, const Value& key);
int64_t table_length(const Value& t);
Value table_to_list(const Value& t);  // list of (key . value) pairs
void table_set_default(const Value& t, Value dflt);
void table_for_each(const Value& t, const std::function<void(const Value&, const Value&)>& f);

// Shorthand for symbols: sym("width").
inline Value sym(std::string_view name) { return Value::symbol(name); }

// Argument-count check used by procedures built from C++ lambdas.
void check_arity(const std::string& name, size_t got, int min_args, int max_args);

}  // namespace tavimo

template <>
struct std::hash<tavimo::Value> {
  size_t operator()(const tavimo::Value& v) const { return tavimo::equal_hash(v); }
};
