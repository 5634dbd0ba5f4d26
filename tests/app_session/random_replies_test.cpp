// Nothing the server sends ends the client: replies of random shapes, most of them near the real
// ones, go through the message handling, the overview and room updates, the room filter and the
// drawing of the rows. Each may be refused or skipped; none may raise.
#include <cmath>
#include <random>

#include "app/overview/rows.h"
#include "app/shell/door.h"
#include "app/shell/messages.h"
#include "app/shell/room_replies.h"
#include "core/exact.h"
#include "gui/buttons/list.h"
#include "session_fixture.h"

namespace tavimo::sessiontest {
namespace {

// Feeds the client 400 random server replies and checks that none of them raises. Shapes draws
// every value from a Mersenne Twister with a fixed seed, so each run repeats the same cases. any()
// builds arbitrary nested values, while message, overview_element and room_entry mostly follow the
// real reply shapes, and many() gathers them into lists. For each case, EndNothing passes the
// values through the message and overview stores, room parsing and sorting, message expiry, the
// page queries, a rebuilt numeric list and a redraw.
class Shapes {
 public:
  explicit Shapes(uint32_t seed) : rng_(seed) {}

  Value any(int depth = 3) {
    // Depth above zero allows all nine cases, but at depth zero only the six atoms 0..5 remain, so
    // recursion stops; the default depth of 3 gives at most three nested levels.
    switch (pick(depth > 0 ? 9 : 6)) {
      case 0:
        return Value(static_cast<long long>(pick(9)) - 4);
      case 1: {
        const double d[] = {0.5, -1.0, 1e300, std::nan(""), INFINITY, 1765699200.0, 5.3};
        return Value(d[pick(7)]);
      }
      case 2:
        return text();
      case 3:
        return Value(pick(2) == 0);
      case 4:
        return sym("phase");
      case 5:
        return exact_integer(mpz_class("123456789012345678901234567890"));
      case 6: {
        ListBuilder b;
        // pick(5) yields zero to four elements, and zero gives the empty list.
        for (int i = pick(5); i > 0; --i) b.push(any(depth - 1));
        return b.finish();
      }
      case 7:
        return Value::cons(any(depth - 1), any(depth - 1));
      default:
        return Value::vector({any(depth - 1)});
    }
  }
  Value text() {
    const char* t[] = {"OR1",
                       "P2",
                       "phase",
                       "hr",
                       "hr_source",
                       "co2_et",
                       "spo2",
                       ":",
                       "OR2:x|y|z",
                       "",
                       "Berg:Transfer accepted",
                       "Amsel:me",
                       "ECG1",
                       "a:b:c"};
    return Value(t[pick(14)]);
  }
  // Near the real shapes: a message, an overview element, a room entry, a reply of those.
  Value message() {
    // Three in four times the first element is a time within 100 seconds after the fixture's T0,
    // and two in three times the last is an integer from 0 to 4.
    return list({pick(4) ? Value(1765699200.0 + pick(100)) : any(1), text(), pick(3) ? Value(pick(5)) : any(1)});
  }
  Value overview_element() {
    ListBuilder b;
    b.push(pick(4) ? text() : any(1));
    for (int i = pick(5); i > 0; --i) b.push(pick(4) ? list({text(), any(1)}) : any(1));
    return b.finish();
  }
  // Three in four entries have the shape (name (name atom)); the rest are arbitrary values up to
  // depth 2.
  Value room_entry() { return pick(4) ? list({text(), list({text(), any(0)})}) : any(2); }
  Value many(Value (Shapes::*f)()) {
    ListBuilder b;
    for (int i = pick(5); i > 0; --i) b.push((this->*f)());
    return b.finish();
  }
  // n must be positive, because a zero n divides by zero.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

 private:
  std::mt19937 rng_;
};

using RandomReplies = Session;

TEST_F(RandomReplies, EndNothing) {
  store_set(Value("main"), Value("UserName"), Value("Amsel"));
  store_set(Value("main"), Value("Key"), Value("4711"));
  init_server_communication(Value("main"));
  store_clear(Value("main"), Value("Thread"));
  init_gui_overview();
  client_state().ui.mode = MODE_OVERVIEW;
  // With a fixed seed, a failing case can be found again through the index that SCOPED_TRACE(i)
  // records.
  Shapes s(20251214);
  int accepted = 0;
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    // Two in three message replies are a time consed onto a list of messages; the rest are
    // arbitrary values.
    Value messages = s.pick(3) ? Value::cons(Value(1765699300.0), s.many(&Shapes::message)) : s.any();
    Value overview = s.pick(3) ? s.many(&Shapes::overview_element) : s.any();
    Value rooms = s.pick(3) ? s.many(&Shapes::room_entry) : s.any();
    EXPECT_NO_THROW({
      accepted += store_update_messages(messages);
      store_update_data(overview);
      Value entries = door::room_entries(rooms);
      Value kept = sort_rooms(entries.truthy() ? entries : Value::null());
      door::room_names(s.any());
      expire_messages(s.pick(2) ? main_ref("AlertMessages") : s.any(), Value(21600));
      page_number_get(Value("OR1"));
      highest_priority_value_of_pages_get(Value("OR1"));
      highest_priority_message_row_get(Value("OR1"));
      store_set(Value("main"), Value("myRooms"), list({Value("OR1"), Value("OR2"), Value("P2")}));
      glgui_list_reset(client_state().screen.overview, client_state().overview.numeric_list, build_numeric_list());
      redraw();
    }) << write(messages)
       << "\n"
       << write(overview) << "\n"
       << write(rooms);
    // One case in ten leaves an arbitrary AlertMessages in store "main", so later expiry calls
    // also meet a broken store.
    if (s.pick(10) == 0) store_set(Value("main"), Value("AlertMessages"), s.any());
  }
  // accepted sums the results of store_update_messages over all 400 cases.
  EXPECT_GT(accepted, 100) << "most message replies are near the real shape";
  EXPECT_GT(lines("WARNING").size(), 100u) << "and many of their parts are broken";
}

}  // namespace
}  // namespace tavimo::sessiontest
