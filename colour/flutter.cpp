#include <chrono>
#include <cmath>

#include "colour/colour.h"
#include "colour/real.h"
#include "colour/startup.h"
#include "core/number.h"

namespace tavimo {

namespace {

Value flutter_table;

double system_now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::function<double()>& clock() {
  static std::function<double()> c = system_now;
  return c;
}

}  // namespace

const Value& fluttercolors = flutter_table;

namespace color {

void create_flutter_table() { flutter_table = Value::table(); }

void set_clock(std::function<double()> c) { clock() = c ? std::move(c) : std::function<double()>(system_now); }

double clock_now() { return clock()(); }

}  // namespace color

// The key is the colour pair itself, so two different pairs never share an entry. A zero period
// would make every later read fail while drawing, so it is refused here.
Value make_colorflutter(const Value& c1, const Value& c2, const Value& p) {
  if (!p.is_real() || num_is_nan(p) || num_is_zero(p))
    raise("make-colorflutter: the period must be a non-zero number of seconds, got " + write(p));
  table_set(flutter_table, list({c1, c2}), Value::vector({c1, c2, p}));
  return list({c1, c2});
}

// A triangle wave of period 2p tied to the epoch: c2 at multiples of 2p, c1 at odd multiples of p.
Value colorflutter(const Value& key) {
  Value entry = table_ref(flutter_table, key, Value(false));
  if (!entry.is_vector()) raise("colorflutter: no flutter registered under " + write(key));
  const auto& e = entry.vec();
  double q = as_double(Value(color::clock_now()) / (Value(2) * e[2]));
  double r = q - std::floor(q);
  double f = std::fabs(2.0 * r - 1.0);
  return color_mix(e[0], e[1], Value(f));
}

}  // namespace tavimo
