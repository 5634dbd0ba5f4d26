// Alerts: the rows and badge counts, the alert screen's texts, answering (also offers of rooms),
// removing, and what happens when the server does not take an answer.
#include "app/messaging/alert_list.h"
#include "app/messaging/common.h"
#include "app/shell/door.h"
#include "core/exact.h"
#include "gui/buttons/list.h"
#include "gui/frame/text.h"
#include "messaging_fixture.h"

namespace tavimo::sessiontest {
namespace {

using AlertsTest = Messaging;

// The written form of the answer to an alert from sender with the given time.
std::string answer_request(const std::string& sender, const std::string& answer, const Value& time) {
  // The request is compared as written text. The alert's own time, not its row, stands beside the
  // answer as the last element, and it names the alert being answered.
  return write(list({Value("SENDMESSAGE"), Value("4711"), Value(sender), list({Value(answer), time})}));
}

// The requests of "Okay" on Berg's offer of his rooms: the acceptance, the transfer, then the
// user's rooms fetched anew.
const std::vector<std::string> kAcceptedFromBerg = {R"(("SENDMESSAGE" "4711" "Berg" "Transfer accepted"))",
                                                    R"(("TRANSFERROOMS" "4711" "Berg"))", R"(("GETMYROOMS" "4711"))"};

TEST_F(AlertsTest, OkayOnAnAlertSendsTheAnswerWithTheAlertsTimeAndMarksIt) {
  ASSERT_GE(standin->sim().page("OR1", 2, "Low SpO2"), 1);
  poll(20.0);
  nav(0);
  ASSERT_EQ(client_state().ui.mode, MODE_MESSAGING);
  EXPECT_EQ(display(menu_get(client_state().shell.message_number, "label")), "1");
  EXPECT_TRUE(num_eq(menu_get(client_state().shell.message_number, "color"), Orange));

  Value rec = alerts().car();
  tap_alert_row(0);
  ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
  EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_string), "Reply to OR1:");
  EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_detail), "Please come to OR1 soon.");
  size_t before = request_count();
  // Clearing the log first leaves lines("STATUS") holding only the lines of this answer.
  logged.clear();
  tap_okay();

  EXPECT_EQ(sent(before), std::vector<std::string>{answer_request("OR1", "Okay", list_ref(rec, 0))});
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  EXPECT_EQ(write(list_ref(rec, 3)), "-8");
  EXPECT_EQ(display(list_ref(rec, 4)), "Okay");
  EXPECT_EQ(lines("STATUS"), (std::vector<std::string>{"Message: Okay", "Screen: Messaging"}));
  auto answers = standin->sim().answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].answer, "Okay");
  EXPECT_TRUE(equal(answers[0].alert_time, list_ref(rec, 0)));
  // The badge is refreshed by event(), so its label is checked only after one. With no unanswered
  // message left, the label is empty.
  event();
  EXPECT_EQ(display(menu_get(client_state().shell.message_number, "label")), "") << "the badge goes down";
}

// Newer alerts go to the front of the list, so a page that arrives while the alert screen is open
// moves the opened record to row 1. The answer must still reach the record that was opened, not
// the one now at row 0.
TEST_F(AlertsTest, TheAnswerGoesToTheAlertOpenedEvenWhenNewOnesArrive) {
  standin->sim().page("OR1", 2, "First");
  poll(20.0);
  nav(0);
  Value opened = alerts().car();
  tap_alert_row(0);
  ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
  standin->sim().page("OR2", 3, "Second");
  poll(30.0);  // the new alert is now at the opened one's position
  ASSERT_EQ(display(list_ref(alerts().car(), 2)), "Second");
  size_t before = request_count();
  tap_okay();
  EXPECT_EQ(sent(before), std::vector<std::string>{answer_request("OR1", "Okay", list_ref(opened, 0))});
  EXPECT_EQ(write(list_ref(opened, 3)), "-8");
  EXPECT_EQ(write(list_ref(alerts().car(), 3)), "3") << "the newer alert stays unanswered";

  // Remove/Clear also takes the record opened, not the one at its old position.
  tap_alert_row(1);
  ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
  standin->sim().page("OR3", 2, "Third");
  poll(40.0);
  size_t requests_before = request_count();
  // Third arrived in front, so First sat at row 2 when it was removed. The two left are Third and
  // Second, and removal is local: no request goes out.
  tap_remove();
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  std::vector<std::string> bodies;
  for (Value r = alerts(); r.is_pair(); r = r.cdr()) bodies.push_back(display(list_ref(r.car(), 2)));
  EXPECT_EQ(bodies, (std::vector<std::string>{"Third", "Second"}));
  EXPECT_TRUE(sent(requests_before).empty()) << "removing sends nothing";
  // The list widget is rebuilt to hold the two remaining records.
  EXPECT_EQ(list_length(widget(client_state().screen.messaging, client_state().widget.alert_list, "list")), 2);
}

TEST_F(AlertsTest, AnAnswerWithoutAnAnswerFromTheServerLeavesTheAlertUnanswered) {
  standin->sim().page("OR1", 3, "Asystole");
  poll(20.0);
  nav(0);
  Value rec = alerts().car();
  tap_alert_row(0);
  // drop_next(1) leaves the next request without a reply. The record then keeps priority 3 and no
  // answer, the server records nothing, and the badge stays at 1 in red. The pop-up appears only
  // with the next event().
  standin->drop_next(1);
  tap_okay();
  EXPECT_EQ(write(list_ref(rec, 3)), "3");
  EXPECT_FALSE(list_ref(rec, 4).truthy());
  EXPECT_TRUE(standin->sim().answers().empty());
  event();
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), no_answer_title);
  EXPECT_EQ(popup_message(), "No answer from the Velquor; it may not have arrived.");
  EXPECT_EQ(display(menu_get(client_state().shell.message_number, "label")), "1");
  EXPECT_TRUE(num_eq(menu_get(client_state().shell.message_number, "color"), Red));
}

TEST_F(AlertsTest, AnyAnswerOfTheServerMarksTheAlertAnswered) {
  // Every reply, including false, the empty list and 0, counts as taken. Only no reply at all, as
  // in the test above, leaves the alert open.
  const Value answers[] = {Value(false), Value::null(), Value(0), Value("ok")};
  for (const Value& answer : answers) {
    SCOPED_TRACE(write(answer));
    Value rec = list({Value(T0 + 5), Value("OR2"), Value("Low SpO2"), Value(2), Value(false)});
    // Each round stores a fresh five-field record and rebuilds the list widget, so row 0 is that
    // record.
    store_set(Value("main"), Value("AlertMessages"), list({rec}));
    glgui_list_reset(client_state().screen.messaging, client_state().widget.alert_list, build_alert_list());
    nav(0);
    tap_alert_row(0);
    ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
    std::vector<std::string> got;
    {
      // The server exists only within this block, so it answers just this tap, and its requests
      // are read before it is destroyed.
      AnsweringServer server(answer);
      tap_okay();
      got = server.requests();
    }
    EXPECT_EQ(got, std::vector<std::string>{answer_request("OR2", "Okay", Value(T0 + 5))});
    EXPECT_EQ(write(list_ref(rec, 3)), "-8");
    EXPECT_EQ(display(list_ref(rec, 4)), "Okay");
    event();
    EXPECT_FALSE(popup_shown());
  }
}

// Okay on an offer sends three requests in a fixed order: the acceptance to the offerer, the
// transfer, then a fresh fetch of the user's rooms. The fetched list replaces myRooms, and the
// offerer is left with no rooms.
TEST_F(AlertsTest, AcceptingAnOfferTellsTheOffererThenTakesTheRoomsAndFetchesThem) {
  ASSERT_TRUE(standin->sim().offer("Berg", "Amsel"));
  poll(20.0);
  nav(0);
  ASSERT_EQ(display(list_ref(alerts().car(), 2)), "Transfer rooms?");
  tap_alert_row(0);
  EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_detail), "Could you cover my rooms?");
  size_t before = request_count();
  tap_okay();
  EXPECT_EQ(sent(before), kAcceptedFromBerg);
  EXPECT_EQ(main_written("myRooms"), R"(("OR1" "OR2" "OR3" "OR4" "OR5"))");
  EXPECT_EQ(standin->sim().rooms_of("Berg"), std::vector<std::string>{});
  EXPECT_EQ(display(list_ref(alerts().car(), 4)), "Okay");
}

TEST_F(AlertsTest, AFailedFetchOfTheRoomsKeepsThePreviousOnes) {
  standin->sim().offer("Berg", "Amsel");
  poll(20.0);
  store_set(Value("main"), Value("myRooms"), list({Value("OR1"), Value("OR2"), Value("OR3")}));
  nav(0);
  tap_alert_row(0);
  // With the fetch refused, the count of GETMYROOMS requests still rises by one, showing the fetch
  // was tried. myRooms keeps the three rooms stored before, and the record is still marked
  // answered.
  standin->refuse_next("GETMYROOMS");
  int fetched = count("GETMYROOMS");
  tap_okay();
  EXPECT_EQ(count("GETMYROOMS"), fetched + 1);
  EXPECT_EQ(main_written("myRooms"), R"(("OR1" "OR2" "OR3"))");
  EXPECT_EQ(display(list_ref(alerts().car(), 4)), "Okay") << "the rooms were taken over all the same";
}

// Ignore sends only the rejection, with no transfer and no fetch. The offerer keeps OR4 and OR5,
// and the record's answer is "Ignore".
TEST_F(AlertsTest, RejectingAnOfferSendsOnlyTheRejection) {
  standin->sim().offer("Berg", "Amsel");
  poll(20.0);
  nav(0);
  tap_alert_row(0);
  size_t before = request_count();
  tap_ignore();
  EXPECT_EQ(sent(before), std::vector<std::string>{R"(("SENDMESSAGE" "4711" "Berg" "Transfer rejected"))"});
  EXPECT_EQ(display(list_ref(alerts().car(), 4)), "Ignore");
  EXPECT_EQ(standin->sim().rooms_of("Berg"), (std::vector<std::string>{"OR4", "OR5"}));
}

TEST_F(AlertsTest, WhatTheServerAnswersToTheTransferIsNotLookedAt) {
  // An offer the server does not know of (withdrawn meanwhile): "TRANSFERROOMS" answers false.
  // The rooms are what "GETMYROOMS" says they are; the user is told nothing.
  standin->sim().inject("Amsel", 2, "Berg:Transfer rooms?|OR4, OR5");
  poll(20.0);
  // myRooms holds one room here, so the later check shows that the fetched list replaced it rather
  // than being merged with it.
  store_set(Value("main"), Value("myRooms"), list({Value("OR1")}));
  nav(0);
  Value rec = alerts().car();
  tap_alert_row(0);
  size_t before = request_count();
  logged.clear();
  tap_okay();
  EXPECT_EQ(sent(before), kAcceptedFromBerg);
  // All three requests still go out and the record is answered, with no warning and no pop-up. A
  // false answer to the transfer is handled like any other reply.
  EXPECT_EQ(write(list_ref(rec, 3)), "-8") << "the offerer was told: the offer is answered";
  EXPECT_EQ(main_written("myRooms"), R"(("OR1" "OR2" "OR3"))") << "the server's own list";
  EXPECT_EQ(standin->sim().rooms_of("Berg"), (std::vector<std::string>{"OR4", "OR5"}));
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  EXPECT_TRUE(lines("WARNING").empty());
  event();
  EXPECT_FALSE(popup_shown());
  EXPECT_EQ(popup_waiting(), 0u);

  // A server that takes the rooms over and answers false all the same.
  standin->sim().set_dialect({.answer = Value(false)});
  ASSERT_TRUE(standin->sim().offer("Berg", "Amsel"));
  poll(30.0);
  // The client is still in messaging mode after the last Okay, so the row can be tapped without
  // nav.
  tap_alert_row(0);
  ASSERT_EQ(display(list_ref(alerts().car(), 2)), "Transfer rooms?");
  tap_okay();
  EXPECT_EQ(standin->sim().rooms_of("Berg"), std::vector<std::string>{});
  EXPECT_EQ(main_written("myRooms"), R"(("OR1" "OR2" "OR3" "OR4" "OR5"))");
  event();
  EXPECT_FALSE(popup_shown());
  // Restores the default dialect, so the false answer does not carry into any later exchange.
  standin->sim().set_dialect({});
}

TEST_F(AlertsTest, ATransferWithoutAnAnswerIsToldToTheUser) {
  ASSERT_TRUE(standin->sim().offer("Berg", "Amsel"));
  poll(20.0);
  nav(0);
  Value rec = alerts().car();
  tap_alert_row(0);
  // "Transfer accepted" is answered at once; the transfer's answer comes after the client's
  // deadline, so its exchange fails.
  standin->answer_next("SENDMESSAGE", Value(true));
  standin->delay_next(1.5);
  size_t before = request_count();
  logged.clear();
  tap_okay();
  // The acceptance still marks the record answered. Only the transfer's missing reply is logged,
  // as a warning naming the offerer, and shown in a pop-up after the next event().
  EXPECT_EQ(sent(before), kAcceptedFromBerg);
  EXPECT_EQ(write(list_ref(rec, 3)), "-8") << "the acceptance reached the offerer";
  EXPECT_EQ(lines("WARNING"), std::vector<std::string>{
                                  "TRANSFERROOMS: no answer from the server; the rooms of Berg may not be taken over"});
  event();
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), transfer_failed_title);
  EXPECT_EQ(popup_message(), "No answer from the Velquor; it may not have arrived.");
}

TEST_F(AlertsTest, AnOfferIsKnownByItsBodyAlone) {
  // A five-field record (no list of rooms) whose body is the offer's is answered as an offer.
  ASSERT_TRUE(standin->sim().offer("Berg", "Amsel"));
  // Five fields: time, sender, body, priority and answer state, with no extra for the rooms. The
  // offer is registered with the simulation above, so the transfer can go through.
  Value rec = list({Value(T0 + 5), Value("Berg"), Value("Transfer rooms?"), Value(2), Value(false)});
  store_set(Value("main"), Value("AlertMessages"), list({rec}));
  glgui_list_reset(client_state().screen.messaging, client_state().widget.alert_list, build_alert_list());
  nav(0);
  tap_alert_row(0);
  // The alert screen shows it as a reminder all the same.
  EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_detail), "Reminder: Transfer rooms?");
  size_t before = request_count();
  // Although it is shown as a reminder, Okay sends the same three requests as for a six-field
  // offer.
  tap_okay();
  EXPECT_EQ(sent(before), kAcceptedFromBerg);
  EXPECT_EQ(write(list_ref(rec, 3)), "-8");
  EXPECT_EQ(standin->sim().rooms_of("Berg"), std::vector<std::string>{});
}

// One record and what the alert screen should show for it: the request line's text and the colour
// of the reply and request lines. It also gives whether the record waits for an answer (Okay and
// Ignore shown, Close and Clear hidden, or the reverse) and the three vital-sign lines.
struct ScreenCase {
  const char* name;
  Value record;
  const char* detail;
  Value colour;
  bool unanswered;
  const char* vitals[3];
};

// A fixed alert time, used by the records that alert6 builds.
constexpr double kT0 = 1765699200.0;

// Builds a six-field record from OR2 with the given text as its extra. Only a priority above zero
// is left unanswered with false; zero and below get the answer "Okay", which is why priorities 0
// and -12 below count as answered.
Value alert6(const Value& p, const char* body, const char* extra) {
  return list({Value(kT0), Value("OR2"), Value(body), p, p > Value(0) ? Value(false) : Value("Okay"), Value(extra)});
}
Value alert6(int p, const char* body, const char* extra) { return alert6(Value(p), body, extra); }

// The request line follows the priority as it was before answering: 2 and its answered -8 ask the
// reader to come soon, and every other priority asks them to come now. Colours pair the same way:
// red for 3 and -7, orange for 2 and -8, blue for -9, white otherwise. Only the exact body
// "Transfer rooms?" reads as an offer, and a five-field record shows its body as a reminder with
// empty vital lines.
TEST_F(AlertsTest, TheAlertScreenShowsEachKindOfRecord) {
  const ScreenCase cases[] = {
      {"emergency",
       alert6(3, "Asystole", "HR 0;SpO2 60;BP 40/20"),
       "Please come to OR2 now!",
       Red,
       true,
       {"HR 0", "SpO2 60", "BP 40/20"}},
      {"alert",
       alert6(2, "Low SpO2", "HR 80;SpO2 85"),
       "Please come to OR2 soon.",
       Orange,
       true,
       {"HR 80", "SpO2 85", ""}},
      {"answered alert", alert6(-8, "Low SpO2", "a;b;c;d"), "Please come to OR2 soon.", Orange, false, {"a", "b", ""}},
      {"answered emergency", alert6(-7, "Asystole", "a;b;c"), "Please come to OR2 now!", Red, false, {"a", "b", "c"}},
      {"one piece", alert6(2, "Low SpO2", "HR 80"), "Please come to OR2 soon.", Orange, true, {"HR 80", "", ""}},
      {"empty extra", alert6(2, "Low SpO2", ""), "Please come to OR2 soon.", Orange, true, {"", "", ""}},
      {"offer", alert6(2, "Transfer rooms?", "OR4"), "Could you cover my rooms?", Orange, true, {"OR4", "", ""}},
      {"not quite an offer",
       alert6(2, "Transfer rooms?!", "x;y"),
       "Please come to OR2 soon.",
       Orange,
       true,
       {"x", "y", ""}},
      {"reminder",
       list({Value(T0), Value("OR2"), Value("Check drip"), Value(2), Value(false)}),
       "Reminder: Check drip",
       Orange,
       true,
       {"", "", ""}},
      // Priorities without a colour of their own are drawn readable, not black on black.
      {"priority 5", alert6(5, "Odd page", "a;b"), "Please come to OR2 now!", White, true, {"a", "b", ""}},
      {"priority 11", alert6(11, "Odd page", "a"), "Please come to OR2 now!", White, true, {"a", "", ""}},
      {"priority 0", alert6(0, "Odd page", "a"), "Please come to OR2 now!", White, false, {"a", "", ""}},
      {"priority -12", alert6(-12, "Odd page", "a"), "Please come to OR2 now!", White, false, {"a", "", ""}},
      {"a huge priority",
       alert6(exact_integer(mpz_class(1) << 90), "Odd page", "a"),
       "Please come to OR2 now!",
       White,
       true,
       {"a", "", ""}},
      {"answered priority 1", alert6(-9, "Odd page", "a"), "Please come to OR2 now!", Blue, false, {"a", "", ""}},
  };
  // Each case resets the mode and runs event() before tapping, so the tap reaches the messaging
  // screen after the previous case opened the alert screen.
  nav(0);
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    store_set(Value("main"), Value("AlertMessages"), list({c.record}));
    glgui_list_reset(client_state().screen.messaging, client_state().widget.alert_list, build_alert_list());
    client_state().ui.mode = MODE_MESSAGING;
    event();
    tap_alert_row(0);
    ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
    EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_string), "Reply to OR2:");
    EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_detail), c.detail);
    EXPECT_TRUE(
        num_eq(widget(client_state().screen.alert, client_state().messaging.response_string, "color"), c.colour));
    EXPECT_TRUE(
        num_eq(widget(client_state().screen.alert, client_state().messaging.response_detail, "color"), c.colour));
    EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_vitals), c.vitals[0]);
    EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_vitals2), c.vitals[1]);
    EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_vitals3), c.vitals[2]);
    // The answer buttons show only while the record waits for an answer; Close and Clear take
    // their place once it is answered.
    EXPECT_EQ(
        widget(client_state().screen.alert, client_state().messaging.accept_alert_screen_button, "hidden").truthy(),
        !c.unanswered);
    EXPECT_EQ(
        widget(client_state().screen.alert, client_state().messaging.ignore_alert_screen_button, "hidden").truthy(),
        !c.unanswered);
    EXPECT_EQ(
        widget(client_state().screen.alert, client_state().messaging.close_alert_screen_button, "hidden").truthy(),
        c.unanswered);
    EXPECT_EQ(
        widget(client_state().screen.alert, client_state().messaging.clear_alert_screen_button, "hidden").truthy(),
        c.unanswered);
  }
}

// The vital-sign lines show the pieces of the extra between ';': the first, the second, and the
// third only when it is the last (a ';' at the very end adds no piece); each cut where it is long.
TEST_F(AlertsTest, TheVitalSignLinesShowTheFirstPiecesOfTheExtra) {
  // Three million ';' or letters make inputs far past the drawing limit. cut is the form of any
  // piece that is too long: its first DRAWN_TEXT_LIMIT - 3 characters plus "...", DRAWN_TEXT_LIMIT
  // characters in all. A piece of exactly DRAWN_TEXT_LIMIT characters stays whole.
  const size_t many = 3000000;
  const std::u32string semicolons(many, U';'), letters(many, U'c');
  const std::u32string cut = std::u32string(DRAWN_TEXT_LIMIT - 3, U'c') + U"...";
  // "a;b;c;;" has four pieces once its final ';' is dropped (a, b, c and an empty one), so its
  // third line is empty, as it is for any four pieces.
  struct Case {
    const char* name;
    std::u32string extra;
    std::u32string lines[3];
  } cases[] = {
      {"no piece", U"", {U"", U"", U""}},
      {"one piece", U"HR 80", {U"HR 80", U"", U""}},
      {"two pieces", U"HR 80;SpO2 85", {U"HR 80", U"SpO2 85", U""}},
      {"three pieces", U"HR 80;SpO2 85;BP 90/60", {U"HR 80", U"SpO2 85", U"BP 90/60"}},
      {"three pieces and a ';'", U"HR 80;SpO2 85;BP 90/60;", {U"HR 80", U"SpO2 85", U"BP 90/60"}},
      {"four pieces", U"HR 80;SpO2 85;BP 90/60;T 38", {U"HR 80", U"SpO2 85", U""}},
      {"four pieces, the last empty", U"a;b;c;;", {U"a", U"b", U""}},
      {"three pieces, the last empty", U"a;b;;", {U"a", U"b", U""}},
      {"empty pieces", U";;", {U"", U"", U""}},
      {"an empty first piece", U";SpO2 85", {U"", U"SpO2 85", U""}},
      {"an empty second piece", U"a;;c", {U"a", U"", U"c"}},
      {"a piece at the limit",
       std::u32string(DRAWN_TEXT_LIMIT, U'c') + U";b",
       {std::u32string(DRAWN_TEXT_LIMIT, U'c'), U"b", U""}},
      {"a piece beyond the limit", std::u32string(DRAWN_TEXT_LIMIT + 1, U'c') + U";b", {cut, U"b", U""}},
      {"a long third piece", U"a;b;" + letters, {U"a", U"b", cut}},
      {"a long first piece", letters + U";b;c", {cut, U"b", U"c"}},
      {"many ';' after a piece", U"HR 80;" + semicolons, {U"HR 80", U"", U""}},
      {"only ';'", semicolons, {U"", U"", U""}},
      {"many ';' after three pieces", U"a;b;c" + semicolons, {U"a", U"b", U""}},
  };
  nav(0);
  // The widget ids of the three vital-sign lines, in order.
  const Value* lines[] = {&client_state().messaging.response_vitals, &client_state().messaging.response_vitals2,
                          &client_state().messaging.response_vitals3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each line is set to "before" first, so a line the selection failed to write would keep that
    // text and fail the check.
    for (const Value* id : lines) glgui_widget_set(client_state().screen.alert, *id, sym("label"), Value("before"));
    store_set(
        Value("main"), Value("AlertMessages"),
        list({list({Value(kT0), Value("OR2"), Value("Low SpO2"), Value(2), Value(false), Value::string(c.extra)})}));
    // The list widget is not rebuilt here, yet selecting row 0 through alert_select still shows
    // the extra just stored. The record is therefore read from AlertMessages at the moment of
    // selection.
    glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, sym("current"), Value(0));
    client_state().ui.mode = MODE_MESSAGING;
    alert_select(client_state().screen.messaging, client_state().widget.alert_list, EVENT_BUTTON1UP, Value(0),
                 Value(0));
    ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
    for (size_t i = 0; i < 3; ++i) {
      const Value shown = widget(client_state().screen.alert, *lines[i], "label");
      // Only the first 40 characters of a mismatched label are printed, since labels here can run
      // to millions of characters.
      EXPECT_TRUE(equal(shown, Value::string(c.lines[i]))) << "line " << i + 1 << ": " << write(shown).substr(0, 40);
    }
  }
}

// The reply and request lines of an alert whose priority has no colour are drawn, readable, on
// the black screen.
TEST_F(AlertsTest, TheLinesOfAnAlertWithoutAPriorityColourAreReadable) {
  // Priority 5 has no colour of its own and is drawn white. After a redraw, light_in must give
  // more than 100 over the bands holding the reply and request lines.
  store_set(Value("main"), Value("AlertMessages"), list({alert6(5, "Odd page", "HR 80")}));
  glgui_list_reset(client_state().screen.messaging, client_state().widget.alert_list, build_alert_list());
  nav(0);
  tap_alert_row(0);
  ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
  redraw();
  EXPECT_GT(light_in(0, 254, 320, 40), 100) << "Reply to OR2:";
  EXPECT_GT(light_in(0, 219, 320, 35), 100) << "Please come to OR2 now!";
}

TEST_F(AlertsTest, ASelectionBeyondTheListOrOfNoListChangesNothing) {
  // A current row of 3 in a one-record list opens nothing and leaves the reply line empty, yet
  // selected_alert_number still takes 3. With AlertMessages cleared, row 0 likewise opens nothing,
  // and the number becomes 0.
  nav(0);
  store_set(Value("main"), Value("AlertMessages"), list({alert6(2, "Low SpO2", "a;b")}));
  glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, sym("current"), Value(3));
  alert_select(client_state().screen.messaging, client_state().widget.alert_list, EVENT_BUTTON1UP, Value(0), Value(0));
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  EXPECT_EQ(write(client_state().ui.selected_alert_number), "3");
  EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_string), "");
  store_clear(Value("main"), Value("AlertMessages"));
  glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, sym("current"), Value(0));
  alert_select(client_state().screen.messaging, client_state().widget.alert_list, EVENT_BUTTON1UP, Value(0), Value(0));
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  EXPECT_EQ(write(client_state().ui.selected_alert_number), "0");
}

// One mix of stored lists and the badge expected for it: the alert priorities, the chat entries,
// the count of unanswered messages, the written highest priority, and the badge colour. The colour
// is checked only when the count is above zero.
struct CountCase {
  const char* name;
  std::vector<Value> priorities;
  // (partner flag), newest first
  std::vector<std::pair<const char*, int>> chats;
  int count;
  std::string highest;
  Value badge;  // the badge's colour when count > 0
};

// Only alerts with a priority above zero count, compared by value, so 3.0 counts like 3 and turns
// the badge red, while the text "high" is left out. The chats-only count of 2 matches one per
// partner whose newest entry has flag 0: B and C, but not A, whose newest flag is 1.
TEST_F(AlertsTest, BadgeCountsAndColoursByPriority) {
  const CountCase cases[] = {
      {"alerts and an emergency", {Value(2), Value(-8), Value(3)}, {}, 2, "3", Red},
      {"all answered", {Value(-7), Value(-8)}, {}, 0, "1", Black},
      {"chats only", {}, {{"B", 0}, {"A", 1}, {"B", 1}, {"C", 0}, {"A", 0}}, 2, "1", Blue},
      {"an alert", {Value(2)}, {}, 1, "2", Orange},
      {"priority 12 counts, colours nothing", {Value(12)}, {}, 1, "1", Blue},
      {"priority 0 beside a chat", {Value(0)}, {{"A", 0}}, 1, "0", Black},
      // Compared by value: 3.0 is an emergency's colour, 2.5 none; a priority that is no number
      // waits for no answer.
      {"priority 2.5 counts, colours nothing", {Value(2.5), Value("high")}, {}, 1, "2.5", Black},
      {"priority 3.0 beside an alert", {Value(2), Value(3.0)}, {}, 2, "3.0", Red},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListBuilder a, ch;
    for (const Value& p : c.priorities) a.push(list({Value(T0), Value("OR1"), Value("x"), p, Value(false)}));
    for (auto& [partner, flag] : c.chats) ch.push(list({Value(T0), Value(partner), Value("hi"), Value(flag)}));
    store_set(Value("main"), Value("AlertMessages"), a.finish());
    store_set(Value("main"), Value("ChatMessages"), ch.finish());
    EXPECT_EQ(unanswered_message_number_get(), c.count);
    EXPECT_EQ(write(unanswered_message_highest_priority_value_get()), c.highest);
    // The badge colour is set to White first, so the check sees the colour this event() writes
    // rather than one left by the previous case.
    glgui_widget_set(client_state().screen.menu, client_state().shell.message_number, sym("color"), White);
    event();
    EXPECT_EQ(display(menu_get(client_state().shell.message_number, "label")),
              c.count == 0 ? "" : std::to_string(c.count));
    if (c.count > 0) {
      EXPECT_TRUE(num_eq(menu_get(client_state().shell.message_number, "color"), c.badge));
    }
  }
}

// The badge's figures follow every write of either list, also an answer made in place.
TEST_F(AlertsTest, BadgeFollowsEveryWriteOfTheLists) {
  // The figures are read after each step with no explicit refresh. Answering the stored record
  // page in place through alert_markseen drops the count from 2 to 1 and the highest priority from
  // 3 to 2. Clearing the alerts leaves only the chat put in front, giving 1 and 1.
  const Value main("main");
  Value page = list({Value(T0), Value("OR1"), Value("x"), Value(3), Value(false)});
  store_set(main, Value("AlertMessages"),
            list({page, list({Value(T0), Value("OR2"), Value("y"), Value(2), Value(false)})}));
  store_set(main, Value("ChatMessages"), Value::null());
  struct Step {
    const char* name;
    // A std::function, so the steps can capture page and main.
    std::function<void()> write;
    int count, highest;
  } steps[] = {
      {"stored", [] {}, 2, 3},
      {"answered in place", [&] { EXPECT_TRUE(alert_markseen(page, Value("OK"))); }, 1, 2},
      {"a chat put in front",
       [&] {
         store_update(main, Value("ChatMessages"), [](const Value& chats) {
           return Value::cons(list({Value(T0), Value("A"), Value("hi"), Value(0)}), chats);
         });
       },
       2, 2},
      {"alerts cleared", [&] { store_clear(main, Value("AlertMessages")); }, 1, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.write();
    EXPECT_EQ(unanswered_message_number_get(), step.count);
    EXPECT_EQ(write(unanswered_message_highest_priority_value_get()), std::to_string(step.highest));
  }
}

TEST_F(AlertsTest, AgesAsShownBesideARecord) {
  // Ages up to 30 seconds, and negative ones, show nothing. Above that, the age is floored into
  // the largest unit that fits, so 59.9 reads 59sec, and 200000 seconds, about 2.3 days, read
  // 2days. The values 1e300, 2^4000, NaN and infinity also give the empty text.
  const std::pair<Value, const char*> cases[] = {{Value(30), ""},
                                                 {Value(-5), ""},
                                                 {Value(31), "31sec"},
                                                 {Value(59.9), "59sec"},
                                                 {Value(60), "1min"},
                                                 {Value(3599), "59min"},
                                                 {Value(3600), "1hr"},
                                                 {Value(86399), "23hr"},
                                                 {Value(86400), "1days"},
                                                 {Value(200000), "2days"},
                                                 {Value(1763933500800.0), "20415897days"},
                                                 // Ages no clock gives, and not a number.
                                                 {Value(1e300), ""},
                                                 {exact_integer(mpz_class(1) << 4000), ""},
                                                 {Value(std::nan("")), ""},
                                                 {Value(INFINITY), ""}};
  for (auto& [age, text] : cases) EXPECT_EQ(messaging::age_text(age), text) << write(age);
}

// An alert timed in milliseconds, in year 3000 or by an integer of thousands of digits is listed,
// counted, opened and answered like any other; its row shows no age where none can be told. A
// poll whose update time is in year 3000 leaves the rows with the ages that this time gives.
TEST_F(AlertsTest, AlertsOfAnyTimeAreListedAndOpened) {
  mpz_class digits;
  mpz_ui_pow_ui(digits.get_mpz_t(), 10, 3000);
  const Value ms(1765699200000.0), year3000(32503680000.0), huge = exact_integer(digits);
  // The GETMESSAGES answer starts with the update time T0 + 20, then gives each page as time,
  // "sender:body" text and priority, and the pages keep this order in AlertMessages. The first
  // page uses the 3001-digit integer 10^3000 as both time and priority, so answering it must give
  // that integer less 10 and send it back as the alert's time.
  standin->answer_next("GETMESSAGES", list({Value(T0 + 20), list({huge, Value("OR3:Huge"), huge}),
                                            list({ms, Value("OR1:Asystole"), Value(3)}),
                                            list({year3000, Value("OR2:Low SpO2"), Value(2)})}));
  poll(20.0);
  ASSERT_EQ(list_length(alerts()), 3);
  EXPECT_TRUE(equal(list_ref(alerts().car(), 0), huge));
  EXPECT_TRUE(equal(list_ref(list_ref(alerts(), 1), 0), ms));
  EXPECT_TRUE(equal(list_ref(list_ref(alerts(), 2), 0), year3000));
  event();
  EXPECT_EQ(display(menu_get(client_state().shell.message_number, "label")), "3");
  EXPECT_TRUE(num_eq(menu_get(client_state().shell.message_number, "color"), Red));
  nav(0);
  // Rows are opened from 2 down to 0, so the screen left open belongs to the huge record in row 0.
  // Each redraw must cope with an age that cannot be told.
  for (int i = 2; i >= 0; --i) {
    SCOPED_TRACE(i);
    client_state().ui.mode = MODE_MESSAGING;
    event();
    tap_alert_row(i);
    ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
    EXPECT_NO_THROW(redraw());
  }
  EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_string), "Reply to OR3:");
  tap_okay();
  EXPECT_TRUE(equal(list_ref(alerts().car(), 3), huge - Value(10)));
  EXPECT_EQ(sent(0).back(),
            write(list({Value("SENDMESSAGE"), Value("4711"), Value("OR3"), list({Value("Okay"), huge})})));
  EXPECT_EQ(messaging::age_text(main_ref("LastUpdateTime") - ms), "");
  EXPECT_EQ(messaging::age_text(main_ref("LastUpdateTime") - huge), "");

  // An answer holding only an update time brings no pages but moves LastUpdateTime to that time.
  // The rows' ages are then measured from it.
  standin->answer_next("GETMESSAGES", Value::cons(year3000, Value::null()));
  poll(30.0);
  EXPECT_TRUE(equal(main_ref("LastUpdateTime"), year3000));
  EXPECT_EQ(messaging::age_text(main_ref("LastUpdateTime") - Value(T0)), "355763days");
  client_state().ui.mode = MODE_MESSAGING;
  EXPECT_NO_THROW(redraw());
}

// A login list keeps every element in its place, so each row stays on its record: the rows of
// elements that are no records stay empty and open nothing, a record whose sender is no text shows
// "?" and opens nothing, and the records around them are opened and answered as they are. A
// priority 2.5 waits for an answer and becomes -7.5; a time that is no number goes back as it
// came; a priority that is no number waits for none. Nothing else in the list changes.
TEST_F(AlertsTest, ARowOfALoginListOfAnyShapeReachesItsOwnRecord) {
  const Value noon("noon");
  // The login list mixes a number, two records the client can answer, a record whose sender is the
  // number 42, a text, and a record whose priority is the text "high". door::alert_records keeps
  // all six in place, so element i stays at list position i.
  const Value login = list({Value(5), list({Value(T0), Value("OR1"), Value("Low SpO2"), Value(2), Value(false)}),
                            list({Value(T0), Value(42), Value("no sender"), Value(0), Value(false)}), Value("s"),
                            list({noon, Value("OR2"), Value("Check"), Value(2.5), Value(false)}),
                            list({Value(T0), Value("OR3"), Value("Word"), Value("high"), Value(false)})});
  store_set(Value("main"), Value("AlertMessages"), door::alert_records(login, "LOGIN").records);
  glgui_list_reset(client_state().screen.messaging, client_state().widget.alert_list, build_alert_list());
  nav(0);
  event();
  EXPECT_EQ(display(menu_get(client_state().shell.message_number, "label")), "2") << "priorities 2 and 2.5";
  redraw();
  // Row r is checked at y 386 - 40r, so row 2 holds the record whose sender is 42 and row 0 holds
  // the number 5.
  EXPECT_GT(light_in(2, 386 - 40 * 2, 70, 36), 0) << "the '?' of the sender that is no text";
  EXPECT_EQ(light_in(2, 386, 70, 36), 0) << "the row of 5 is empty";

  // The list shows three rows at a time: row r of the list scrolled to `first` is element first + r.
  auto tap_element = [&](int i) {
    client_state().ui.mode = MODE_MESSAGING;
    // Element 4, for example, scrolls to offset 3 and taps row 1.
    glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, sym("offset"),
                     Value(i < 3 ? 0 : 3));
    tap_alert_row(i % 3);
  };
  // The number 5, the record whose sender is not text, and the text "s" open nothing.
  for (int i : {0, 2, 3}) {
    SCOPED_TRACE(i);
    tap_element(i);
    EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING) << "nothing to open";
  }
  size_t before = request_count();
  for (auto [i, sender] : std::vector<std::pair<int, const char*>>{{1, "OR1"}, {4, "OR2"}}) {
    SCOPED_TRACE(i);
    tap_element(i);
    ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
    EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_string),
              std::string("Reply to ") + sender + ":");
    EXPECT_FALSE(
        widget(client_state().screen.alert, client_state().messaging.accept_alert_screen_button, "hidden").truthy());
    tap_okay();
  }
  tap_element(5);
  ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
  EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_string), "Reply to OR3:");
  EXPECT_TRUE(
      widget(client_state().screen.alert, client_state().messaging.accept_alert_screen_button, "hidden").truthy())
      << "a priority that is no number waits for no answer";
  EXPECT_NO_THROW(redraw());
  // Only the two answerable records produce requests, and the second carries the time "noon" back
  // unchanged, as text.
  EXPECT_EQ(sent(before),
            (std::vector<std::string>{answer_request("OR1", "Okay", Value(T0)), answer_request("OR2", "Okay", noon)}));

  // Priorities 2 and 2.5 become -8 and -7.5 with "Okay", each 10 less; the other elements are
  // written as they were.
  const Value answered = list({Value(5), list({Value(T0), Value("OR1"), Value("Low SpO2"), Value(-8), Value("Okay")}),
                               list({Value(T0), Value(42), Value("no sender"), Value(0), Value(false)}), Value("s"),
                               list({noon, Value("OR2"), Value("Check"), Value(-7.5), Value("Okay")}),
                               list({Value(T0), Value("OR3"), Value("Word"), Value("high"), Value(false)})});
  EXPECT_EQ(write(alerts()), write(answered));
}

// A message text of a quarter of a megabyte is stored whole; the screens that draw it take only its
// start, ending in "..." where they cut it: the alert screen's lines, the pop-up, the chat view.
TEST_F(AlertsTest, ALongTextIsStoredWholeAndDrawnCut) {
  // Each text runs 250000 characters past a short prefix. The two alerts keep their whole body and
  // extra, and the third page, with priority 1, is stored whole in the chat list.
  const std::u32string body(250000, U'b'), extra = U"HR 80;" + std::u32string(250000, U'x') + U";BP 90/60";
  const std::u32string chat = U"Hello " + std::u32string(250000, U'c');
  standin->answer_next("GETMESSAGES",
                       list({Value(T0 + 20), list({Value(T0 + 19), Value::string(U"OR1:" + body), Value(2)}),
                             list({Value(T0 + 18), Value::string(U"OR2:" + body + U"|" + extra), Value(3)}),
                             list({Value(T0 + 17), Value::string(U"Berg:" + chat), Value(1)})}));
  at(20.0);
  comm::turn(Value("main"));
  ASSERT_EQ(list_length(alerts()), 2);
  EXPECT_TRUE(equal(list_ref(alerts().car(), 2), Value::string(body)));
  EXPECT_TRUE(equal(list_ref(list_ref(alerts(), 1), 5), Value::string(extra)));
  EXPECT_TRUE(equal(list_ref(chats().car(), 2), Value::string(chat)));

  // The pop-up tells of the first message, cut.
  const std::u32string cut = body.substr(0, 997) + U"...";
  Value popup = main_ref("popup-text");
  // The pop-up text is a two-element list whose second element is the shown text; on failure it is
  // printed through door::excerpt.
  ASSERT_TRUE(is_list(popup) && list_length(popup) == 2) << door::excerpt(popup);
  EXPECT_TRUE(equal(list_ref(popup, 1), Value::string(cut)));
  // The pop-up is hidden and its queue emptied, so no pop-up remains for the steps below.
  hide_popup();
  popup_drop_waiting();

  // A five-field record shows its body on the request line, cut; a six-field one its extra's
  // pieces on the vital-sign lines, each cut.
  nav(0);
  // Row 0 is the OR1 page, which has no '|' and so is a five-field reminder. Row 1 is the OR2
  // page, with priority 3 and an extra, so its lines show the pieces and "now!".
  tap_alert_row(0);
  ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
  EXPECT_TRUE(equal(widget(client_state().screen.alert, client_state().messaging.response_detail, "label"),
                    Value::string(U"Reminder: " + cut)));
  EXPECT_NO_THROW(redraw());
  client_state().ui.mode = MODE_MESSAGING;
  tap_alert_row(1);
  ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
  EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_vitals), "HR 80");
  EXPECT_TRUE(equal(widget(client_state().screen.alert, client_state().messaging.response_vitals2, "label"),
                    Value::string(std::u32string(997, U'x') + U"...")));
  EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_vitals3), "BP 90/60");
  EXPECT_EQ(label(client_state().screen.alert, client_state().messaging.response_detail), "Please come to OR2 now!");
  EXPECT_NO_THROW(redraw());

  // The chat view wraps the start of the chat text, ending in "...".
  client_state().ui.mode = MODE_MESSAGING;
  event();
  tap_partner_row(0);
  ASSERT_EQ(client_state().ui.mode, MODE_CHAT);
  redraw();
  // The chat view's strlst holds one entry per message, each a list of wrapped pieces. Joined,
  // they give "Hello ", 991 letters and "...", 6 + 991 + 3 = 1000 characters, then a final space.
  Value lines = widget(client_state().screen.chat, client_state().widget.chat_list, "strlst");
  ASSERT_EQ(list_length(lines), 1);
  std::u32string shown;
  for (Value l = lines.car(); l.is_pair(); l = l.cdr()) shown += l.car().str();
  EXPECT_EQ(shown, U"Hello " + chat.substr(6, 991) + U"... ");
  EXPECT_NO_THROW(redraw());
}

}  // namespace
}  // namespace tavimo::sessiontest
