// Plain procedures over lists: building and cutting, replacing and deleting elements, removing
// duplicates, filtering, mapping, right folds, flattening and transposing nested lists, stable
// sorting and merging, and numeric resampling of sample lists.
//
// A fresh result is made of new pairs but never copies the elements themselves. Only `list_set`
// changes its argument. None of these recurse along a list, so lists of any length work.
//
// Counts and positions are the system's numbers: an integral float such as 2.0 acts as 2. A
// broken precondition (a negative or fractional count, a position past the end, an empty list
// where an element is needed, an improper list) raises an Error instead of reading out of bounds.
// Errors raised by a procedure argument (pred, f, less) pass through unchanged.
#pragma once

#include <utility>
#include <vector>

#include "core/value.h"

namespace tavimo {

// ---- construction and access ----

// A list of n elements, each the value x itself (not copies).
Value make_list(const Value& n, const Value& x);
// A fresh list of the first k elements.
Value list_head(const Value& lst, const Value& k);
// A fresh list of the elements at positions start to end - 1, counted from 0.
Value sublist(const Value& lst, const Value& start, const Value& end);

// ---- update and deletion ----

// Replaces the element at position i by x in place and returns the part of the list that starts
// there; returns false and changes nothing when i is negative, not an integer, or not less than
// the length.
Value list_set(const Value& lst, const Value& i, const Value& x);
// The list without its first element `equal` to x. The elements before the match are copied; the
// part after it is the argument's own tail. With no match the result is a fresh copy.
Value list_delete_item(const Value& lst, const Value& x);
// The first occurrence of each distinct (`equal`) element, in input order.
Value list_remove_duplicates(const Value& lst);

// ---- selection and mapping ----

// The elements e, in order, for which pred(e) is true; pred is called once on each element.
Value list_keep(const Value& lst, const Value& pred);
// f applied to each element, in order, dropping the results that are the empty list. A non-list
// argument gives the empty list without calling f.
Value maps(const Value& f, const Value& lst);
// True when x is a proper list whose every element is a proper list (the empty list is one).
bool listlist_p(const Value& x);
// For each inner list, the list of f applied to its elements; no value (Value::void_()) without
// calling f when ll is not a list of lists.
Value listlist_map(const Value& f, const Value& ll);
// f called once with all leaves of ll (`flatten`) as its arguments; no value without calling f
// when ll is not a list of lists.
Value listlist_apply(const Value& f, const Value& ll);

// ---- structure ----

// The leaves of a nested list, left to right. An element that is the empty list stays a leaf,
// and a chain ending in a non-list value gives that value as its last leaf.
Value flatten(const Value& x);
// The list of columns of a non-empty list of rows. The first row decides the number of columns;
// a shorter later row raises.
Value transpose(const Value& rows);

// ---- folding ----

// f(e1, f(e2, ... f(en, init))): f is called from the last element to the first.
Value foldr(const Value& f, const Value& init, const Value& lst);

// ---- ordering ----

// A fresh list of the elements in ascending order of less, a procedure of two arguments that is
// true when its first belongs before its second. Stable for a strict less: less is always
// called with the later input element first. The argument is not changed.
Value sort(const Value& lst, const Value& less);
// The merge of two lists sorted by less; on a tie the element of a comes first. The list left
// over when the other runs out is shared, not copied.
Value merge(const Value& less, const Value& a, const Value& b);
// The first element of the list sorted by numeric < (list_min) or > (list_max): among equal
// numbers the earliest is returned as it is, so list_min of (1.0 1) is 1.0.
Value list_min(const Value& lst);
Value list_max(const Value& lst);

// Orders v in place exactly as `sort` orders a list, calling less(later, earlier) in the same
// sequence; for C++ callers that hold the elements in a vector and a C++ comparison. When less
// throws, the exception passes through and v is left with some elements dropped.
template <class Less>
void sort_values(std::vector<Value>& v, Less&& less);

// ---- resampling, interpolation and normalisation ----
// A sample list is a non-empty list of numbers; with n samples, sample k stands at k / (n - 1)
// of the unit interval. Results follow the generic arithmetic, so exact samples can give exact
// results.

// The curve read at position x (clamped to 0..1) by linear interpolation of the neighbouring
// samples.
Value list_interpolate(const Value& lst, const Value& x);
// n readings at equally spaced positions from 0 to 1; n must be an integer of at least 2. The
// positions are built by repeated floating-point addition of the step, so the last one can fall
// just short of 1.
Value list_resample(const Value& lst, const Value& n);
// The values mapped linearly onto 0..1; every value becomes 0.5 when all are equal.
Value list_normalize(const Value& lst);

// ---- implementation of sort_values ----

namespace sort_detail {
// Top-down merge sort: halves of floor(n / 2) and the rest, two elements swapped when the second
// is less, ties taken from the left half. The depth is log2(n), so the recursion is safe.
template <class Less>
void sort_range(Value* v, Value* tmp, size_t n, Less& less) {
  if (n < 2) return;
  if (n == 2) {
    if (less(v[1], v[0])) v[0].swap(v[1]);
    return;
  }
  size_t j = n / 2;
  sort_range(v, tmp, j, less);
  sort_range(v + j, tmp, n - j, less);
  size_t a = 0, b = j, o = 0;
  while (a < j && b < n) {
    if (less(v[b], v[a]))
      tmp[o++] = std::move(v[b++]);
    else
      tmp[o++] = std::move(v[a++]);
  }
  // What is left of the right half is already in place.
  while (a < j) tmp[o++] = std::move(v[a++]);
  for (size_t k = 0; k < o; k++) v[k] = std::move(tmp[k]);
}
}  // namespace sort_detail

template <class Less>
void sort_values(std::vector<Value>& v, Less&& less) {
  std::vector<Value> tmp(v.size());
  sort_detail::sort_range(v.data(), tmp.data(), v.size(), less);
}

}  // namespace tavimo
