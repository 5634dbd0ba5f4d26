/*
 * List procedures over Value pairs: construction, slicing, update, filtering, flattening,
 * transposing, folding, ordering and numeric resampling. Most build their result front to back
 * with Builder, which keeps the last cell so that each append takes constant time.
 * list_delete_item and merge end their result with the input's own tail instead of copying it.
 * Arguments are checked through count_arg and need_list, which raise with the procedure's name.
 * Procedures that need random access or a second pass copy the list into a vector first.
 */
#include "core/list.h"

#include <cmath>
#include <string>
#include <unordered_set>

#include "core/number.h"

namespace tavimo {

namespace {

// A count or position: a non-negative exact integer or integral float that fits in 64 bits.
int64_t count_arg(const char* who, const char* what, const Value& n) {
  // The checks run in this order so that to_int is reached only by an integer in range; 9.2e18
  // lies just below 2^63. 3 and 3.0 give 3, while 2.5, -1 and 1e19 raise.
  if (!n.is_real() || !num_is_integer(n) || num_is_negative(n) || n.is_bignum() ||
      (n.is_flonum() && std::abs(n.as_flonum()) >= 9.2e18))
    raise(std::string(who) + ": " + what + " must be a non-negative integer: " + write(n));
  return n.to_int();
}

[[noreturn]] void not_a_list(const char* who, const Value& v) {
  raise(std::string(who) + ": not a proper list: " + write(v));
}

void need_list(const char* who, const Value& v) {
  if (!is_list(v)) not_a_list(who, v);
}

// Builds a list front to back and can end it with a shared tail.
class Builder {
 public:
  // The first cell becomes the head, and each later cell is linked onto the previous last cell.
  void push(Value v) {
    Value cell = Value::cons(std::move(v), Value());
    if (head_.is_null())
      head_ = cell;
    else
      last_.set_cdr(cell);
    last_ = std::move(cell);
  }
  // The tail is linked in without a copy, so the result shares it. When nothing was pushed, the
  // tail itself is returned.
  Value finish(Value tail = Value()) {
    if (head_.is_null()) return tail;
    last_.set_cdr(std::move(tail));
    last_ = Value();
    return std::move(head_);
  }

 private:
  Value head_;
  Value last_;
};

Value call2(const Value& f, const Value& a, const Value& b) {
  Value args[2] = {a, b};
  return f.call(args);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and access

Value make_list(const Value& n, const Value& x) {
  // Conses x on k times. A count of 0 gives the empty list.
  int64_t k = count_arg("make-list", "count", n);
  Value r;
  for (int64_t i = 0; i < k; i++) r = Value::cons(x, std::move(r));
  return r;
}

// The walk follows pointers to each cdr, so no Value is copied on the way. A non-pair tail that is
// met before k elements raises.
Value list_head(const Value& lst, const Value& k) {
  int64_t n = count_arg("list-head", "count", k);
  Builder b;
  const Value* p = &lst;
  for (int64_t i = 0; i < n; i++) {
    if (!p->is_pair()) raise("list-head: list has fewer than " + std::to_string(n) + " elements: " + write(lst));
    b.push(p->car());
    p = &p->cdr();
  }
  return b.finish();
}

// The range is half-open: list (a b c d) with start 1 and end 3 gives (b c). Equal start and end
// give the empty list, provided start lies within the list.
Value sublist(const Value& lst, const Value& start, const Value& end) {
  int64_t s = count_arg("sublist", "start", start);
  int64_t e = count_arg("sublist", "end", end);
  if (e < s) raise("sublist: end " + write(end) + " is before start " + write(start));
  const Value* p = &lst;
  for (int64_t i = 0; i < s; i++) {
    if (!p->is_pair()) raise("sublist: start " + write(start) + " is past the end of " + write(lst));
    p = &p->cdr();
  }
  Builder b;
  for (int64_t i = s; i < e; i++) {
    if (!p->is_pair()) raise("sublist: end " + write(end) + " is past the end of " + write(lst));
    b.push(p->car());
    p = &p->cdr();
  }
  return b.finish();
}

// ---------------------------------------------------------------------------------------------
// Update and deletion

Value list_set(const Value& lst, const Value& i, const Value& x) {
  // Negative, non-integer and past-the-end positions return false rather than raising. Otherwise
  // the cell at the position is changed in place and returned: position 1 of (a b c) with x gives
  // the cell (x c), and the caller's list sees the change.
  if (num_lt(i, Value(0))) return Value(false);
  // A position that is not an integer is never reached; one beyond 64 bits is past any list.
  if (!num_is_integer(i) || i.is_bignum() || std::abs(i.to_double()) >= 9.2e18) return Value(false);
  int64_t k = i.to_int();
  Value p = lst;
  for (;;) {
    if (p.is_null()) return Value(false);
    if (!p.is_pair()) not_a_list("list-set!", lst);
    if (k == 0) {
      p.set_car(x);
      return p;
    }
    // The cdr is copied into next first, because assigning to p directly would release the cell
    // that holds it.
    Value next = p.cdr();
    p = std::move(next);
    k--;
  }
}

// Only the first element equal to x is removed, and the rest after it is shared: removing a from
// (a b a) gives (b a).
Value list_delete_item(const Value& lst, const Value& x) {
  Builder b;
  const Value* p = &lst;
  while (p->is_pair()) {
    if (equal(x, p->car())) return b.finish(p->cdr());
    b.push(p->car());
    p = &p->cdr();
  }
  if (!p->is_null()) not_a_list("list-delete-item", lst);
  return b.finish();
}

// The first occurrence of each value keeps its place: (1 2 1 3) gives (1 2 3).
Value list_remove_duplicates(const Value& lst) {
  need_list("list-remove-duplicates", lst);
  // `equal_hash` agrees with `equal`, so a hash set gives the same result as comparing every
  // element with every kept one.
  std::unordered_set<Value, ValueEqualHash, ValueEqual> seen;
  Builder b;
  for (const Value* p = &lst; p->is_pair(); p = &p->cdr())
    if (seen.insert(p->car()).second) b.push(p->car());
  return b.finish();
}

// ---------------------------------------------------------------------------------------------
// Selection and mapping

Value list_keep(const Value& lst, const Value& pred) {
  // pred is called once per element, in order, and an element is kept when its result is truthy.
  need_list("list-keep", lst);
  Builder b;
  for (const Value* p = &lst; p->is_pair(); p = &p->cdr())
    if (pred(p->car()).truthy()) b.push(p->car());
  return b.finish();
}

// Results that are the empty list are dropped: results 1, () and 3 give (1 3).
Value maps(const Value& f, const Value& lst) {
  // All calls first, then the filtering, so f sees every element even if a later result is dropped.
  std::vector<Value> results;
  for (const Value* p = &lst; p->is_pair(); p = &p->cdr()) results.push_back(f(p->car()));
  Builder b;
  for (auto& r : results)
    if (!r.is_null()) b.push(std::move(r));
  return b.finish();
}

// True for the empty list, and for a proper list whose elements are all proper lists.
bool listlist_p(const Value& x) {
  if (!is_list(x)) return false;
  for (const Value* p = &x; p->is_pair(); p = &p->cdr())
    if (!is_list(p->car())) return false;
  return true;
}

// Returns void instead of raising when ll is not a list of lists. Otherwise f maps over each inner
// list and the nesting is kept.
Value listlist_map(const Value& f, const Value& ll) {
  if (!listlist_p(ll)) return Value::void_();
  Builder outer;
  for (const Value* row = &ll; row->is_pair(); row = &row->cdr()) {
    Builder inner;
    for (const Value* p = &row->car(); p->is_pair(); p = &p->cdr()) inner.push(f(p->car()));
    outer.push(inner.finish());
  }
  return outer.finish();
}

// f receives the atoms of ll as separate arguments: ((1 2) (3)) calls f with 1, 2 and 3.
Value listlist_apply(const Value& f, const Value& ll) {
  if (!listlist_p(ll)) return Value::void_();
  std::vector<Value> args = list_to_vector(flatten(ll));
  return f.call(args);
}

// ---------------------------------------------------------------------------------------------
// Structure

Value flatten(const Value& x) {
  // The values still to flatten, the next one on top; the heap takes the place of the call stack.
  Builder b;
  // When a head is a pair, the rest is saved on pending and the head is walked first, so order is
  // kept: (1 (2 3) 4) gives (1 2 3 4). An empty list met as an element is kept as an element. The
  // non-null end of an improper list counts as an element, so (1 . 2) gives (1 2). A non-pair x
  // gives a one-element list.
  std::vector<Value> pending{x};
  while (!pending.empty()) {
    Value v = std::move(pending.back());
    pending.pop_back();
    while (v.is_pair()) {
      const Value& first = v.car();
      if (first.is_pair()) {
        pending.push_back(v.cdr());
        Value inner = first;
        v = std::move(inner);
        continue;
      }
      b.push(first);
      Value rest = v.cdr();
      v = std::move(rest);
    }
    if (!v.is_null()) b.push(std::move(v));
  }
  return b.finish();
}

// The first row sets the column count. Each pass takes one car from every row and stops when the
// first row is used up, so extra elements of longer rows are dropped and shorter rows raise. ((1
// 2) (3 4)) gives ((1 3) (2 4)), and an empty first row gives no columns.
Value transpose(const Value& rows) {
  need_list("transpose", rows);
  if (rows.is_null()) raise("transpose: no rows");
  std::vector<Value> cur = list_to_vector(rows);
  Builder cols;
  while (cur[0].is_pair()) {
    Builder col;
    for (auto& r : cur) {
      if (!r.is_pair()) raise("transpose: a row is shorter than the first: " + write(rows));
      col.push(r.car());
      Value rest = r.cdr();
      r = std::move(rest);
    }
    cols.push(col.finish());
  }
  if (!cur[0].is_null()) raise("transpose: the first row is not a proper list: " + write(rows));
  return cols.finish();
}

// ---------------------------------------------------------------------------------------------
// Folding

Value foldr(const Value& f, const Value& init, const Value& lst) {
  // The fold runs right to left over a vector copy, calling f with the element and the
  // accumulator. With subtraction, 0 and (1 2 3) it computes 1-(2-(3-0)) = 2.
  need_list("foldr", lst);
  std::vector<Value> elems = list_to_vector(lst);
  Value acc = init;
  for (auto it = elems.rbegin(); it != elems.rend(); ++it) acc = call2(f, *it, acc);
  return acc;
}

// ---------------------------------------------------------------------------------------------
// Ordering

Value sort(const Value& lst, const Value& less) {
  need_list("sort", lst);
  std::vector<Value> v = list_to_vector(lst);
  // The two elements are lent to the argument array for the call and put back afterwards (also
  // when less raises), which spares two reference-count updates per comparison.
  Value args[2];
  struct Lend {
    Value* args;
    Value& later;
    Value& earlier;
    Lend(Value* a, Value& l, Value& e) : args(a), later(l), earlier(e) {
      args[0].swap(later);
      args[1].swap(earlier);
    }
    ~Lend() {
      args[0].swap(later);
      args[1].swap(earlier);
    }
  };
  // less receives the later element as its first argument and the earlier one as its second.
  sort_values(v, [&](Value& later, Value& earlier) {
    Lend lend(args, later, earlier);
    return less.call(args).truthy();
  });
  return list_from(v);
}

// b's head goes first only when less says it comes strictly before a's head, so on a tie the
// element of a is taken. The unfinished list's remaining tail becomes the result's tail without a
// copy.
Value merge(const Value& less, const Value& a, const Value& b) {
  Builder out;
  Value pa = a, pb = b;
  while (pa.is_pair() && pb.is_pair()) {
    if (call2(less, pb.car(), pa.car()).truthy()) {
      out.push(pb.car());
      Value next = pb.cdr();
      pb = std::move(next);
    } else {
      out.push(pa.car());
      Value next = pa.cdr();
      pa = std::move(next);
    }
  }
  // An improper end is checked only after the loop, once the walk has reached it.
  if (!pa.is_pair() && !pa.is_null()) not_a_list("merge", a);
  if (!pb.is_pair() && !pb.is_null()) not_a_list("merge", b);
  return out.finish(pa.is_null() ? pb : pa);
}

namespace {
// Sorts a vector copy with the given comparison and returns its first element, which is the
// largest under num_gt.
Value first_sorted(const char* who, const Value& lst, bool (*less)(const Value&, const Value&)) {
  need_list(who, lst);
  if (lst.is_null()) raise(std::string(who) + ": empty list");
  std::vector<Value> v = list_to_vector(lst);
  sort_values(v, less);
  return v[0];
}
}  // namespace

Value list_min(const Value& lst) { return first_sorted("list-min", lst, num_lt); }
Value list_max(const Value& lst) { return first_sorted("list-max", lst, num_gt); }

// ---------------------------------------------------------------------------------------------
// Resampling, interpolation and normalisation

namespace {

std::vector<Value> samples_of(const char* who, const Value& lst) {
  need_list(who, lst);
  if (lst.is_null()) raise(std::string(who) + ": empty sample list");
  return list_to_vector(lst);
}

// Clamps x to 0..1, maps it to a position p in 0..n-1 and blends the two neighbouring samples
// linearly. With samples (0 10 20) and x = 0.75: p = 1.5, i0 = 1, i1 = 2 and f = 0.5, giving 15. A
// single sample is returned for every x.
Value interpolate(const std::vector<Value>& s, const Value& x) {
  if (!x.is_real() || num_is_nan(x)) raise("list-interpolate: position must be a real number: " + write(x));
  Value t = num_max(Value(0.0), num_min(x, Value(1.0)));
  Value p = num_mul(t, num_sub(Value(static_cast<long long>(s.size())), Value(1)));
  // p lies in 0..n-1, so its floor and ceiling are small whole numbers.
  int64_t i0 = num_floor(p).to_int();
  int64_t i1 = num_ceiling(p).to_int();
  const Value& a = s[static_cast<size_t>(i0)];
  const Value& b = s[static_cast<size_t>(i1)];
  Value f = num_sub(p, Value::fixnum(i0));
  return num_add(a, num_mul(f, num_sub(b, a)));
}

}  // namespace

Value list_interpolate(const Value& lst, const Value& x) { return interpolate(samples_of("list-interpolate", lst), x); }

// A count of 0 gives the empty list without looking at lst. The step is 1/(n-1), so x runs from 0
// to 1, and interpolate's clamp absorbs float rounding past 1. A count of 3 over (0 10) gives (0 5
// 10).
Value list_resample(const Value& lst, const Value& n) {
  // A count that is negative or not a whole number would never be reached.
  if (!n.is_real() || !num_is_integer(n) || num_lt(n, Value(0)) || n.is_bignum() || std::abs(n.to_double()) >= 9.2e18)
    raise("list-resample: count must be a non-negative integer: " + write(n));
  int64_t count = n.to_int();
  if (count == 0) return Value();
  std::vector<Value> s = samples_of("list-resample", lst);
  Builder out;
  Value x(0.0);
  for (int64_t i = 0; i < count; i++) {
    out.push(interpolate(s, x));
    x = num_add(x, num_div(Value(1.0), num_sub(n, Value(1.0))));
  }
  return out.finish();
}

// Maps the smallest element to 0 and the largest to 1 linearly: (2.0 4.0 6.0) gives (0.0 0.5 1.0).
// When all elements are equal, every result is 0.5, and an empty list is returned unchanged.
Value list_normalize(const Value& lst) {
  if (lst.is_null()) return lst;
  std::vector<Value> v = list_to_vector(lst);
  Value lo = v[0], hi = v[0];
  for (size_t i = 1; i < v.size(); i++) {
    lo = num_min(lo, v[i]);
    hi = num_max(hi, v[i]);
  }
  Value d = num_sub(hi, lo);
  if (num_is_zero(d)) return make_list(Value(static_cast<long long>(v.size())), Value(0.5));
  Builder out;
  for (auto& e : v) out.push(num_div(num_sub(e, lo), d));
  return out.finish();
}

}  // namespace tavimo
