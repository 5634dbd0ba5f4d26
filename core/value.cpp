/*
 * Implements the Value type. Immediate kinds (fixnums, flonums, characters, constants) live in a
 * union, and heap kinds live in Obj subclasses that carry an atomic reference count. When release
 * brings a count to zero, destroy drains the object's contents into one thread-local queue, so
 * long chains are freed without recursion. Pairs and strings take their memory from per-thread
 * BlockCache pools. Constructors normalise numbers, and accessors raise Error on a wrong kind
 * through obj_of. The rest builds on these: eq/eqv/equal with a matching hash, UTF-8 conversion,
 * the bounded Printer behind display and write, list helpers, and tables keyed by equal or by
 * identity.
 */
#include "core/value.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <sstream>
#include <unordered_set>

#include "core/exact.h"
#include "core/number.h"

namespace tavimo {

// Never returns, which as_mpq, to_double, to_int and table_ref rely on after their final raise.
void raise(const std::string& text) { throw Error(text); }

// ---------------------------------------------------------------------------------------------
// Heap object kinds

namespace {

// Pairs and strings are made and dropped by the thousand (a reply read, a list built while
// drawing), more than the allocator's own per-thread cache holds. Each thread keeps up to
// kCachedBlocks freed blocks of each of their sizes for its next objects. The sanitizer builds
// allocate every object afresh, so that a use after the drop is still caught.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVIMO_BLOCK_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TAVIMO_BLOCK_CACHE 0
#endif
#endif
#ifndef TAVIMO_BLOCK_CACHE
#define TAVIMO_BLOCK_CACHE 1
#endif

// One pool per block size, each with thread_local state. It is a last-in, first-out stack of raw
// Size-byte blocks, so the most recently freed block, likeliest still warm, is reused first.
template <size_t Size>
class BlockCache {
 public:
  static constexpr size_t kCachedBlocks = 4096;

  static void* take() {
#if TAVIMO_BLOCK_CACHE
    // The kept blocks' addresses sit in an array rather than in a list through the blocks, so
    // that taking one reads no block: blocks dropped a while ago may have left the CPU's caches,
    // and their fetches then overlap instead of queueing one after another.
    if (count) {
      void* p = kept[--count];
      // Prefetches, for writing, the block that will be handed out kPrefetchAhead takes later.
      // Example: with 20 left after the pop, kept[12] is fetched.
      if (count >= kPrefetchAhead) __builtin_prefetch(kept[count - kPrefetchAhead], 1);
      return p;
    }
#endif
    // Reached when the stack is empty or the cache is compiled out.
    return ::operator new(Size);
  }

  static void give(void* p) {
#if TAVIMO_BLOCK_CACHE
    if (state == State::Unused) {
      // Constructed on the thread's first give, so that its end returns the kept blocks.
      static thread_local Ender ender;
      (void)&ender;
      // Called from a delete, so it must not throw: without room for the array, nothing is kept.
      kept = static_cast<void**>(::operator new(kCachedBlocks * sizeof(void*), std::nothrow));
      // A failed array allocation moves the state to Ended, so no later give retries it and each
      // block is freed directly.
      state = kept ? State::Live : State::Ended;
    }
    // Once 4096 blocks are kept, further blocks go back to the allocator.
    if (state == State::Live && count < kCachedBlocks) {
      kept[count++] = p;
      return;
    }
#endif
    ::operator delete(p);
  }

 private:
  static constexpr size_t kPrefetchAhead = 8;
  // Unused moves to Live or Ended on the first give, and Live moves to Ended at thread exit.
  enum class State : uint8_t { Unused, Live, Ended };
  // Its destructor runs at thread exit and returns every kept block and the array itself.
  struct Ender {
    ~Ender() {
      while (count) ::operator delete(kept[--count]);
      ::operator delete(kept);
      kept = nullptr;
      state = State::Ended;  // objects dropped later on this thread go straight back
    }
  };
  // Per thread and per Size, so pairs and strings never share a stack, and threads never share
  // one.
  static inline thread_local void** kept = nullptr;
  static inline thread_local size_t count = 0;
  static inline thread_local State state = State::Unused;
};

// Gives a heap object kind its blocks from the cache of its size.
template <class T>
struct CachedBlocks {
  // Any other size, such as a larger derived type, goes to the global allocator, so a cached block
  // is never too small.
  static void* operator new(size_t n) { return n == sizeof(T) ? BlockCache<sizeof(T)>::take() : ::operator new(n); }
  // The sized delete sees the same n as new did, so each block returns to where it came from.
  static void operator delete(void* p, size_t n) {
    if (n == sizeof(T))
      BlockCache<sizeof(T)>::give(p);
    else
      ::operator delete(p);
  }
};

}  // namespace

struct BignumObj : Obj {
  mpz_class z;
};
struct RatnumObj : Obj {
  mpq_class q;
};
// When made through Value::complex, both parts are real and im is never an exact zero.
struct CpxnumObj : Obj {
  Value re, im;
};
struct StringObj : Obj, CachedBlocks<StringObj> {
  using CachedBlocks<StringObj>::operator new;
  using CachedBlocks<StringObj>::operator delete;
  std::u32string s;
};
// Interned in Value::symbol's table and never dropped, so pointer identity is symbol identity.
struct SymbolObj : Obj {
  std::string name;
};
struct PairObj : Obj, CachedBlocks<PairObj> {
  using CachedBlocks<PairObj>::operator new;
  using CachedBlocks<PairObj>::operator delete;
  Value car, cdr;
  // The rest goes in first, so that the queue, taken from its end, drops each element before
  // moving along the list and stays short for a list of lists.
  void drain(std::vector<Value>& out) override {
    out.push_back(std::move(cdr));
    out.push_back(std::move(car));
  }
};
struct VectorObj : Obj {
  std::vector<Value> v;
  // Moves out the elements, then clears the vector so its destructor releases nothing.
  void drain(std::vector<Value>& out) override {
    for (auto& x : v) out.push_back(std::move(x));
    v.clear();
  }
};
// Holds raw elements in host byte order; the element count is bytes.size() / hkind_size(k).
struct HVectorObj : Obj {
  HKind k;
  std::vector<uint8_t> bytes;
};
struct ProcObj : Obj {
  std::string name;
  // A negative max_args means no upper bound, as check_arity shows.
  int min_args, max_args;
  Value::Fn fn;
};
struct OpaqueObj : Obj {
  std::shared_ptr<void> p;
  std::string type;
};

// Keys are copied because map keys are const, so clearing the maps afterwards only lowers counts
// and drops nothing while draining. Values and the default are moved out.
void TableObj::drain(std::vector<Value>& out) {
  for (auto& [k, v] : by_equal) {
    out.push_back(k);
    out.push_back(std::move(v));
  }
  for (auto& [k, v] : by_identity) {
    out.push_back(k);
    out.push_back(std::move(v));
  }
  by_equal.clear();
  by_identity.clear();
  out.push_back(std::move(default_value));
}

// Builds a Value from a kind and an object and casts the stored pointer without any kind check;
// callers check first, as obj_of does.
struct ValueAccess {
  static Value make(Kind k, Obj* o) { return Value(k, o); }
  template <class T>
  static T* as(const Value& v) {
    return static_cast<T*>(v.u_.o);
  }
};

namespace {

template <class T>
T* obj_of(const Value& v, Kind k, const char* what) {
  // A kind mismatch raises with the expected name and the written value.
  if (v.kind() != k) raise(std::string("expected ") + what + ", got " + write(v));
  return ValueAccess::as<T>(v);
}

// Objects whose count reached zero are dropped here, one at a time, so that long chains of
// pairs are freed without recursion: inside a drop, an object's contents join the one queue.
thread_local std::vector<Value>* drop_queue = nullptr;

// Example: dropping a million-element list pushes each cell's cdr then car, pops the car first,
// then the next cell, so the queue stays at about two entries instead of a million stack frames.
void destroy(Obj* o) {
  // A nested drop from a Value destructor inside the loop below only adds to the outer queue.
  if (drop_queue) {
    o->drain(*drop_queue);  // draining only moves and copies: nothing is dropped meanwhile
    // The drained object holds only empty or moved-from Values, so deleting it drops nothing
    // recursively.
    delete o;
    return;
  }
  std::vector<Value> queue;
  drop_queue = &queue;
  o->drain(queue);
  delete o;
  while (!queue.empty()) {
    Value v = std::move(queue.back());
    queue.pop_back();
    // v's destructor may call destroy(), which appends to the queue instead of recursing.
  }
  // Reset so that the next top-level drop starts its own queue.
  drop_queue = nullptr;
}

}  // namespace

void Value::retain() const {
  // A relaxed increment is enough: taking a reference orders nothing.
  if (is_heap()) u_.o->refs.fetch_add(1, std::memory_order_relaxed);
}

void Value::release() {
  if (is_heap()) {
    Obj* o = u_.o;
    // Set before the decrement, so this Value no longer names the object even if the object is
    // destroyed.
    kind_ = Kind::Null;
    // acq_rel makes every other thread's writes to the object visible to the thread that takes the
    // count to zero and destroys it.
    if (o->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(o);
  }
}

// ---------------------------------------------------------------------------------------------
// Construction

Value::Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
Value::Value(unsigned long long i) {
  if (i <= static_cast<unsigned long long>(INT64_MAX)) {
    kind_ = Kind::Fixnum;
    u_.i = static_cast<int64_t>(i);
  } else {
    mpz_class z;
    // Imports one word of sizeof(i) bytes in native endianness. Example: 2^63 becomes a bignum.
    mpz_import(z.get_mpz_t(), 1, 1, sizeof(i), 0, 0, &i);
    Value t = exact_integer(z);
    // The empty state gives swap a harmless value to hand to t, which is then released.
    kind_ = Kind::Null;
    u_.i = 0;
    swap(t);
  }
}

Value::Value(const char* s) : Value(std::string_view(s)) {}
Value::Value(const std::string& s) : Value(std::string_view(s)) {}
// Invalid UTF-8 does not fail: utf8_decode turns it into U+FFFD.
Value::Value(std::string_view s) : kind_(Kind::Null) {
  u_.i = 0;
  Value t = string(utf8_decode(s));
  swap(t);
}

Value exact_integer(const mpz_class& z) {
  // Normalises, so an integer that fits a long never becomes a bignum here.
  if (mpz_fits_slong_p(z.get_mpz_t())) return Value::fixnum(mpz_get_si(z.get_mpz_t()));
  auto* o = new BignumObj;
  o->z = z;
  return ValueAccess::make(Kind::Bignum, o);
}

Value exact_ratio(const mpq_class& q0) {
  mpq_class q = q0;
  // Example: 6/4 becomes 3/2, and 4/2 becomes the fixnum 2; the denominator ends up positive.
  q.canonicalize();
  if (q.get_den() == 1) return exact_integer(q.get_num());
  auto* o = new RatnumObj;
  o->q = q;
  return ValueAccess::make(Kind::Ratnum, o);
}

// Nothing is checked: callers must pass lowest terms with den > 1. Otherwise a ratnum equal to an
// integer would fail eqv against that integer, since eqv compares kinds first.
Value exact_ratio_lowest(mpz_class num, mpz_class den) {
  auto* o = new RatnumObj;
  o->q.get_num() = std::move(num);
  o->q.get_den() = std::move(den);
  return ValueAccess::make(Kind::Ratnum, o);
}

Value exact_ratio_lowest(int64_t num, int64_t den) {
  auto* o = new RatnumObj;
  mpz_set_si(o->q.get_num_mpz_t(), num);
  mpz_set_si(o->q.get_den_mpz_t(), den);
  return ValueAccess::make(Kind::Ratnum, o);
}

Value Value::character(char32_t c) {
  Value v;
  v.kind_ = Kind::Char;
  // The whole word is zeroed first, so bytes beyond the char32_t are zero; ValueIdentityHash
  // hashes raw_bits.
  v.u_.i = 0;
  v.u_.c = c;
  return v;
}

Value Value::complex(const Value& re, const Value& im) {
  if (!re.is_real() || !im.is_real()) raise("complex parts must be real numbers");
  // Example: 3 + 0i gives plain 3, while an inexact 0.0 imaginary part keeps the complex.
  if (im.is_exact() && num_is_zero(im)) return re;
  auto* o = new CpxnumObj;
  o->re = re;
  o->im = im;
  return ValueAccess::make(Kind::Cpxnum, o);
}

Value Value::string(std::u32string s) {
  auto* o = new StringObj;
  o->s = std::move(s);
  return ValueAccess::make(Kind::String, o);
}

Value Value::symbol(std::string_view name) {
  // Interned symbols live for the life of the process.
  static std::mutex m;
  // Allocated and never freed, so symbols stay valid during static destruction.
  static auto* table = new std::unordered_map<std::string, SymbolObj*>;
  std::lock_guard<std::mutex> g(m);
  auto it = table->find(std::string(name));
  SymbolObj* o;
  if (it == table->end()) {
    o = new SymbolObj;
    o->name = std::string(name);
    // Starts the count so high that release never brings it to zero.
    o->refs = 1u << 30;  // never dropped
    table->emplace(o->name, o);
  } else {
    o = it->second;
  }
  // Each returned Value still takes its own reference, so retain and release stay balanced.
  o->refs.fetch_add(1, std::memory_order_relaxed);
  return ValueAccess::make(Kind::Symbol, o);
}

Value Value::cons(Value car, Value cdr) {
  auto* o = new PairObj;
  o->car = std::move(car);
  o->cdr = std::move(cdr);
  return ValueAccess::make(Kind::Pair, o);
}

Value Value::vector(std::vector<Value> elems) {
  auto* o = new VectorObj;
  o->v = std::move(elems);
  return ValueAccess::make(Kind::Vector, o);
}

Value Value::hvector(HKind k, size_t n) {
  auto* o = new HVectorObj;
  o->k = k;
  // n counts elements, not bytes; every byte starts at zero.
  o->bytes.assign(n * hkind_size(k), 0);
  return ValueAccess::make(Kind::HVector, o);
}

Value Value::u8vector(std::vector<uint8_t> bytes) {
  auto* o = new HVectorObj;
  o->k = HKind::U8;
  o->bytes = std::move(bytes);
  return ValueAccess::make(Kind::HVector, o);
}

Value Value::u8vector(const uint8_t* p, size_t n) { return u8vector(std::vector<uint8_t>(p, p + n)); }

Value Value::table(bool identity) {
  auto* o = new TableObj;
  o->identity = identity;
  return ValueAccess::make(Kind::Table, o);
}

Value Value::opaque(std::shared_ptr<void> p, std::string type) {
  auto* o = new OpaqueObj;
  o->p = std::move(p);
  o->type = std::move(type);
  return ValueAccess::make(Kind::Opaque, o);
}

Value Value::procedure(std::string name, int min_args, int max_args, Fn fn) {
  auto* o = new ProcObj;
  o->name = std::move(name);
  o->min_args = min_args;
  o->max_args = max_args;
  o->fn = std::move(fn);
  return ValueAccess::make(Kind::Procedure, o);
}

// ---------------------------------------------------------------------------------------------
// Access

size_t hkind_size(HKind k) {
  switch (k) {
    case HKind::S8:
    case HKind::U8:
      return 1;
    case HKind::S16:
    case HKind::U16:
      return 2;
    case HKind::S32:
    case HKind::U32:
    case HKind::F32:
      return 4;
    // Covers the 8-byte kinds S64, U64 and F64.
    default:
      return 8;
  }
}

const char* hkind_name(HKind k) {
  // Indexed by the enumerator's value, so this order must follow HKind's declaration.
  static const char* names[] = {"s8", "u8", "s16", "u16", "s32", "u32", "f32", "s64", "u64", "f64"};
  return names[static_cast<int>(k)];
}

bool Value::is_exact() const {
  if (is_exact_rational()) return true;
  if (kind_ == Kind::Cpxnum) return complex_re().is_exact() && complex_im().is_exact();
  return false;
}

// The kind is tested first, so the cast happens only for homogeneous vectors.
bool Value::is_u8vector() const { return kind_ == Kind::HVector && ValueAccess::as<HVectorObj>(*this)->k == HKind::U8; }

char32_t Value::as_char() const {
  if (kind_ != Kind::Char) raise("expected character, got " + write(*this));
  return u_.c;
}
int64_t Value::as_fixnum() const {
  if (kind_ != Kind::Fixnum) raise("expected fixnum, got " + write(*this));
  return u_.i;
}
double Value::as_flonum() const {
  if (kind_ != Kind::Flonum) raise("expected flonum, got " + write(*this));
  return u_.d;
}
mpz_class as_mpz(const Value& v) {
  // The cast to long assumes a fixnum fits a long.
  if (v.is_fixnum()) return mpz_class(static_cast<long>(v.as_fixnum()));
  return obj_of<BignumObj>(v, Kind::Bignum, "exact integer")->z;
}
mpq_class as_mpq(const Value& v) {
  if (v.kind() == Kind::Ratnum) return ValueAccess::as<RatnumObj>(v)->q;
  if (v.is_integer_exact()) return mpq_class(as_mpz(v));
  raise("expected exact rational, got " + write(v));
}
namespace {
// n/d (d > 0) rounded to the nearest double, ties to even. GMP's own conversions truncate.
double nearest_double(const mpz_class& num, const mpz_class& den) {
  if (num == 0) return 0.0;
  bool neg = num < 0;
  mpz_class n = abs(num), d = den;
  long nb = static_cast<long>(mpz_sizeinbase(n.get_mpz_t(), 2));
  long db = static_cast<long>(mpz_sizeinbase(d.get_mpz_t(), 2));
  // Scales so that the truncated quotient has 55 or 56 bits: 53 for the significand plus guard
  // bits. Example: for 1/3, nb = 1 and db = 2, so shift = 56, and q = floor(2^56/3) has 55 bits.
  long shift = 55 - (nb - db);  // the quotient gets 55 or 56 bits
  if (shift > 0)
    n <<= static_cast<mp_bitcnt_t>(shift);
  else if (shift < 0)
    d <<= static_cast<mp_bitcnt_t>(-shift);
  mpz_class q, r;
  mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
  // Sticky records whether any bit below the quotient was lost, which decides exact ties.
  bool sticky = r != 0;
  long extra = static_cast<long>(mpz_sizeinbase(q.get_mpz_t(), 2)) - 53;
  if (extra > 0) {
    mpz_class low = q & ((mpz_class(1) << static_cast<mp_bitcnt_t>(extra)) - 1);
    mpz_class half = mpz_class(1) << static_cast<mp_bitcnt_t>(extra - 1);
    q >>= static_cast<mp_bitcnt_t>(extra);
    int c = cmp(low, half);
    // Rounds half up only when the dropped bits exceed half, or when they equal half and bits were
    // lost or q is odd. In the 1/3 example, low = 1 < half = 2, so q is truncated.
    if (c > 0 || (c == 0 && (sticky || mpz_odd_p(q.get_mpz_t())))) q += 1;
    shift -= extra;
  }
  // q fits 53 bits, or is exactly 2^53 after rounding up, so q.get_d() is exact and ldexp only
  // rescales.
  double v = std::ldexp(q.get_d(), static_cast<int>(-shift));
  return neg ? -v : v;
}
}  // namespace

double Value::to_double() const {
  switch (kind_) {
    case Kind::Fixnum:
      return static_cast<double>(u_.i);
    case Kind::Flonum:
      return u_.d;
    case Kind::Bignum:
      return nearest_double(ValueAccess::as<BignumObj>(*this)->z, mpz_class(1));
    case Kind::Ratnum: {
      auto& q = ValueAccess::as<RatnumObj>(*this)->q;
      return nearest_double(q.get_num(), q.get_den());
    }
    default:
      raise("expected real number, got " + write(*this));
  }
}
int64_t Value::to_int() const {
  if (kind_ == Kind::Fixnum) return u_.i;
  // Accepts an integral finite flonum below 9.2e18 in magnitude, so the cast stays inside int64_t.
  if (kind_ == Kind::Flonum && std::isfinite(u_.d) && std::trunc(u_.d) == u_.d && std::fabs(u_.d) < 9.2e18)
    return static_cast<int64_t>(u_.d);
  raise("expected integer, got " + write(*this));
}
const Value& Value::car() const { return obj_of<PairObj>(*this, Kind::Pair, "pair")->car; }
const Value& Value::cdr() const { return obj_of<PairObj>(*this, Kind::Pair, "pair")->cdr; }
void Value::set_car(Value v) const { obj_of<PairObj>(*this, Kind::Pair, "pair")->car = std::move(v); }
void Value::set_cdr(Value v) const { obj_of<PairObj>(*this, Kind::Pair, "pair")->cdr = std::move(v); }
const std::u32string& Value::str() const { return obj_of<StringObj>(*this, Kind::String, "string")->s; }
std::u32string& Value::str_mut() const { return obj_of<StringObj>(*this, Kind::String, "string")->s; }
std::string Value::utf8() const {
  if (kind_ == Kind::Symbol) return symbol_name();
  return utf8_encode(str());
}
const std::string& Value::symbol_name() const { return obj_of<SymbolObj>(*this, Kind::Symbol, "symbol")->name; }
std::vector<Value>& Value::vec() const { return obj_of<VectorObj>(*this, Kind::Vector, "vector")->v; }
HKind Value::hkind() const { return obj_of<HVectorObj>(*this, Kind::HVector, "homogeneous vector")->k; }
std::vector<uint8_t>& Value::bytes() const {
  return obj_of<HVectorObj>(*this, Kind::HVector, "homogeneous vector")->bytes;
}
size_t Value::hlength() const {
  auto* o = obj_of<HVectorObj>(*this, Kind::HVector, "homogeneous vector");
  // Counts elements, not bytes.
  return o->bytes.size() / hkind_size(o->k);
}

Value Value::href(size_t i) const {
  auto* o = obj_of<HVectorObj>(*this, Kind::HVector, "homogeneous vector");
  size_t sz = hkind_size(o->k);
  // The index counts elements, so the byte offset below is i * sz.
  if (i >= o->bytes.size() / sz) raise("index out of range: " + std::to_string(i));
  const uint8_t* p = o->bytes.data() + i * sz;
  switch (o->k) {
    case HKind::S8:
      return Value(static_cast<int>(static_cast<int8_t>(*p)));
    case HKind::U8:
      return Value(static_cast<int>(*p));
    case HKind::S16: {
      int16_t x;
      std::memcpy(&x, p, 2);
      return Value(static_cast<int>(x));
    }
    case HKind::U16: {
      uint16_t x;
      std::memcpy(&x, p, 2);
      return Value(static_cast<int>(x));
    }
    case HKind::S32: {
      int32_t x;
      std::memcpy(&x, p, 4);
      return Value(static_cast<long long>(x));
    }
    case HKind::U32: {
      uint32_t x;
      std::memcpy(&x, p, 4);
      return Value(static_cast<long long>(x));
    }
    case HKind::F32: {
      float x;
      std::memcpy(&x, p, 4);
      return Value(static_cast<double>(x));
    }
    case HKind::S64: {
      int64_t x;
      std::memcpy(&x, p, 8);
      return Value(static_cast<long long>(x));
    }
    case HKind::U64: {
      uint64_t x;
      std::memcpy(&x, p, 8);
      // A u64 above INT64_MAX becomes a bignum through the unsigned long long constructor.
      return Value(static_cast<unsigned long long>(x));
    }
    case HKind::F64: {
      double x;
      std::memcpy(&x, p, 8);
      return Value(x);
    }
  }
  return Value();
}

void Value::hset(size_t i, const Value& v) const {
  auto* o = obj_of<HVectorObj>(*this, Kind::HVector, "homogeneous vector");
  size_t sz = hkind_size(o->k);
  if (i >= o->bytes.size() / sz) raise("index out of range: " + std::to_string(i));
  uint8_t* p = o->bytes.data() + i * sz;
  // Only exact integers pass. A bignum is allowed only for U64 and only in 0..2^64-1; fixnums are
  // compared against lo and hi. Example: 200 for S8 raises.
  auto check = [&](long double lo, long double hi) {
    if (!v.is_integer_exact()) raise("expected exact integer, got " + write(v));
    if (v.is_bignum()) {
      if (o->k != HKind::U64) raise("value out of range: " + write(v));
      mpz_class z = as_mpz(v);
      if (z < 0 || mpz_sizeinbase(z.get_mpz_t(), 2) > 64) raise("value out of range: " + write(v));
      return;
    }
    long double x = static_cast<long double>(v.as_fixnum());
    if (x < lo || x > hi) raise("value out of range: " + write(v));
  };
  switch (o->k) {
    case HKind::S8: {
      check(-128, 127);
      int8_t x = static_cast<int8_t>(v.as_fixnum());
      std::memcpy(p, &x, 1);
      break;
    }
    case HKind::U8: {
      check(0, 255);
      *p = static_cast<uint8_t>(v.as_fixnum());
      break;
    }
    case HKind::S16: {
      check(-32768, 32767);
      int16_t x = static_cast<int16_t>(v.as_fixnum());
      std::memcpy(p, &x, 2);
      break;
    }
    case HKind::U16: {
      check(0, 65535);
      uint16_t x = static_cast<uint16_t>(v.as_fixnum());
      std::memcpy(p, &x, 2);
      break;
    }
    case HKind::S32: {
      check(INT32_MIN, INT32_MAX);
      int32_t x = static_cast<int32_t>(v.as_fixnum());
      std::memcpy(p, &x, 4);
      break;
    }
    case HKind::U32: {
      check(0, UINT32_MAX);
      uint32_t x = static_cast<uint32_t>(v.as_fixnum());
      std::memcpy(p, &x, 4);
      break;
    }
    case HKind::F32: {
      // No range check: any real is accepted, and a non-real raises in to_double.
      float x = static_cast<float>(v.to_double());
      std::memcpy(p, &x, 4);
      break;
    }
    case HKind::S64: {
      check(static_cast<long double>(INT64_MIN), static_cast<long double>(INT64_MAX));
      int64_t x = v.as_fixnum();
      std::memcpy(p, &x, 8);
      break;
    }
    case HKind::U64: {
      check(0, static_cast<long double>(UINT64_MAX));
      uint64_t x = 0;
      if (v.is_bignum()) {
        mpz_class z = as_mpz(v);
        // Writes one 8-byte word, least significant word first, in native endianness.
        mpz_export(&x, nullptr, -1, 8, 0, 0, z.get_mpz_t());
      } else {
        x = static_cast<uint64_t>(v.as_fixnum());
      }
      std::memcpy(p, &x, 8);
      break;
    }
    case HKind::F64: {
      double x = v.to_double();
      std::memcpy(p, &x, 8);
      break;
    }
  }
}

TableObj& Value::table_obj() const { return *obj_of<TableObj>(*this, Kind::Table, "table"); }
const Value& Value::complex_re() const { return obj_of<CpxnumObj>(*this, Kind::Cpxnum, "complex")->re; }
const Value& Value::complex_im() const { return obj_of<CpxnumObj>(*this, Kind::Cpxnum, "complex")->im; }
const std::string& Value::opaque_type() const { return obj_of<OpaqueObj>(*this, Kind::Opaque, "handle")->type; }
std::shared_ptr<void> Value::opaque_ptr() const { return obj_of<OpaqueObj>(*this, Kind::Opaque, "handle")->p; }

void check_arity(const std::string& name, size_t got, int min_args, int max_args) {
  // Example: min 1 and max -1 accept any count from one up, and reject zero.
  if (static_cast<int>(got) < min_args || (max_args >= 0 && static_cast<int>(got) > max_args))
    raise("wrong number of arguments passed to procedure " + name + ": " + std::to_string(got));
}

Value Value::call(std::span<const Value> args) const {
  auto* o = obj_of<ProcObj>(*this, Kind::Procedure, "procedure");
  check_arity(o->name, args.size(), o->min_args, o->max_args);
  return o->fn(args);
}

const std::string& Value::procedure_name() const { return obj_of<ProcObj>(*this, Kind::Procedure, "procedure")->name; }

bool Value::identical(const Value& o) const {
  if (kind_ != o.kind_) return false;
  if (is_heap()) return u_.o == o.u_.o;
  switch (kind_) {
    case Kind::Char:
      return u_.c == o.u_.c;
    case Kind::Fixnum:
      return u_.i == o.u_.i;
    case Kind::Flonum:
      // Flonums compare by bits, so a NaN is identical to the same NaN bits, and 0.0 is not
      // identical to -0.0.
      return std::memcmp(&u_.d, &o.u_.d, sizeof(double)) == 0;
    default:
      // Immediate constants of the same kind are identical.
      return true;
  }
}

// ---------------------------------------------------------------------------------------------
// Equality

bool eq(const Value& a, const Value& b) { return a.identical(b); }

bool eqv(const Value& a, const Value& b) {
  if (a.identical(b)) return true;
  // Numbers are normalised on creation, so a fixnum and a bignum of the same value never meet
  // here.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Bignum:
      return as_mpz(a) == as_mpz(b);
    case Kind::Ratnum:
      return as_mpq(a) == as_mpq(b);
    case Kind::Cpxnum:
      return eqv(a.complex_re(), b.complex_re()) && eqv(a.complex_im(), b.complex_im());
    default:
      return false;
  }
}

// Vectors and cars recurse, while cdrs loop, so only nesting depth uses the stack.
bool equal(const Value& a0, const Value& b0) {
  // Walks list tails iteratively so that long lists do not grow the stack.
  Value a = a0, b = b0;
  for (;;) {
    if (eqv(a, b)) return true;
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
      case Kind::String:
        return a.str() == b.str();
      case Kind::HVector:
        return a.hkind() == b.hkind() && a.bytes() == b.bytes();
      case Kind::Vector: {
        auto& x = a.vec();
        auto& y = b.vec();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); i++)
          if (!equal(x[i], y[i])) return false;
        return true;
      }
      case Kind::Pair: {
        if (!equal(a.car(), b.car())) return false;
        Value na = a.cdr(), nb = b.cdr();
        a = std::move(na);
        b = std::move(nb);
        continue;
      }
      case Kind::Table: {
        auto& x = a.table_obj();
        auto& y = b.table_obj();
        // Equal when both have the same size and mode and every key of a maps, in b, to an equal
        // value.
        if (table_length(a) != table_length(b) || x.identity != y.identity) return false;
        bool same = true;
        table_for_each(a, [&](const Value& k, const Value& v) {
          if (same && (!table_has(b, k) || !equal(v, table_ref(b, k)))) same = false;
        });
        return same;
      }
      default:
        return false;
    }
  }
}

namespace {
size_t mix(size_t h, size_t x) { return h ^ (x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }
}  // namespace

// Must give equal values the same hash. Strings hash by content, symbols by their interned object,
// and tables by one constant because equal tables can differ in order. Lists and vectors hash at
// most their first 16 elements.
size_t equal_hash(const Value& v) {
  switch (v.kind()) {
    case Kind::Fixnum:
      return std::hash<int64_t>()(v.as_fixnum());
    case Kind::Flonum: {
      double d = v.as_flonum();
      return std::hash<double>()(d) ^ 0x5555;
    }
    case Kind::Char:
      return std::hash<uint32_t>()(v.as_char()) ^ 0x777;
    case Kind::Bignum:
      return std::hash<std::string>()(as_mpz(v).get_str(16));
    case Kind::Ratnum:
      return std::hash<std::string>()(as_mpq(v).get_str(16));
    case Kind::Cpxnum:
      return mix(equal_hash(v.complex_re()), equal_hash(v.complex_im()));
    case Kind::String:
      return std::hash<std::u32string>()(v.str());
    case Kind::Symbol:
      // Symbols are interned, so the object pointer stands for the name.
      return std::hash<const void*>()(v.obj());
    case Kind::HVector: {
      auto& b = v.bytes();
      return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    case Kind::Pair: {
      // Hash a bounded prefix: enough to spread keys, cheap on long lists.
      size_t h = 17;
      Value p = v;
      for (int n = 0; p.is_pair() && n < 16; n++) {
        h = mix(h, equal_hash(p.car()));
        Value next = p.cdr();
        p = std::move(next);
      }
      return h;
    }
    case Kind::Vector: {
      size_t h = 19;
      auto& x = v.vec();
      for (size_t i = 0; i < x.size() && i < 16; i++) h = mix(h, equal_hash(x[i]));
      return h;
    }
    case Kind::Table:
      return 23;
    case Kind::Procedure:
    case Kind::Opaque:
      return std::hash<const void*>()(v.obj());
    default:
      return static_cast<size_t>(v.kind()) * 31;
  }
}

size_t ValueIdentityHash::operator()(const Value& v) const {
  // Matches identical: heap values hash by object, immediates by kind and raw bits.
  if (v.is_heap()) return std::hash<const void*>()(v.obj());
  return mix(static_cast<size_t>(v.kind()), std::hash<uint64_t>()(v.raw_bits()));
}

// ---------------------------------------------------------------------------------------------
// Text forms

std::u32string utf8_decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // Bytes 0x80-0xBF and 0xF8 and above cannot start a sequence and become U+FFFD.
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xe0) == 0xc0) {
      cp = c & 0x1f;
      extra = 1;
    } else if ((c & 0xf0) == 0xe0) {
      cp = c & 0x0f;
      extra = 2;
    } else if ((c & 0xf8) == 0xf0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      out.push_back(0xfffd);
      i++;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; k++) {
      // A truncated or badly continued sequence becomes U+FFFD and advances one byte only, so the
      // next byte is read again. Example: "\xC3(" gives U+FFFD then '('.
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    }
    if (!ok) {
      out.push_back(0xfffd);
      i++;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// Example: U+00E9 becomes 0xC3 0xA9.
std::string utf8_encode(char32_t c) {
  std::string out;
  if (c < 0x80)
    out.push_back(static_cast<char>(c));
  else if (c < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
  return out;
}

std::string utf8_encode(std::u32string_view s) {
  std::string out;
  // Reserves a lower bound, since each character takes one to four bytes.
  out.reserve(s.size());
  for (char32_t c : s) out += utf8_encode(c);
  return out;
}

namespace {

const char* char_name(char32_t c) {
  switch (c) {
    case ' ':
      return "space";
    case '\n':
      return "newline";
    case '\t':
      return "tab";
    case '\r':
      return "return";
    case 0:
      return "nul";
    case 0x7f:
      return "delete";
    case 0x1b:
      return "escape";
    case 0x08:
      return "backspace";
    case 0x07:
      return "alarm";
    default:
      return nullptr;
  }
}

// Prints values safely whatever they hold: a list or vector met again inside itself prints as
// "...", and printing stops with "..." once the text reaches max_chars or max_visits containers
// and elements have been visited (a small shared structure can stand for a huge tree).
class Printer {
 public:
  Printer(bool written, size_t max_chars, size_t max_visits)
      : written_(written), max_chars_(max_chars), visits_left_(max_visits) {}

  // After a cut, the text is cut back to max_chars, then back to a UTF-8 lead byte, and "..." is
  // appended. Example: with max_chars 10 and a two-byte character at bytes 9-10, the text keeps 9
  // bytes.
  std::string text(const Value& v) {
    print(v, 0);
    if (cut_) {
      if (out_.size() > max_chars_) {
        size_t n = max_chars_;
        while (n > 0 && (static_cast<unsigned char>(out_[n]) & 0xc0) == 0x80) n--;  // whole characters only
        out_.resize(n);
      }
      out_ += "...";
    }
    return std::move(out_);
  }

 private:
  static constexpr int MAX_DEPTH = 1000;

  // Whether printing goes on; false once the text is cut.
  bool room() {
    if (cut_) return false;
    if (out_.size() > max_chars_ || visits_left_ == 0) {
      cut_ = true;
      return false;
    }
    // Each element and each container uses one visit, so shared structure cannot blow up the work.
    visits_left_--;
    return true;
  }

  void print(const Value& v, int depth);
  void list(const Value& v, int depth);

  bool written_;
  size_t max_chars_;
  size_t visits_left_;
  bool cut_ = false;
  std::string out_;
  // Pair and vector objects on the path being printed, used to spot cycles.
  std::unordered_set<const Obj*> open_;
};

void Printer::list(const Value& v, int depth) {
  out_.push_back('(');
  std::vector<const Obj*> entered;
  const Value* p = &v;
  bool first = true;
  while (p->is_pair()) {
    if (!first) {
      // A cdr reaching a cell already open means the list loops back on itself.
      if (open_.count(p->obj())) {  // the rest of the list leads back into it
        out_ += " ...";
        break;
      }
      out_.push_back(' ');
    }
    first = false;
    if (!room()) break;
    // Each cell stays marked while its car prints, so a car leading back into any enclosing cell
    // prints "...".
    open_.insert(p->obj());
    entered.push_back(p->obj());
    print(p->car(), depth + 1);
    p = &p->cdr();
  }
  // A non-null tail that is not a pair is printed in dotted form, as in (1 . 2).
  if (!cut_ && !p->is_pair() && !p->is_null()) {
    out_ += " . ";
    print(*p, depth + 1);
  }
  // Unmarking lets shared, non-cyclic structure print in full where it appears again.
  for (const Obj* o : entered) open_.erase(o);
  if (!cut_) out_.push_back(')');
}

void Printer::print(const Value& v, int depth) {
  if (!room()) return;
  // The depth cap keeps deep nesting from overflowing the stack even when no cycle exists.
  if (depth > MAX_DEPTH) {
    out_ += "...";
    return;
  }
  switch (v.kind()) {
    case Kind::Null:
      out_ += "()";
      return;
    case Kind::False:
      out_ += "#f";
      return;
    case Kind::True:
      out_ += "#t";
      return;
    case Kind::Void:
      return;
    case Kind::Eof:
      out_ += "#!eof";
      return;
    case Kind::Absent:
      out_ += "#!absent";
      return;
    case Kind::Char:
      if (!written_) {
        out_ += utf8_encode(v.as_char());
        return;
      }
      out_ += "#\\";
      if (const char* n = char_name(v.as_char()))
        out_ += n;
      else if (v.as_char() < 32) {
        char buf[16];
        snprintf(buf, sizeof buf, "x%x", static_cast<unsigned>(v.as_char()));
        out_ += buf;
      } else
        out_ += utf8_encode(v.as_char());
      return;
    case Kind::Fixnum:
    case Kind::Flonum:
    case Kind::Bignum:
    case Kind::Ratnum:
    case Kind::Cpxnum:
      out_ += number_to_string(v);
      return;
    case Kind::String: {
      const std::u32string& s = v.str();
      if (!written_) {
        // Display with no character limit skips the check on every character.
        if (max_chars_ == SIZE_MAX) {
          out_ += utf8_encode(s);
          return;
        }
        for (char32_t c : s) {
          // The check runs before each character, so the text can pass the limit by one character;
          // text() trims it.
          if (out_.size() > max_chars_) {
            cut_ = true;
            return;
          }
          out_ += utf8_encode(c);
        }
        return;
      }
      out_.push_back('"');
      for (char32_t c : s) {
        if (out_.size() > max_chars_) {
          cut_ = true;
          return;
        }
        switch (c) {
          case '"':
            out_ += "\\\"";
            break;
          case '\\':
            out_ += "\\\\";
            break;
          case '\n':
            out_ += "\\n";
            break;
          case '\r':
            out_ += "\\r";
            break;
          case '\t':
            out_ += "\\t";
            break;
          default:
            out_ += utf8_encode(c);
        }
      }
      out_.push_back('"');
      return;
    }
    case Kind::Symbol:
      out_ += v.symbol_name();
      return;
    case Kind::Pair:
      if (open_.count(v.obj())) {
        out_ += "...";
        return;
      }  // a list inside itself
      list(v, depth);
      return;
    case Kind::Vector: {
      if (open_.count(v.obj())) {
        out_ += "...";
        return;
      }
      out_ += "#(";
      open_.insert(v.obj());
      bool first = true;
      for (auto& x : v.vec()) {
        if (!first) out_.push_back(' ');
        first = false;
        print(x, depth + 1);
        if (cut_) break;
      }
      open_.erase(v.obj());
      if (!cut_) out_.push_back(')');
      return;
    }
    case Kind::HVector: {
      out_ += "#";
      out_ += hkind_name(v.hkind());
      out_ += "(";
      // Hvector elements are not counted as visits, only by length in characters.
      for (size_t i = 0; i < v.hlength(); i++) {
        if (out_.size() > max_chars_) {
          cut_ = true;
          return;
        }
        if (i) out_.push_back(' ');
        out_ += number_to_string(v.href(i));
      }
      out_.push_back(')');
      return;
    }
    case Kind::Table:
      out_ += "#<table>";
      return;
    case Kind::Procedure:
      out_ += "#<procedure " + v.procedure_name() + ">";
      return;
    case Kind::Opaque:
      out_ += "#<" + v.opaque_type() + ">";
      return;
  }
}

}  // namespace

// Even with no character limit, the visit limit still bounds shared or cyclic structure.
std::string display(const Value& v) { return Printer(false, SIZE_MAX, DISPLAY_MAX_VISITS).text(v); }

std::string display(const Value& v, size_t max_chars) { return Printer(false, max_chars, DISPLAY_MAX_VISITS).text(v); }

std::string write(const Value& v) { return Printer(true, WRITE_MAX_CHARS, DISPLAY_MAX_VISITS).text(v); }

std::ostream& operator<<(std::ostream& os, const Value& v) { return os << write(v); }

// ---------------------------------------------------------------------------------------------
// Lists

void ListBuilder::push(Value v) {
  // Keeps a tail cell, so each push takes constant time.
  Value cell = Value::cons(std::move(v), Value());
  if (head_.is_null()) {
    head_ = cell;
  } else {
    tail_.set_cdr(cell);
  }
  tail_ = std::move(cell);
}

Value ListBuilder::finish() {
  // Releases the tail first, so the builder holds no reference and starts empty next time.
  tail_ = Value();
  Value h = std::move(head_);
  head_ = Value();
  return h;
}

Value list(std::initializer_list<Value> elems) {
  Value r;
  // Builds from the last element, so the list keeps the given order.
  for (auto it = std::rbegin(elems); it != std::rend(elems); ++it) r = Value::cons(*it, std::move(r));
  return r;
}

Value list_from(const std::vector<Value>& elems) {
  Value r;
  for (auto it = elems.rbegin(); it != elems.rend(); ++it) r = Value::cons(*it, std::move(r));
  return r;
}

bool is_list(const Value& v) {
  // Floyd's cycle check, so a circular list is not a list.
  const Value* slow = &v;
  const Value* fast = &v;
  for (;;) {
    if (fast->is_null()) return true;
    if (!fast->is_pair()) return false;
    fast = &fast->cdr();
    if (fast->is_null()) return true;
    if (!fast->is_pair()) return false;
    fast = &fast->cdr();
    slow = &slow->cdr();
    // The fast walker moves two cells per step and the slow one a single cell; meeting on the same
    // cell means a cycle.
    if (slow->obj() == fast->obj()) return false;
  }
}

std::vector<Value> list_to_vector(const Value& lst) {
  std::vector<Value> out;
  const Value* p = &lst;
  while (p->is_pair()) {
    out.push_back(p->car());
    p = &p->cdr();
  }
  if (!p->is_null()) raise("not a proper list: " + write(lst));
  return out;
}

int64_t list_length(const Value& lst) {
  // is_list runs first, so a circular list raises instead of looping forever.
  if (!is_list(lst)) raise("not a proper list");
  int64_t n = 0;
  for (const Value* p = &lst; p->is_pair(); p = &p->cdr()) n++;
  return n;
}

Value list_reverse(const Value& lst) {
  Value r;
  const Value* p = &lst;
  while (p->is_pair()) {
    r = Value::cons(p->car(), std::move(r));
    p = &p->cdr();
  }
  if (!p->is_null()) raise("not a proper list: " + write(lst));
  return r;
}

Value list_append(const Value& a, const Value& b) {
  ListBuilder lb;
  const Value* p = &a;
  while (p->is_pair()) {
    lb.push(p->car());
    p = &p->cdr();
  }
  if (!p->is_null()) raise("not a proper list: " + write(a));
  Value head = lb.finish();
  // The cells of a are copied and b is shared; an empty a gives b itself.
  if (head.is_null()) return b;
  Value last = head;
  while (last.cdr().is_pair()) {
    Value n = last.cdr();
    last = std::move(n);
  }
  // Links the last copied cell to b, which is never copied.
  last.set_cdr(b);
  return head;
}

const Value& list_ref(const Value& lst, int64_t i) {
  if (i < 0) raise("index out of range: " + std::to_string(i));
  const Value* p = &lst;
  for (int64_t k = 0; k < i; k++) {
    if (!p->is_pair()) raise("index out of range: " + std::to_string(i));
    p = &p->cdr();
  }
  if (!p->is_pair()) raise("index out of range: " + std::to_string(i));
  return p->car();
}

Value list_ref_or(const Value& lst, int64_t i, const Value& dflt) {
  const Value* p = &lst;
  for (int64_t k = 0; k < i && p->is_pair(); k++) p = &p->cdr();
  // Never raises: a negative or too large i gives dflt.
  return i >= 0 && p->is_pair() ? p->car() : dflt;
}

// ---------------------------------------------------------------------------------------------
// Tables

Value table_ref(const Value& t, const Value& key) {
  auto& o = t.table_obj();
  if (o.identity) {
    auto it = o.by_identity.find(key);
    if (it != o.by_identity.end()) return it->second;
  } else {
    auto it = o.by_equal.find(key);
    if (it != o.by_equal.end()) return it->second;
  }
  // The table's default is used only in this overload; the three-argument form prefers its own
  // dflt.
  if (o.has_default) return o.default_value;
  raise("unbound key: " + write(key));
}

Value table_ref(const Value& t, const Value& key, const Value& dflt) {
  auto& o = t.table_obj();
  if (o.identity) {
    auto it = o.by_identity.find(key);
    if (it != o.by_identity.end()) return it->second;
  } else {
    auto it = o.by_equal.find(key);
    if (it != o.by_equal.end()) return it->second;
  }
  return dflt;
}

void table_set(const Value& t, const Value& key, Value v) {
  auto& o = t.table_obj();
  if (o.identity)
    o.by_identity[key] = std::move(v);
  else
    o.by_equal[key] = std::move(v);
}

void table_delete(const Value& t, const Value& key) {
  auto& o = t.table_obj();
  // Erasing a missing key does nothing.
  if (o.identity)
    o.by_identity.erase(key);
  else
    o.by_equal.erase(key);
}

bool table_has(const Value& t, const Value& key) {
  auto& o = t.table_obj();
  return o.identity ? o.by_identity.count(key) > 0 : o.by_equal.count(key) > 0;
}

int64_t table_length(const Value& t) {
  auto& o = t.table_obj();
  return static_cast<int64_t>(o.identity ? o.by_identity.size() : o.by_equal.size());
}

Value table_to_list(const Value& t) {
  Value r;
  // Consing builds pairs in reverse of the iteration order, which itself is unspecified.
  table_for_each(t, [&](const Value& k, const Value& v) { r = Value::cons(Value::cons(k, v), std::move(r)); });
  return r;
}

void table_set_default(const Value& t, Value dflt) {
  auto& o = t.table_obj();
  o.has_default = true;
  o.default_value = std::move(dflt);
}

void table_for_each(const Value& t, const std::function<void(const Value&, const Value&)>& f) {
  auto& o = t.table_obj();
  // Iterate over a snapshot so that f may change the table.
  std::vector<std::pair<Value, Value>> items;
  if (o.identity)
    items.assign(o.by_identity.begin(), o.by_identity.end());
  else
    items.assign(o.by_equal.begin(), o.by_equal.end());
  // The snapshot holds its own references, so entries that f deletes stay alive while f still has
  // them.
  for (auto& [k, v] : items) f(k, v);
}

}  // namespace tavimo
