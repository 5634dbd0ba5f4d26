// Real replies of every command, taken from the stand-in server and mutated at random places
// (another kind, NaN and infinities, huge integers, long strings, long lists, cycles, deeply shared
// structure, missing and extra elements, names of the client's own stores), each fed through the
// client's reply handling and one redraw of the overview. Nothing may raise, no overview element
// may write store "main", every log line stays short, and every vital sign on screen is either
// the value sent or the mark "?".
#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "app/overview/rows.h"
#include "app/resources/app_resources.h"
#include "app/shell/door.h"
#include "core/exact.h"
#include "gui/buttons/list.h"
#include "gui/frame/text.h"
#include "session_fixture.h"

namespace tavimo::sessiontest::reply_fuzz_test {
namespace {

constexpr int CASES = 300;

Value S(const char* s) { return Value(s); }

// A deep copy of an acyclic value, so that mutating it leaves the original alone.
Value copy(const Value& v) {
  if (v.is_pair()) return Value::cons(copy(v.car()), copy(v.cdr()));
  if (v.is_vector()) {
    std::vector<Value> e;
    for (const Value& x : v.vec()) e.push_back(copy(x));
    return Value::vector(std::move(e));
  }
  return v;
}

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}

  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  // A copy of reply with one to three mutations. Pairs made into cycles are listed in `cycles`,
  // so that the caller can break them after the case.
  Value mutate(const Value& reply, std::vector<Value>& cycles) {
    Value v = copy(reply);
    int n = 1 + pick(3);
    for (int i = 0; i < n; ++i) {
      std::vector<Value> pairs;
      std::vector<Value> parents;  // for each pair, a pair above it (or itself at the top)
      std::set<const void*> seen;
      collect(v, v, pairs, parents, seen);
      if (pairs.empty() || pick(12) == 0) {
        v = atom();
        continue;
      }
      size_t at = static_cast<size_t>(pick(static_cast<int>(pairs.size())));
      const Value& p = pairs[at];
      switch (pick(7)) {
        case 0:
        case 1:
          p.set_car(atom());
          break;
        case 2:
          p.set_car(pick(2) ? long_list() : shared_deep(40 + pick(20)));
          break;
        case 3:  // a cycle through an element or through the list's tail
          if (pick(2))
            p.set_car(parents[at]);
          else
            p.set_cdr(parents[at]);
          cycles.push_back(p);
          return v;  // later walks would not end
        case 4:      // a missing element
          if (p.cdr().is_pair()) p.set_cdr(p.cdr().cdr());
          break;
        case 5:                                                         // an extra element
          p.set_cdr(Value::cons(pick(2) ? atom() : p.car(), p.cdr()));  // the element twice: shared
          break;
        default:  // a name of the client's own stores or keys in place of a string
          if (p.car().is_string())
            p.set_car(store_name());
          else
            p.set_car(atom());
          break;
      }
    }
    return v;
  }

 private:
  // The pairs of v, each once (shared structure is walked once), at most MAX_PAIRS of them.
  static constexpr size_t MAX_PAIRS = 4000;
  void collect(const Value& v, const Value& parent, std::vector<Value>& pairs, std::vector<Value>& parents,
               std::set<const void*>& seen) {
    Value above = parent;
    for (Value p = v; p.is_pair() && pairs.size() < MAX_PAIRS; p = p.cdr()) {
      if (!seen.insert(p.obj()).second) return;
      pairs.push_back(p);
      parents.push_back(above);
      collect(p.car(), p, pairs, parents, seen);
    }
  }

  Value atom() {
    switch (pick(12)) {
      case 0:
        return Value(std::nan(""));
      case 1:
        return Value(pick(2) ? INFINITY : -INFINITY);
      case 2: {
        mpz_class big;
        mpz_ui_pow_ui(big.get_mpz_t(), 10, 2000 + pick(4000));
        return exact_integer(pick(2) ? big : mpz_class(-big));
      }
      case 3:
        return Value(std::string(50000 + pick(50000), pick(2) ? '9' : ':'));
      case 4:
        return Value(static_cast<long long>(pick(2000)) - 1000);
      case 5:
        return Value(pick(2) == 0);
      case 6:
        return sym("phase");
      case 7:
        return Value(1e300 * (pick(2) ? 1 : -1));
      case 8:
        return Value::vector({Value(1), S("x")});
      case 9:
        return Value::null();
      case 10:
        return exact_ratio(mpq_class(1, 3));
      default:
        return store_name();
    }
  }
  Value store_name() {
    const char* names[] = {"main", "Key", "RupiClient", "LogoutCount", "StoreID", "ECG1", "OR1", "hr", "spo2"};
    return S(names[pick(9)]);
  }
  Value long_list() {
    ListBuilder b;
    for (int i = 0; i < 20000; ++i) b.push(Value(i));
    return b.finish();
  }
  static Value shared_deep(int levels) {
    Value v = S("OR1");
    for (int i = 0; i < levels; ++i) v = list({v, v});
    return v;
  }

  std::mt19937 rng_;
};

class ReplyFuzz : public Session {
 protected:
  // The text a vital-sign column must show for what the store holds: nothing, the digits of the
  // value's integer part, or "?" for a value that is not a finite number within its range.
  static std::string expected_text(const Value& stored, double scale, double lo, double hi) {
    if (stored.is_false()) return "";
    if (!stored.is_real() || !std::isfinite(stored.to_double())) return "?";
    double d = stored.to_double() * scale;
    if (!(d >= lo && d <= hi)) return "?";
    return std::to_string(static_cast<long long>(std::trunc(d)));
  }

  // Compares the three vital-sign columns of the room's row with the expected texts drawn
  // alone; the number of differing bytes.
  int vitals_differ(const Value& room) {
    static const Value ascii24 = app_resource("ascii24.fnt"), num24 = app_resource("num24.fnt");
    Value row = numeric_list_element(room);
    glCoreInit();
    row(Value(false), Value(1), Value(0), Value(200), Value(320), Value(40), Value(true));
    auto got = ws_read_pixels(0, 200, 320, 40);
    glCoreInit();
    struct Column {
      int x;
      const char* key;
      double scale, lo, hi;
    } columns[] = {{143, "hr", 1, 0, 300}, {188, "spo2", 1, 0, 100}, {233, "co2_et", 7.5, 0, 150}};
    for (const Column& c : columns) {
      std::string text = expected_text(store_ref(room, Value(c.key)), c.scale, c.lo, c.hi);
      if (text.empty()) continue;
      Value colour = White;
      if (std::string(c.key) == "hr") {
        Value source = store_ref(room, Value("hr_source"));
        std::string s = source.is_string() ? source.utf8() : "";
        colour = source.is_false() || s == "ECG1" ? Green : s == "PLETH" ? White : s == "BP1" ? Red : DarkGray;
      } else if (std::string(c.key) == "co2_et") {
        colour = Orange;
      }
      glgui::draw_text_right(Value(c.x), Value(208), Value(37), Value(24), Value(text), text == "?" ? ascii24 : num24,
                             colour);
    }
    auto want = ws_read_pixels(0, 200, 320, 40);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
      for (const Column& c : columns)
        for (int x = c.x; x < c.x + 37; ++x)
          for (int k = 0; k < 4; ++k) {
            size_t i = (static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4 + static_cast<size_t>(k);
            differing += got[i] != want[i];
          }
    return differing;
  }

  // The entries of store "main" as (key value-identity) pairs, to tell whether anything wrote it.
  static std::vector<std::pair<std::string, uint64_t>> main_entries() {
    std::vector<std::pair<std::string, uint64_t>> out;
    table_for_each(store_datatable(Value("main")), [&](const Value& k, const Value& entry) {
      out.emplace_back(door::excerpt(k, 60), entry.raw_bits());
    });
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ReplyFuzz, MutatedRealRepliesEndNothingAndMisleadNobody) {
  store_set(Value("main"), Value("UserName"), S("Amsel"));
  store_set(Value("main"), Value("Key"), S("4711"));
  standin->sim().inject("Amsel", 2, "OR1:Low SpO2|SpO2 87 %;HR 112 /min");
  standin->sim().inject("Amsel", 3, "OR2:Asystole");
  standin->sim().inject("Amsel", 1, "Berg:Coffee at 10:30?");
  init_server_communication(Value("main"));
  stop_thread();
  init_gui_overview();
  client_state().ui.mode = MODE_OVERVIEW;

  struct Seed {
    const char* command;
    Value reply;
  };
  std::vector<Seed> seeds;
  auto real = [&](const char* command, std::initializer_list<Value> args) {
    ListBuilder request;
    request.push(S(command));
    request.push(S("4711"));
    for (const Value& a : args) request.push(a);
    Value reply = standin->handle(request.finish());
    ASSERT_TRUE(reply.truthy()) << command;
    seeds.push_back({command, reply});
  };
  real("LOGIN", {S("0"), S("fuzz-host")});
  real("GETMESSAGES", {Value(0.0)});
  for (const char* c : {"GETREMINDERS", "GETOVERVIEW", "GETUSERS", "GETROOMS", "GETMYROOMS", "GETPHONEBOOK"})
    real(c, {});
  ASSERT_EQ(seeds.size(), 8u);
  // The overview comes up most, as it carries the vital signs.
  seeds.push_back(seeds[3]);
  seeds.push_back(seeds[3]);

  Mutator m(20261214);
  int refused = 0, overview_cases = 0;
  for (int i = 0; i < CASES; ++i) {
    const Seed& seed = seeds[static_cast<size_t>(m.pick(static_cast<int>(seeds.size())))];
    std::vector<Value> cycles;
    Value reply = m.mutate(seed.reply, cycles);
    std::string command = seed.command;
    SCOPED_TRACE(std::to_string(i) + " " + command + " " + door::excerpt(reply, 300));
    bool overview = command == "GETOVERVIEW";
    auto main_before = overview ? main_entries() : decltype(main_entries()){};
    logged.clear();
    EXPECT_NO_THROW({
      bool used = command == "LOGIN" ? login_take(reply) : comm::take_reply(Value("main"), command, reply);
      refused += !used;
    });
    if (overview) {
      ++overview_cases;
      EXPECT_EQ(main_entries(), main_before) << "an overview reply wrote store \"main\"";
    }
    EXPECT_NO_THROW({
      glgui_list_reset(client_state().screen.overview, client_state().overview.numeric_list, build_numeric_list());
      redraw();
    });
    for (const Value& p : cycles) {
      p.set_car(Value::null());
      p.set_cdr(Value::null());
    }
    for (const auto& l : logged) ASSERT_LE(l.size(), 600u) << l.substr(0, 200);
    Value rooms = main_ref("myRooms");
    for (Value r = rooms; r.is_pair(); r = r.cdr()) {
      if (!door::room_store_p(r.car())) continue;
      EXPECT_EQ(vitals_differ(r.car()), 0) << display(r.car());
    }
  }
  EXPECT_GT(overview_cases, CASES / 6);
  EXPECT_GT(refused, 10) << "some whole replies are broken";
  EXPECT_LT(refused, CASES) << "and many are still used";
}

}  // namespace
}  // namespace tavimo::sessiontest::reply_fuzz_test
