#include "comms/serialize.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <memory>
#include <numeric>
#include <optional>

#include "core/exact.h"
#include "core/number.h"

namespace tavimo {

namespace {

// Tag bytes of the layout.
constexpr uint8_t TAG_STRING = 0x10;
constexpr uint8_t TAG_VECTOR = 0x20;
constexpr uint8_t TAG_INT4 = 0x5b;
constexpr uint8_t TAG_INT1 = 0x5e;
constexpr uint8_t TAG_INTN = 0x5f;
constexpr uint8_t TAG_CHAR = 0x60;
constexpr uint8_t TAG_FLONUM = 0x61;
constexpr uint8_t TAG_RATNUM = 0x62;
constexpr uint8_t TAG_CPXNUM = 0x63;
constexpr uint8_t TAG_PAIR = 0x64;
constexpr uint8_t TAG_HVECTOR = 0x6e;
constexpr uint8_t TAG_FALSE = 0x70;
constexpr uint8_t TAG_TRUE = 0x71;
constexpr uint8_t TAG_NULL = 0x72;
constexpr uint8_t TAG_EOF = 0x73;
constexpr uint8_t TAG_VOID = 0x74;
constexpr uint8_t TAG_ABSENT = 0x75;

// Integers in this range are immediate for the peer and shared by value.
constexpr int64_t WIRE_FIXNUM_MIN = -536870912;
constexpr int64_t WIRE_FIXNUM_MAX = 536870911;
// Largest varint the reader accepts.
constexpr uint32_t VARINT_MAX = 536870911;
constexpr char32_t CHAR_MAX_CODE = 0x10ffff;

[[noreturn]] void bad_argument(const char* proc, int index, const Value& v) {
  raise(std::string("bad argument type passed to procedure ") + proc + ": argument " + std::to_string(index) + ": " +
        write(v));
}

// ---------------------------------------------------------------------------------------------
// Writer

// Open-addressing table from a key (an object's address or a tagged integer value) to its sharing
// index. One table per thread serves every call: a call starts a new generation instead of
// clearing or allocating, and slots of older generations count as empty. The table grows only
// when a call needs more room than any before it, and a table grown past KEEP_SLOTS is given back
// at the end of the call that grew it.
class IndexTable {
 public:
  static constexpr uint32_t NONE = UINT32_MAX;

  // Starts the table for one call.
  void begin() {
    count_ = 0;
    if (++generation_ == 0) {  // after 2^32 calls: no stale slot may look current
      for (auto& sl : slots_) sl.generation = 0;
      generation_ = 1;
    }
  }
  // Ends a call: a table larger than wanted between calls is released.
  void end() {
    if (slots_.size() > KEEP_SLOTS) {
      slots_ = std::vector<Slot>();
      shift_ = 64;
    }
  }
  uint32_t find(uint64_t key) const {
    if (slots_.empty()) return NONE;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash(key);; i = (i + 1) & mask) {
      const Slot& sl = slots_[i];
      if (sl.generation != generation_) return NONE;
      if (sl.key == key) return sl.index;
    }
  }
  void insert(uint64_t key, uint32_t index) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(key, index);
    count_++;
  }

 private:
  struct Slot {
    uint64_t key;
    uint32_t index;
    uint32_t generation;  // the call that filled the slot
  };
  // Slots kept between calls: room for 16384 shared objects, a 512 KiB table.
  static constexpr size_t KEEP_SLOTS = size_t{1} << 15;

  size_t hash(uint64_t k) const { return static_cast<size_t>((k * 0x9e3779b97f4a7c15ull) >> shift_); }
  void place(uint64_t key, uint32_t index) {
    const size_t mask = slots_.size() - 1;
    size_t i = hash(key);
    while (slots_[i].generation == generation_) i = (i + 1) & mask;
    slots_[i] = {key, index, generation_};
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    size_t size = old.empty() ? 1024 : old.size() * 2;
    slots_.assign(size, Slot{0, 0, 0});
    shift_ = 64 - std::countr_zero(size);
    for (auto& sl : old)
      if (sl.generation == generation_) place(sl.key, sl.index);
  }

  std::vector<Slot> slots_;
  int shift_ = 64;
  size_t count_ = 0;
  uint32_t generation_ = 0;
};

// A per-thread T for the length of one call; a nested call on the same thread (a transform that
// serialises or reads) gets a T of its own. T offers begin() and end(), run around each call.
template <class T>
class Lease {
 public:
  Lease() {
    thread_local T kept;
    thread_local bool busy = false;
    if (busy) {
      own_ = std::make_unique<T>();
      t_ = own_.get();
    } else {
      busy = true;
      busy_ = &busy;
      t_ = &kept;
    }
    t_->begin();
  }
  ~Lease() {
    t_->end();
    if (busy_) *busy_ = false;
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  T& operator*() const { return *t_; }
  T* operator->() const { return t_; }

 private:
  T* t_;
  bool* busy_ = nullptr;
  std::unique_ptr<T> own_;
};

class Writer {
 public:
  explicit Writer(const Value* transform) : transform_(transform) { out_.reserve(256); }

  void value(const Value& v, int depth);
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  void byte(uint8_t b) { out_.push_back(b); }
  void varint(uint64_t x) {
    while (x >= 0x80) {
      byte(static_cast<uint8_t>(x | 0x80));
      x >>= 7;
    }
    byte(static_cast<uint8_t>(x));
  }
  void backref(uint32_t i) {
    byte(static_cast<uint8_t>(0x80 | (i & 0x7f)));
    varint(i >> 7);
  }
  uint32_t next_index() { return count_++; }
  // Keys of the sharing table: an object's address, or a wire fixnum's value tagged by bit 62,
  // which no user-space address has.
  static uint64_t object_key(const Value& v) { return reinterpret_cast<uintptr_t>(v.obj()); }
  static uint64_t fixnum_key(int64_t i) { return static_cast<uint64_t>(i - WIRE_FIXNUM_MIN) | uint64_t{1} << 62; }
  void share(const Value& v) { table_->insert(object_key(v), next_index()); }
  // Values made during the call (fraction parts, transform results) stay alive until its end:
  // a freed address that is reused would look like a shared object.
  const Value& keep(Value v) {
    if (!keep_) keep_.emplace();
    keep_->push_back(std::move(v));
    return keep_->back();
  }
  void chars(const std::u32string& s) {
    for (char32_t c : s) varint(c);
  }
  void sized_tag(uint8_t base, size_t n) {  // short form for 0..14, else base|15 and a varint
    if (n < 15) {
      byte(static_cast<uint8_t>(base | n));
    } else {
      byte(static_cast<uint8_t>(base | 15));
      varint(n);
    }
  }
  void int_tag(size_t n) {
    if (n <= 4) {
      byte(static_cast<uint8_t>(0x50 | (15 - n)));
    } else {
      byte(TAG_INTN);
      varint(n);
    }
  }
  void fixnum(int64_t i);
  void bignum(const mpz_class& z);

  const Value* transform_;
  std::vector<uint8_t> out_;
  uint32_t count_ = 0;
  Lease<IndexTable> table_;
  std::optional<std::deque<Value>> keep_;
};

// The fewest two's complement bytes that hold z with its sign bit.
size_t integer_bytes(const mpz_class& z) {
  mpz_class mag = z < 0 ? mpz_class(-z - 1) : z;
  size_t bits = mag == 0 ? 0 : mpz_sizeinbase(mag.get_mpz_t(), 2);
  return (bits + 8) / 8;
}

// An exact integer outside -128..127 that fits in 64 bits: the fewest two's complement bytes
// that hold it with its sign bit.
void Writer::fixnum(int64_t i) {
  uint64_t mag = i < 0 ? ~static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
  int bits = mag == 0 ? 0 : 64 - __builtin_clzll(mag);
  size_t n = static_cast<size_t>((bits + 8) / 8);
  int_tag(n);
  auto u = static_cast<uint64_t>(i);
  for (size_t k = 0; k < n; k++) byte(static_cast<uint8_t>(u >> (8 * k)));
}

void Writer::bignum(const mpz_class& z) {
  size_t n = integer_bytes(z);
  int_tag(n);
  mpz_class low;  // z modulo 2^(8n): its two's complement in n bytes
  mpz_fdiv_r_2exp(low.get_mpz_t(), z.get_mpz_t(), 8 * n);
  size_t start = out_.size();
  out_.resize(start + n, 0);
  size_t written = 0;
  mpz_export(out_.data() + start, &written, -1, 1, 0, 0, low.get_mpz_t());
}

void Writer::value(const Value& v0, int depth) {
  // Loops along the rest of a list so that long lists do not grow the stack. Without a transform
  // every value visited belongs to v0, which the caller keeps alive, so no reference is taken.
  const Value* cur = &v0;
  for (;;) {
    if (transform_) cur = &keep((*transform_)(*cur));
    const Value& v = *cur;
    if (depth > SERIALIZE_MAX_DEPTH) throw SerializeError(v);
    switch (v.kind()) {
      case Kind::Null:
        byte(TAG_NULL);
        return;
      case Kind::False:
        byte(TAG_FALSE);
        return;
      case Kind::True:
        byte(TAG_TRUE);
        return;
      case Kind::Eof:
        byte(TAG_EOF);
        return;
      case Kind::Void:
        byte(TAG_VOID);
        return;
      case Kind::Absent:
        byte(TAG_ABSENT);
        return;
      case Kind::Char:
        byte(TAG_CHAR);
        varint(v.as_char());
        return;
      case Kind::Fixnum: {
        int64_t i = v.as_fixnum();
        if (i >= 0 && i <= 10) {
          byte(static_cast<uint8_t>(0x50 + i));
        } else if (i >= -128 && i <= 127) {
          byte(TAG_INT1);
          byte(static_cast<uint8_t>(i));
        } else if (i >= WIRE_FIXNUM_MIN && i <= WIRE_FIXNUM_MAX) {
          uint32_t at = table_->find(fixnum_key(i));
          if (at != IndexTable::NONE) {
            backref(at);
          } else {
            fixnum(i);
            table_->insert(fixnum_key(i), next_index());
          }
        } else {
          fixnum(i);
          next_index();
        }
        return;
      }
      case Kind::Flonum: {
        uint64_t bits;
        double d = v.as_flonum();
        std::memcpy(&bits, &d, 8);
        byte(TAG_FLONUM);
        for (int k = 0; k < 8; k++) byte(static_cast<uint8_t>(bits >> (8 * k)));
        next_index();
        return;
      }
      default:
        break;
    }

    uint32_t at = table_->find(object_key(v));
    if (at != IndexTable::NONE) {
      backref(at);
      return;
    }
    switch (v.kind()) {
      case Kind::Bignum:
        bignum(as_mpz(v));
        share(v);
        return;
      case Kind::Ratnum:
        byte(TAG_RATNUM);
        value(keep(num_numerator(v)), depth + 1);
        value(keep(num_denominator(v)), depth + 1);
        share(v);
        return;
      case Kind::Cpxnum:
        byte(TAG_CPXNUM);
        value(v.complex_re(), depth + 1);
        value(v.complex_im(), depth + 1);
        share(v);
        return;
      case Kind::String:
        sized_tag(TAG_STRING, v.str().size());
        chars(v.str());
        share(v);
        return;
      case Kind::Symbol: {
        std::u32string name = utf8_decode(v.symbol_name());
        sized_tag(0x00, name.size());
        chars(name);
        byte(0);  // no global registry here: the global flag is always 0
        share(v);
        return;
      }
      case Kind::HVector: {
        auto& b = v.bytes();
        byte(TAG_HVECTOR);
        varint(static_cast<uint64_t>(v.hlength()) * 16 + static_cast<uint64_t>(v.hkind()));
        out_.insert(out_.end(), b.begin(), b.end());  // storage is already little-endian
        share(v);
        return;
      }
      case Kind::Vector: {
        share(v);
        auto& elems = v.vec();
        sized_tag(TAG_VECTOR, elems.size());
        for (size_t i = 0; i < elems.size(); i++) value(elems[i], depth + 1);
        return;
      }
      case Kind::Pair:
        share(v);
        byte(TAG_PAIR);
        value(v.car(), depth + 1);
        cur = &v.cdr();
        continue;
      default:
        throw SerializeError(v);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Reader

[[noreturn]] void malformed() { raise("deserialization error"); }
[[noreturn]] void beyond_limits() { throw DecodeLimitError(); }

// What the reader knows of each indexed object: where the object is, the number of values it
// stands for as a tree, and whether it is a list or vector still being read (a reference to it
// would close a cycle).
//
// Without a transform, a list, vector, string or symbol is found through the one place in the
// result that holds it (a pair's component, a vector's element), which stays put while the result
// is built; the entry then takes no reference. Such an entry is settled when the object is stored
// there; until then a reference to it is malformed (only a fraction's or complex number's part
// can be left unstored, and such a part is malformed anyway). Every other entry holds the value.
struct Entry {
  Value held;
  const Value* slot;
  uint64_t size;
  bool open;
  bool placed;  // found through slot, once settled
};

// A pair of a chain being read: its index and the tree size of its first component.
struct Link {
  size_t at;
  uint64_t first_size;
};

// The reader's working storage, one per thread and kept between calls, so that reading a reply
// allocates nothing but the value itself. Storage grown past KEEP_ENTRIES is given back at the end
// of the call.
struct ReaderScratch {
  static constexpr size_t KEEP_ENTRIES = size_t{1} << 15;
  std::vector<Entry> entries;
  std::vector<Link> links;  // the open chains' pairs, innermost last

  void begin() {}
  void end() {
    entries.clear();
    links.clear();
    if (entries.capacity() > KEEP_ENTRIES) entries = std::vector<Entry>();
    if (links.capacity() > KEEP_ENTRIES) links = std::vector<Link>();
  }
};

class Reader {
 public:
  Reader(const std::vector<uint8_t>& in, const Value* transform, const DecodeBudget& budget)
      : p_(in.data()), n_(in.size()), transform_(transform), budget_(budget) {}

  Value whole() {
    try {
      Value v = value(0);
      if (pos_ != n_) malformed();
      return v;
    } catch (...) {
      unlink();
      throw;
    }
  }

 private:
  uint8_t byte() {
    if (pos_ >= n_) malformed();
    return p_[pos_++];
  }
  size_t remaining() const { return n_ - pos_; }
  void need(uint64_t count) {  // every announced element takes at least one byte
    if (count > remaining()) malformed();
  }
  // Counts n more values of the result, or n more bytes of storage, against the budget.
  void count(uint64_t n) {
    if (n > budget_.objects - objects_) beyond_limits();
    objects_ += n;
  }
  void spend(uint64_t n) {
    if (n > budget_.bytes - bytes_) beyond_limits();
    bytes_ += n;
  }
  void spend_integer_bits(uint64_t n) {
    if (n > budget_.integer_bits - integer_bits_) beyond_limits();
    integer_bits_ += n;
  }
  uint32_t varint(uint32_t value = 0, int shift = 0, uint32_t limit = VARINT_MAX) {
    for (;;) {
      uint8_t b = byte();
      uint32_t g = b & 0x7f;
      if (g > limit) malformed();
      value += g << shift;
      if (b < 0x80) return value;
      shift += 7;
      limit /= 128;
      if (limit == 0) malformed();
    }
  }
  static constexpr size_t NONE = SIZE_MAX;
  // Indexes an object; for a placed one, pending_ names its entry until it is settled.
  size_t index(const Value& v, uint64_t size = 1, bool open = false) {
    auto& e = scratch_->entries;
    Kind k = v.kind();
    if (!transform_ &&
        (k == Kind::Pair || k == Kind::Vector || k == Kind::String || k == Kind::Symbol || k == Kind::HVector)) {
      e.push_back({Value(), nullptr, size, open, true});
      pending_ = e.size() - 1;
    } else {
      e.push_back({v, nullptr, size, open, false});
      pending_ = NONE;
    }
    return e.size() - 1;
  }
  // The value just read is now held at slot: settles its entry.
  void settle(const Value& slot) {
    if (pending_ != NONE) scratch_->entries[pending_].slot = &slot;
    pending_ = NONE;
  }
  void close(size_t i, uint64_t size) {
    auto& e = scratch_->entries[i];
    e.size = size;
    e.open = false;
  }
  Value done(Value v) {
    if (transform_) return (*transform_)(v);
    return v;  // moved, where a conditional expression would copy
  }
  // Indexes a finished object and hands it on.
  Value indexed(Value v) {
    index(v);
    return done(std::move(v));
  }
  // Hands on a container read whose entry is at: the caller settles it.
  Value finished(Value v, size_t at) {
    pending_ = scratch_->entries[at].placed ? at : NONE;
    return done(std::move(v));
  }
  std::u32string text(uint8_t tag) {
    size_t len = tag & 0x0f;
    if (len == 0x0f) len = varint();
    need(len);
    spend(uint64_t{len} * sizeof(char32_t));
    // The usual text: every code one byte, taken in one widening copy.
    const uint8_t* b = p_ + pos_;
    size_t ascii = 0;
    while (ascii < len && b[ascii] < 0x80) ascii++;
    if (ascii == len) {
      pos_ += len;
      return std::u32string(b, b + len);
    }
    std::u32string s(len, U'\0');
    for (size_t i = 0; i < len; i++) {
      uint32_t c = varint();
      if (c > CHAR_MAX_CODE) malformed();
      s[i] = c;
    }
    return s;
  }
  Value integer(size_t n);
  static Value fraction(const Value& num, const Value& den);
  Value pair(int depth);
  Value value(int depth);
  // Breaks the links of every container read so far, so that a failed read leaves nothing behind
  // that refers to itself.
  void unlink();

  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  const Value* transform_;
  DecodeBudget budget_;
  uint64_t objects_ = 0;
  uint64_t bytes_ = 0;
  uint64_t integer_bits_ = 0;
  // The tree size of the value that value() returned last.
  uint64_t last_size_ = 0;
  // The entry of the placed object that value() returned last, not yet settled; else NONE.
  size_t pending_ = NONE;
  Lease<ReaderScratch> scratch_;
};

void Reader::unlink() {
  // Only a transform can close a cycle; without one, placed entries may point into a result
  // that is already gone.
  if (!transform_) return;
  for (auto& e : scratch_->entries) {
    const Value& v = e.held;
    if (v.is_pair()) {
      v.set_car(Value());
      v.set_cdr(Value());
    } else if (v.is_vector()) {
      v.vec().clear();
    }
  }
  scratch_->entries.clear();
}

// n bytes of two's complement, least significant first.
Value Reader::integer(size_t n) {
  need(n);
  const uint8_t* b = p_ + pos_;
  pos_ += n;
  if (n <= 8) {
    uint64_t u = 0;
    for (size_t k = 0; k < n; k++) u |= static_cast<uint64_t>(b[k]) << (8 * k);
    if (n > 0 && n < 8 && (u >> (8 * n - 1)) & 1) u |= ~uint64_t{0} << (8 * n);
    return Value::fixnum(static_cast<int64_t>(u));
  }
  spend_integer_bits(uint64_t{n} * 8);
  spend(n);
  mpz_class z;
  mpz_import(z.get_mpz_t(), n, -1, 1, 0, 0, b);
  if (b[n - 1] & 0x80) {
    mpz_class m;
    mpz_ui_pow_ui(m.get_mpz_t(), 2, 8 * n);
    z -= m;
  }
  return exact_integer(z);
}

// A fraction as the writer sends it: an exact numerator, and an exact denominator above 1 that
// shares no divisor but 1 with it. Such a fraction is in lowest terms as it comes, so it is made
// without a second divisor search.
Value Reader::fraction(const Value& num, const Value& den) {
  if (!num.is_integer_exact() || !den.is_integer_exact()) malformed();
  if (num.is_fixnum() && den.is_fixnum()) {  // the usual fraction, checked without GMP
    const int64_t n = num.as_fixnum(), d = den.as_fixnum();
    const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    if (d <= 1 || std::gcd(magnitude, static_cast<uint64_t>(d)) != 1) malformed();
    return exact_ratio_lowest(n, d);
  }
  mpz_class n = as_mpz(num), d = as_mpz(den), g;
  if (d <= 1) malformed();
  mpz_gcd(g.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
  if (g != 1) malformed();
  return exact_ratio_lowest(std::move(n), std::move(d));
}

// A chain of pairs is read along its rest components without recursion. Every pair of the chain
// stays open until the chain's last rest has been read: until then a reference to any of them
// would make the list contain itself.
Value Reader::pair(int depth) {
  auto& links = scratch_->links;
  const size_t base = links.size();
  // With a transform every pair is completed, and handed to it, only after its rest: the pairs
  // are filled in from the end of the chain, so each keeps its transformed first component here.
  std::vector<std::pair<Value, Value>> chain;
  Value head;
  const Value* last = nullptr;  // where the chain's last pair is held
  for (;;) {
    count(1);
    if (transform_) {
      Value cell = Value::cons(false, false);
      size_t at = index(cell, 1, true);
      Value first = value(depth + 1);
      links.push_back({at, last_size_});
      chain.emplace_back(std::move(cell), std::move(first));
    } else {
      // The pair takes its index before its first component is read, but nothing can refer to it
      // until the chain is closed: it is made once that component is there.
      auto& entries = scratch_->entries;
      entries.push_back({Value(), nullptr, 1, true, true});
      size_t at = entries.size() - 1;
      Value first = value(depth + 1);
      links.push_back({at, last_size_});
      Value cell = Value::cons(std::move(first), Value());
      if (pending_ != NONE) settle(cell.car());
      if (!last) {
        head = std::move(cell);
        last = &head;
      } else {
        last->set_cdr(std::move(cell));
        last = &last->cdr();
        scratch_->entries[at].slot = last;
      }
    }
    if (pos_ < n_ && p_[pos_] == TAG_PAIR) {
      pos_++;
      continue;
    }
    break;
  }
  Value rest = value(depth);
  uint64_t size = last_size_;
  for (size_t i = links.size(); i-- > base;) {
    size = std::min<uint64_t>(size + links[i].first_size + 1, UINT64_MAX / 2);
    close(links[i].at, size);
  }
  size_t head_at = links[base].at;
  links.resize(base);
  last_size_ = size;
  if (!transform_) {
    if (!rest.is_null()) {  // a new pair's rest is already the empty list
      last->set_cdr(std::move(rest));
      if (pending_ != NONE) settle(last->cdr());
    }
    return finished(std::move(head), head_at);
  }
  for (size_t i = chain.size(); i-- > 0;) {
    chain[i].first.set_car(std::move(chain[i].second));
    chain[i].first.set_cdr(std::move(rest));
    rest = done(chain[i].first);
  }
  return rest;
}

Value Reader::value(int depth) {
  if (depth > SERIALIZE_MAX_DEPTH) beyond_limits();
  last_size_ = 1;
  pending_ = NONE;
  uint8_t t = byte();
  if (t >= 0x80) {
    uint32_t i = varint(t & 0x7f, 7, VARINT_MAX / 128);
    const auto& entries = scratch_->entries;
    if (i >= entries.size()) malformed();
    const Entry& e = entries[i];
    if (e.open || (e.placed && !e.slot)) malformed();
    // A shared object counts as often as it is referred to, so that a small frame cannot stand
    // for an exponentially large tree.
    count(e.size);
    last_size_ = e.size;
    return done(e.placed ? *e.slot : e.held);
  }
  count(1);
  if (t <= 0x0f) {  // interned symbol
    std::u32string name = text(t);
    byte();  // the global flag: this system keeps no registry of globals
    return indexed(Value::symbol(utf8_encode(name)));
  }
  if (t <= 0x1f) return indexed(Value::string(text(t)));
  if (t <= 0x2f) {
    size_t n = t & 0x0f;
    if (n == 0x0f) n = varint();
    need(n);
    if (n > budget_.objects - objects_) beyond_limits();  // every element counts at least once
    Value v = Value::vector(std::vector<Value>(n));
    size_t at = index(v, 1, true);
    uint64_t size = 1;
    auto& elems = v.vec();
    for (size_t i = 0; i < n; i++) {
      Value x = value(depth + 1);
      size = std::min<uint64_t>(size + last_size_, UINT64_MAX / 2);
      elems[i] = std::move(x);
      settle(elems[i]);
    }
    close(at, size);
    last_size_ = size;
    return finished(std::move(v), at);
  }
  if (t >= 0x50 && t <= 0x5a) return done(Value(t - 0x50));
  switch (t) {
    case TAG_INT4:
    case TAG_INT4 + 1:
    case TAG_INT4 + 2:
      return indexed(integer(15 - (t & 0x0f)));
    case TAG_INT1:
      return done(integer(1));
    case TAG_INTN:
      return indexed(integer(varint()));
    case TAG_CHAR: {
      uint32_t c = varint();
      if (c > CHAR_MAX_CODE) malformed();
      return done(Value::character(c));
    }
    case TAG_FLONUM: {
      need(8);
      uint64_t bits = 0;
      for (int k = 0; k < 8; k++) bits |= static_cast<uint64_t>(p_[pos_ + k]) << (8 * k);
      pos_ += 8;
      double d;
      std::memcpy(&d, &bits, 8);
      return indexed(Value(d));
    }
    case TAG_RATNUM: {
      Value num = value(depth + 1);
      Value den = value(depth + 1);
      last_size_ = 1;
      return indexed(fraction(num, den));
    }
    case TAG_CPXNUM: {
      Value re = value(depth + 1);
      Value im = value(depth + 1);
      if (!re.is_real() || !im.is_real()) malformed();
      last_size_ = 1;
      return indexed(Value::complex(re, im));
    }
    case TAG_PAIR:
      objects_--;  // each pair of the chain counts itself
      return pair(depth);
    case TAG_HVECTOR: {
      uint32_t head = varint();
      uint32_t kind = head & 15, len = head >> 4;
      if (kind > 9) malformed();
      auto k = static_cast<HKind>(kind);
      size_t size = static_cast<size_t>(len) * hkind_size(k);
      need(size);
      spend(size);
      Value v = Value::hvector(k, len);
      if (size) std::memcpy(v.bytes().data(), p_ + pos_, size);  // wire and storage are little-endian
      pos_ += size;
      return indexed(std::move(v));
    }
    case TAG_FALSE:
      return done(Value(false));
    case TAG_TRUE:
      return done(Value(true));
    case TAG_NULL:
      return done(Value());
    case TAG_EOF:
      return done(Value::eof());
    case TAG_VOID:
      return done(Value::void_());
    case TAG_ABSENT:
      return done(Value::absent());
    default:
      // Records, procedures, closures, continuations, frames, multiple values, promises, keywords,
      // uninterned symbols, the runtime's internal objects and markers have no counterpart here.
      malformed();
  }
}

Value check_transform(const char* proc, const Value& transform) {
  if (!transform.is_procedure()) bad_argument(proc, 2, transform);
  return transform;
}

}  // namespace

uint64_t serialized_integer_bits(const Value& v) {
  switch (v.kind()) {
    case Kind::Bignum:  // never within 64 bits: written in 9 bytes or more
      return uint64_t{integer_bytes(as_mpz(v))} * 8;
    case Kind::Ratnum:
      return serialized_integer_bits(num_numerator(v)) + serialized_integer_bits(num_denominator(v));
    case Kind::Cpxnum:
      return serialized_integer_bits(v.complex_re()) + serialized_integer_bits(v.complex_im());
    default:
      return 0;
  }
}

SerializeError::SerializeError(Value v) : Error("can't serialize " + write(v)), culprit(std::move(v)) {}

Value object_to_u8vector(const Value& v) {
  Writer w(nullptr);
  w.value(v, 0);
  return Value::u8vector(w.take());
}

Value object_to_u8vector(const Value& v, const Value& transform) {
  Value t = check_transform("object->u8vector", transform);
  Writer w(&t);
  w.value(v, 0);
  return Value::u8vector(w.take());
}

Value u8vector_to_object(const Value& bytes) {
  if (!bytes.is_u8vector()) bad_argument("u8vector->object", 1, bytes);
  return Reader(bytes.bytes(), nullptr, DecodeBudget{}).whole();
}

Value u8vector_to_object(const Value& bytes, const DecodeBudget& budget) {
  if (!bytes.is_u8vector()) bad_argument("u8vector->object", 1, bytes);
  return Reader(bytes.bytes(), nullptr, budget).whole();
}

Value u8vector_to_object(const Value& bytes, const Value& transform) {
  if (!bytes.is_u8vector()) bad_argument("u8vector->object", 1, bytes);
  Value t = check_transform("u8vector->object", transform);
  return Reader(bytes.bytes(), &t, DecodeBudget{}).whole();
}

}  // namespace tavimo
