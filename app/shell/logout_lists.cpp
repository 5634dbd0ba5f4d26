#include "app/shell/logout_lists.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/shell/messages.h"
#include "comms/rpc_frame.h"
#include "core/number.h"

namespace tavimo {

namespace {

// What a value adds to a request, counted as the reader counts it.
struct Cost {
  size_t data = 0, objects = 0, bytes = 0, integer_bits = 0;
  Cost& operator+=(const Cost& o) {
    data += o.data;
    objects += o.objects;
    bytes += o.bytes;
    integer_bits += o.integer_bits;
    return *this;
  }
  Cost& operator-=(const Cost& o) {
    data -= std::min(data, o.data);
    objects -= std::min(objects, o.objects);
    bytes -= std::min(bytes, o.bytes);
    integer_bits -= std::min(integer_bits, o.integer_bits);
    return *this;
  }
  bool within(const LogoutLimits& l) const {
    return data <= l.data && objects <= l.budget.objects && bytes <= l.budget.bytes &&
           integer_bits <= l.budget.integer_bits;
  }
};

void count_values(const Value& v, Cost& c) {
  Value p = v;
  for (; p.is_pair(); p = p.cdr()) {
    c.objects++;
    count_values(p.car(), c);
  }
  c.objects++;
  if (p.is_string()) c.bytes += 4 * p.str().size();
  c.integer_bits += serialized_integer_bits(p);
}

// A record's share of the request: its serialised bytes and values, and the pair of its list.
Cost cost_of(const Value& record) {
  Cost c;
  c.data = object_to_u8vector(record).hlength() + 1;
  c.objects = 1;
  count_values(record, c);
  return c;
}

Value request_of(const Value& key, const Value& last_update, const Value& alerts, const Value& chats) {
  return list({Value("LOGOUT"), key, last_update, alerts, chats});
}

bool fits(const Value& request, const LogoutLimits& limits) {
  Value data = object_to_u8vector(request);
  if (data.hlength() > limits.data) return false;
  try {
    u8vector_to_object(data, limits.budget);
  } catch (const Error&) {
    return false;
  }
  return true;
}

Value record_time(const Value& record) { return list_ref_or(record, 0); }

// The time by which a record is sorted; one that is not a number (NaN among them) sorts as the
// oldest, so that the order stays a strict weak one.
double time_of(const Value& record) {
  const Value t = record_time(record);
  const double d = t.is_real() ? t.to_double() : std::nan("");
  return std::isnan(d) ? -std::numeric_limits<double>::infinity() : d;
}

// The elements of a list up to its end, which goes to `end`: the empty list for a proper list,
// else the last cdr (the whole value for one that is no list).
std::vector<Value> elements(const Value& list, Value& end) {
  std::vector<Value> out;
  Value p = list;
  for (; p.is_pair(); p = p.cdr()) out.push_back(p.car());
  end = p;
  return out;
}

// The elements not dropped, in their order, ending in `end`.
Value kept(const std::vector<Value>& elements, const std::vector<bool>& dropped, const Value& end) {
  Value out = end;
  for (size_t i = elements.size(); i-- > 0;)
    if (!dropped[i]) out = Value::cons(elements[i], out);
  return out;
}

}  // namespace

LogoutLimits logout_limits() {
  const DecodeBudget& b = rupi::FRAME_BUDGET;
  return {rupi::MAX_DATA / 4 * 3, {b.objects / 4 * 3, b.bytes / 4 * 3, b.integer_bits / 4 * 3}};
}

LogoutLists logout_lists(const Value& key, const Value& last_update, const Value& alerts, const Value& chats,
                         const LogoutLimits& limits) {
  LogoutLists out{alerts, chats, 0, 0};
  if (fits(request_of(key, last_update, alerts, chats), limits)) return out;

  struct Entry {
    bool chat;
    size_t index;
    bool alone_too_large;  // does not fit even alone: left out first, so that it costs no other
    bool keep_last;        // an unanswered alert: left out only after every other record
    double time;
    Cost cost;
  };
  Value alerts_end, chats_end;
  const std::vector<Value> a = elements(alerts, alerts_end), c = elements(chats, chats_end);
  Value head = request_of(key, last_update, alerts_end, chats_end);
  Cost total;
  total.data += object_to_u8vector(head).hlength();
  count_values(head, total);
  const Cost head_cost = total;
  std::vector<Entry> order;
  auto add = [&](bool chat, size_t i, const Value& record, bool keep_last) {
    Cost cost = cost_of(record), alone = head_cost;
    alone += cost;
    order.push_back({chat, i, !alone.within(limits), keep_last, time_of(record), cost});
    total += cost;
  };
  for (size_t i = 0; i < a.size(); ++i) add(false, i, a[i], unanswered_alert_p(a[i]));
  for (size_t i = 0; i < c.size(); ++i) add(true, i, c[i], false);
  std::stable_sort(order.begin(), order.end(), [](const Entry& x, const Entry& y) {
    if (x.alone_too_large != y.alone_too_large) return x.alone_too_large;
    return x.keep_last != y.keep_last ? y.keep_last : x.time < y.time;
  });

  // The first guess from the records' costs, then more left out until the request fits.
  size_t k = 0;
  while (k < order.size() && !total.within(limits)) total -= order[k++].cost;

  for (;;) {
    std::vector<bool> drop_a(a.size(), false), drop_c(c.size(), false);
    for (size_t i = 0; i < k; ++i) (order[i].chat ? drop_c : drop_a)[order[i].index] = true;
    out.alerts = kept(a, drop_a, alerts_end);
    out.chats = kept(c, drop_c, chats_end);
    out.dropped = k;
    out.dropped_unanswered = 0;
    for (size_t i = 0; i < k; ++i) out.dropped_unanswered += order[i].keep_last ? 1 : 0;
    if (k == order.size() || fits(request_of(key, last_update, out.alerts, out.chats), limits)) return out;
    k += std::max<size_t>(1, (order.size() - k) / 20);
    k = std::min(k, order.size());
  }
}

}  // namespace tavimo
