// Messages, sessions, room offers, reminders and the request record.
#include <algorithm>
#include <atomic>
#include <thread>

#include "core/number.h"
#include "tests/velquor/fixture.h"

namespace tavimo::velquor::test {
namespace {

using Messaging = SimTest;

// The sender's name and a colon are put in front of the text, and the colon inside "10:30" must
// come through unchanged. Login returns the session's start time, which each later poll uses as
// its `since`.
TEST_F(Messaging, ChatIsRelayedOnceWithItsColons) {
  double amsel = login("4711");
  double berg = login("5282");
  (void)amsel;
  // SENDMESSAGE answers #t once the message is queued. The recipient here is given by user name,
  // not by pin.
  EXPECT_EQ(call({"SENDMESSAGE", "4711", "Berg", "Meet at 10:30"}).kind(), Kind::True);
  double update = 0;
  auto msgs = poll("5282", berg, &update);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(list_ref(msgs[0], 1).utf8(), "Amsel:Meet at 10:30");
  // Field 2 of a message is its priority, and a chat carries priority 1.
  EXPECT_EQ(list_ref(msgs[0], 2).as_fixnum(), 1);
  // Polling again from the returned update time gives nothing. This shows that a message is handed
  // out only once for each `since` window.
  EXPECT_TRUE(poll("5282", update).empty());
  EXPECT_TRUE(poll("4711", amsel).empty());  // the sender gets no copy
}

// The clock is never advanced here, so a reply and a later message can share one clock reading.
// The checks below require the message time to lie after the earlier update and no later than the
// new one.
TEST_F(Messaging, AMessageMadeAtTheSameClockTimeAsAReplyIsNotLost) {
  // The clock stands still: a message created after a reply still carries a later time.
  double since = login("5282");
  double update = 0;
  EXPECT_TRUE(poll("5282", since, &update).empty());
  sim.inject("Berg", 3, "OR4:Desaturation|SpO2 74 %;HR 120 /min;etCO2 35 mmHg");
  double update2 = 0;
  auto msgs = poll("5282", update, &update2);
  ASSERT_EQ(msgs.size(), 1u);
  // Strictly greater than the previous update time, or a poll from `update` would skip it.
  EXPECT_GT(msgs[0].car().to_double(), update);
  // The new update time must cover the message, so the poll from `update2` that follows sees
  // nothing more.
  EXPECT_LE(msgs[0].car().to_double(), update2);
  EXPECT_TRUE(poll("5282", update2).empty());
}

// A page goes to every subscriber of the room and returns how many were reached, or -1 for an
// unknown room. The text has the form "room:body|" followed by three readings split by two
// semicolons, or by "No patient" when the room is empty.
TEST_F(Messaging, PagesReachTheRoomsSubscribersWithVitalSigns) {
  const std::string room = "OR1";  // Amsel and Demo follow it
  double a = login("4711"), b = login("5282"), d = login("0042");
  EXPECT_EQ(sim.page(room, 3, "Cardiac arrest"), 2);
  auto ma = poll("4711", a), mb = poll("5282", b), md = poll("0042", d);
  ASSERT_EQ(ma.size(), 1u);
  EXPECT_TRUE(mb.empty());
  ASSERT_EQ(md.size(), 1u);
  // Both subscribers get the identical record, time included.
  EXPECT_TRUE(equal(ma[0], md[0]));
  const std::string text = list_ref(ma[0], 1).utf8();
  EXPECT_EQ(list_ref(ma[0], 2).as_fixnum(), 3);
  // `rfind(prefix, 0) == 0` is a starts-with test.
  ASSERT_EQ(text.rfind("OR1:Cardiac arrest|", 0), 0u) << text;
  std::string extra = text.substr(text.find('|') + 1);
  // Whether the room is occupied depends on the seed, so both outcomes are accepted.
  if (sim.readings(room)->occupied) {
    EXPECT_EQ(std::count(extra.begin(), extra.end(), ';'), 2) << extra;
    EXPECT_NE(extra.find(" /min"), std::string::npos);
    EXPECT_NE(extra.find("SpO2 "), std::string::npos);
  } else {
    EXPECT_EQ(extra, "No patient");
  }
  EXPECT_EQ(sim.page("OR42", 2, "x"), -1);
}

// An inject target can be a user name, a room name (which reaches that room's subscribers) or "*"
// (everyone). The return value is the number reached, and an unknown name reaches 0. Berg gets the
// messages without logging in.
TEST_F(Messaging, InjectReachesAUserARoomOrEveryone) {
  EXPECT_EQ(sim.inject("Chen", 1, "Dahl:hi"), 1);
  EXPECT_EQ(sim.inject("OR4", 2, "OR4:Check Room"), 2);  // Berg and Demo
  EXPECT_EQ(sim.inject("*", 1, "Engel:All hands"), 6);
  EXPECT_EQ(sim.inject("Nobody", 1, "x:y"), 0);
  // With the clock standing still, the message injected later is listed first.
  EXPECT_EQ(texts(poll("5282", 0.0)), (std::vector<std::string>{"Engel:All hands", "OR4:Check Room"}));
}

// LOGOUT hands over the client's alert and chat lists. The next LOGIN returns them in reply slots
// 2 and 4, with messages that arrived in the meantime put in front, newest first. An alert record
// is (time room text priority answer [readings]); the text after '|' becomes the readings element.
TEST_F(Messaging, LogoutListsComeBackAtLoginWithTheMessagesOfTheMeantimeInFront) {
  double u = login("5282");
  Value alerts = list({list({Value(kT0 - 60), Value("OR4"), Value("Tachycardia"), Value(-8), Value("Okay"),
                             Value("HR 131 /min;SpO2 97 %;NIBP 120/80 (93) mmHg")})});
  Value chats = list({list({Value(kT0 - 30), Value("Chen"), Value("ok"), Value(1)})});
  EXPECT_EQ(call({"LOGOUT", "5282", u, alerts, chats}).kind(), Kind::True);

  // Each step forward gives the next injected message its own distinct time.
  sim.advance_clock(10);
  sim.inject("Berg", 2, "OR5:Hypotension|NIBP 80/44 (56) mmHg;HR 90 /min;SpO2 98 %");
  sim.advance_clock(10);
  sim.inject("Berg", 1, "Chen:Where are you: OR5?");
  // Berg's own message is not folded into Berg's chat list: the list holds only two chats.
  sim.inject("Berg", 1, "Berg:my own message");
  sim.inject("Berg", 2, "OR4:Check Room");
  sim.advance_clock(10);

  Value r = call({"LOGIN", "5282", "0", "h"});
  // Slot 2 of the LOGIN reply holds the alerts, slot 4 the chats and slot 1 the session time.
  auto a = list_to_vector(list_ref(r, 2));
  ASSERT_EQ(a.size(), 3u);
  // `cdr()` drops the message time, which this test does not pin down. Folded alerts get #f as
  // their answer.
  EXPECT_EQ(write(a[0].cdr()), "(\"OR4\" \"Check Room\" 2 #f)");
  EXPECT_EQ(write(a[1].cdr()), "(\"OR5\" \"Hypotension\" 2 #f \"NIBP 80/44 (56) mmHg;HR 90 /min;SpO2 98 %\")");
  EXPECT_TRUE(equal(a[2], list_ref(alerts, 0)));
  auto c = list_to_vector(list_ref(r, 4));
  ASSERT_EQ(c.size(), 2u);
  // Only the first colon splits sender from text, so "OR5?" keeps its colon.
  EXPECT_EQ(write(c[0].cdr()), "(\"Chen\" \"Where are you: OR5?\" 0)");
  EXPECT_TRUE(equal(c[1], list_ref(chats, 0)));
  // The folded messages are not handed out again by the next message request.
  EXPECT_TRUE(poll("5282", list_ref(r, 1).to_double()).empty());
}

// Lists far longer than the mailbox are kept whole, the oldest records (unanswered alerts among
// them) included.
TEST_F(Messaging, LongLogoutListsAreKeptWhole) {
  // Both lists run newest first, with times counting down from kT0-1. Priorities alternate between
  // 2 and -8 so that records of both signs are carried.
  double u = login("5282");
  ListBuilder alerts, chats;
  for (int i = 0; i < 3000; ++i) {
    alerts.push(list({Value(kT0 - 1 - i), Value("OR4"), Value("SpO2 low"), Value(i % 2 ? 2 : -8), Value(false)}));
    chats.push(list({Value(kT0 - 1 - i), Value("Chen"), Value("line " + std::to_string(i)), Value(0)}));
  }
  Value a = alerts.finish(), c = chats.finish();
  EXPECT_EQ(call({"LOGOUT", "5282", u, a, c}).kind(), Kind::True);
  Value r = call({"LOGIN", "5282", "0", "h"});
  // Compared whole: not one of the 3000 records is dropped or reordered.
  EXPECT_TRUE(equal(list_ref(r, 2), a));
  EXPECT_TRUE(equal(list_ref(r, 4), c));
}

// Lists of any shape are kept as they came: elements that are no records, an improper list, a
// value that is no list; new messages go in front of them.
TEST_F(Messaging, LogoutListsOfAnyShapeComeBackAsTheyWent) {
  // The alerts here are an improper list, (record 5 . "end"), and the chats mix a record with a
  // number, a string and the empty list.
  double u = login("5282");
  const Value record = list({Value(kT0 - 1), Value("OR4"), Value("x"), Value(2), Value(false)});
  const Value a = Value::cons(record, Value::cons(Value(5), Value("end")));
  const Value c =
      list({list({Value(kT0 - 1), Value("Chen"), Value("hi"), Value(7)}), Value(5), Value("s"), Value::null()});
  EXPECT_EQ(call({"LOGOUT", "5282", u, a, c}).kind(), Kind::True);
  Value r = call({"LOGIN", "5282", "0", "h"});
  EXPECT_EQ(write(list_ref(r, 2)), write(a));
  EXPECT_EQ(write(list_ref(r, 4)), write(c));

  // The new session's time from the LOGIN reply is what the next LOGOUT hands back.
  u = list_ref(r, 1).to_double();
  // With a bare 9 as the alert "list", the new alert is consed onto it, so the cdr writes as "9".
  EXPECT_EQ(call({"LOGOUT", "5282", u, Value(9), c}).kind(), Kind::True);
  sim.inject("Berg", 2, "OR4:Check Room");
  r = call({"LOGIN", "5282", "0", "h"});
  ASSERT_TRUE(list_ref(r, 2).is_pair());
  EXPECT_EQ(list_ref(list_ref(r, 2).car(), 2).utf8(), "Check Room");
  EXPECT_EQ(write(list_ref(r, 2).cdr()), "9");
}

// A session that polled a message and then vanished without LOGOUT still gets that message back in
// the alert list at its next login.
TEST_F(Messaging, AClientThatNeverLoggedOutGetsTheMessagesOfItsLostSessionAtLogin) {
  double u = login("5282");
  sim.inject("Berg", 2, "OR4:Check Room");
  EXPECT_EQ(poll("5282", u).size(), 1u);  // seen by a session that then dies
  sim.advance_clock(100);
  Value r = call({"LOGIN", "5282", "0", "h"});
  auto a = list_to_vector(list_ref(r, 2));
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(list_ref(a[0], 2).utf8(), "Check Room");
  // and only once
  Value r2 = call({"LOGIN", "5282", "0", "h"});
  // The same length at a second login shows that the lost session's messages were folded in only
  // once.
  EXPECT_EQ(list_length(list_ref(r2, 2)), list_length(list_ref(r, 2)));
}

// GETUSERS returns the online names in its car, and asking counts as being online. Quiet for 31
// seconds drops a user, and LOGOUT drops a user at once.
TEST_F(Messaging, UsersAreOnlineWhileTheyAskAndUntilLogout) {
  auto online = [&](const char* pin) { return strings(call({"GETUSERS", pin}).car()); };
  EXPECT_EQ(online("4711"), (std::vector<std::string>{"Amsel"}));
  login("5282");
  EXPECT_EQ(online("4711"), (std::vector<std::string>{"Amsel", "Berg"}));
  sim.advance_clock(31);
  EXPECT_EQ(online("4711"), (std::vector<std::string>{"Amsel"}));  // Berg went quiet
  login("5282");
  // LOGOUT accepts #f for both lists.
  EXPECT_EQ(call({"LOGOUT", "5282", kT0, Value(false), Value(false)}).kind(), Kind::True);
  EXPECT_EQ(online("4711"), (std::vector<std::string>{"Amsel"}));
}

// The full offer round trip: the offer arrives as "sender:Transfer rooms?|rooms" at priority 2. A
// logged-in receiver accepts by sending "Transfer accepted" and then TRANSFERROOMS, which moves
// every offered room and uses up the offer.
TEST_F(Messaging, AcceptedOfferMovesTheRoomsBetweenLoggedInUsers) {
  double a = login("4711"), b = login("5282");
  EXPECT_EQ(call({"OFFERROOMS", "4711", "Berg"}).kind(), Kind::True);
  // Passing `&b` moves `b` on, so the acceptance check below starts after the offer.
  auto mb = poll("5282", b, &b);
  ASSERT_EQ(mb.size(), 1u);
  EXPECT_EQ(list_ref(mb[0], 1).utf8(), "Amsel:Transfer rooms?|OR1, OR2, OR3");
  EXPECT_EQ(list_ref(mb[0], 2).as_fixnum(), 2);
  // A logged-in receiver answers for itself: nothing happens until then.
  sim.advance_clock(60);
  EXPECT_TRUE(poll("4711", a).empty());

  EXPECT_EQ(call({"SENDMESSAGE", "5282", "Amsel", "Transfer accepted"}).kind(), Kind::True);
  EXPECT_EQ(call({"TRANSFERROOMS", "5282", "Amsel"}).kind(), Kind::True);
  // After the move, Berg's rooms OR4 and OR5 join the three received ones in name order.
  EXPECT_EQ(strings(call({"GETMYROOMS", "5282"})), (std::vector<std::string>{"OR1", "OR2", "OR3", "OR4", "OR5"}));
  EXPECT_TRUE(call({"GETMYROOMS", "4711"}).is_null());
  EXPECT_EQ(texts(poll("4711", a)), (std::vector<std::string>{"Berg:Transfer accepted"}));
  EXPECT_TRUE(call({"TRANSFERROOMS", "5282", "Amsel"}).is_false());  // the offer is used up
  // The first GETROOMS entry is OR1 with its subscribers, and Berg has now replaced Amsel there.
  EXPECT_EQ(write(list_ref(call({"GETROOMS", "5282"}), 0)), "(\"OR1\" (\"Berg\" \"Demo\"))");
}

// An acceptance sent before TRANSFERROOMS is held back until the rooms have moved. If
// TRANSFERROOMS comes first, the acceptance is delivered straight away.
TEST_F(Messaging, TheOffererIsToldOfAnAcceptanceOnlyOnceTheRoomsHaveMoved) {
  double a = login("4711"), b = login("5282");
  call({"OFFERROOMS", "4711", "Berg"});
  poll("5282", b, &b);
  // "Transfer accepted" before "TRANSFERROOMS": the offerer must not fetch its rooms yet.
  EXPECT_EQ(call({"SENDMESSAGE", "5282", "Amsel", "Transfer accepted"}).kind(), Kind::True);
  EXPECT_TRUE(poll("4711", a).empty());
  EXPECT_EQ(strings(call({"GETMYROOMS", "4711"})), (std::vector<std::string>{"OR1", "OR2", "OR3"}));
  EXPECT_EQ(call({"TRANSFERROOMS", "5282", "Amsel"}).kind(), Kind::True);
  EXPECT_EQ(texts(poll("4711", a, &a)), (std::vector<std::string>{"Berg:Transfer accepted"}));
  EXPECT_TRUE(call({"GETMYROOMS", "4711"}).is_null());
  // In the order TRANSFERROOMS first, the acceptance goes out at once.
  call({"OFFERROOMS", "5282", "Amsel"});
  EXPECT_EQ(call({"TRANSFERROOMS", "4711", "Berg"}).kind(), Kind::True);
  EXPECT_EQ(call({"SENDMESSAGE", "4711", "Berg", "Transfer accepted"}).kind(), Kind::True);
  EXPECT_EQ(texts(poll("5282", b)), (std::vector<std::string>{"Amsel:Transfer accepted"}));
}

// Once "Transfer rejected" is sent, TRANSFERROOMS fails and the offerer keeps its rooms.
TEST_F(Messaging, ARejectedOfferCannotBeTakenUp) {
  login("4711");
  login("5282");
  call({"OFFERROOMS", "4711", "Berg"});
  EXPECT_EQ(call({"SENDMESSAGE", "5282", "Amsel", "Transfer rejected"}).kind(), Kind::True);
  EXPECT_TRUE(call({"TRANSFERROOMS", "5282", "Amsel"}).is_false());
  EXPECT_EQ(strings(call({"GETMYROOMS", "4711"})), (std::vector<std::string>{"OR1", "OR2", "OR3"}));
}

// An offline recipient answers by itself somewhere after 14 and by 16 seconds. Whether it accepts
// depends on the simulation, so each branch checks that the rooms ended up on the matching side.
TEST_F(Messaging, AnOfflineColleagueAnswersAnOfferByItself) {
  double a = login("4711");
  EXPECT_EQ(call({"OFFERROOMS", "4711", "Engel"}).kind(), Kind::True);
  sim.advance_clock(14);
  EXPECT_TRUE(poll("4711", a).empty());
  sim.advance_clock(2);
  auto msgs = texts(poll("4711", a));
  ASSERT_EQ(msgs.size(), 1u);
  auto mine = strings(call({"GETMYROOMS", "4711"}));
  auto engel = sim.rooms_of("Engel");
  if (msgs[0] == "Engel:Transfer accepted") {
    EXPECT_TRUE(mine.empty());
    EXPECT_EQ(engel, (std::vector<std::string>{"OR1", "OR2", "OR3"}));
  } else {
    EXPECT_EQ(msgs[0], "Engel:Transfer rejected");
    EXPECT_EQ(mine, (std::vector<std::string>{"OR1", "OR2", "OR3"}));
    EXPECT_TRUE(engel.empty());
  }
}

// 601 s is just past ten minutes, and after that the offer can no longer be taken up.
TEST_F(Messaging, AnOfferExpiresAfterTenMinutes) {
  login("4711");
  login("5282");
  call({"OFFERROOMS", "4711", "Berg"});
  sim.advance_clock(601);
  EXPECT_TRUE(call({"TRANSFERROOMS", "5282", "Amsel"}).is_false());
}

// A SENDMESSAGE whose body is the list (answer alert-time) and whose target is a room is stored as
// an answer. It is not delivered as a message.
TEST_F(Messaging, AlertAnswersAreKeptAndNotRelayed) {
  double d = login("0042");
  EXPECT_EQ(call({"SENDMESSAGE", "0042", "OR3", list({Value("Okay"), Value(kT0 - 5)})}).kind(), Kind::True);
  auto answers = sim.answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].user, "Demo");
  EXPECT_EQ(answers[0].to, "OR3");
  EXPECT_EQ(answers[0].answer, "Okay");
  // `eqv` compares the alert time as a number value.
  EXPECT_TRUE(eqv(answers[0].alert_time, Value(kT0 - 5)));
  EXPECT_TRUE(poll("0042", d).empty());
}

// A time reminder is (room text (due-time repeat-minutes)). The OR4 reminder is due at +60.5 s, so
// it is not there at 60 s and is there at 61 s. The OR5 reminder, with repeat 0, fires once at +90
// s with priority 2 and is then removed.
TEST_F(Messaging, TimeRemindersFallDueAndRepeatOrLeave) {
  double since = login("5282");
  Value rems = list({list({Value("OR4"), Value("Check Room"), list({Value(kT0 + 60.5), Value(15)})}),
                     list({Value("OR5"), Value("Draw ABG"), list({Value(kT0 + 90.0), Value(0)})})});
  call({"UPDATEREMINDERS", "5282", rems});
  sim.advance_clock(60);
  EXPECT_TRUE(poll("5282", since).empty());
  sim.advance_clock(1);
  EXPECT_EQ(texts(poll("5282", since, &since)), (std::vector<std::string>{"OR4:Check Room"}));
  sim.advance_clock(30);
  auto msgs = poll("5282", since, &since);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(list_ref(msgs[0], 1).utf8(), "OR5:Draw ABG");
  EXPECT_EQ(list_ref(msgs[0], 2).as_fixnum(), 2);
  // The repeating one moved on by 15 minutes; the single one is gone.
  EXPECT_EQ(write(call({"GETREMINDERS", "5282"})),
            "((\"OR4\" \"Check Room\" (" + number_to_string(Value(kT0 + 60.5 + 900)) + " 15)))");
}

// A phase reminder is (room text phase). Phases run 0 to 3 and wrap, so a room in phase 3 is
// waiting for phase 0. The loop steps 30 s at a time for at most 1080 steps (nine hours) until the
// room changes phase.
TEST_F(Messaging, APhaseReminderFallsDueWhenItsRoomEntersThePhase) {
  const std::string room = "OR2";
  int now_phase = sim.readings(room)->phase;
  int next = (now_phase + 1) % 4;
  double since = login("4711");
  call({"UPDATEREMINDERS", "4711", list({list({Value(room), Value("Meeting"), Value(next)})})});
  int steps = 0;
  while (sim.readings(room)->phase == now_phase && steps < 3 * 360) {
    sim.advance_clock(30);
    // Without a request every 30 s or less, the user would drop offline.
    call({"GETUSERS", "4711"});  // stays online
    ++steps;
  }
  ASSERT_EQ(sim.readings(room)->phase, next);
  auto msgs = texts(poll("4711", since));
  // Fired exactly once, and the reminder list is empty afterwards.
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(), room + ":Meeting"), 1);
  EXPECT_TRUE(call({"GETREMINDERS", "4711"}).is_null());
}

// Each request is recorded with the clock time at which it was received. The record keeps its own
// copy of the request, so editing the caller's Value afterwards leaves it as it was.
TEST_F(Messaging, EveryRequestIsRecordedAsReceived) {
  Value req = list({Value("LOG"), Value("4711"), Value("Screen: Trends")});
  velquor_handle(sim, req);
  sim.advance_clock(2.5);
  call({"LOGOUT", "4711", kT0, Value(), Value()});
  req.car().str_mut() = U"CHANGED";  // the record holds its own copy
  auto rec = sim.requests();
  ASSERT_EQ(rec.size(), 2u);
  EXPECT_EQ(write(rec[0].request), "(\"LOG\" \"4711\" \"Screen: Trends\")");
  EXPECT_EQ(rec[0].time, kT0);
  EXPECT_EQ(rec[1].request.car().utf8(), "LOGOUT");
  EXPECT_EQ(rec[1].time, kT0 + 2.5);
}

// Editing a reply in place must not change what the next request returns.
TEST_F(Messaging, RepliesShareNothingWithTheServersState) {
  Value r = call({"GETREMINDERS", "4711"});
  r.car().car().str_mut() = U"XXX";
  EXPECT_EQ(list_ref(call({"GETREMINDERS", "4711"}), 0).car().utf8(), "OR2");
}

// Requests from several threads at once: the lock keeps the simulation whole.
TEST(MessagingThreads, ConcurrentRequestsAreAllAnsweredAndRecorded) {
  // Four threads each run 200 rounds of four requests, while only thread 0 moves the clock. That
  // makes 3200 recorded requests, and 800 chats sent to Engel.
  Sim sim(quiet_config());
  const char* pins[] = {"4711", "5282", "6393", "7404"};
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::string pin = pins[t];
      for (int i = 0; i < 200; ++i) {
        Value r1 = velquor_handle(sim, list({Value("GETMESSAGES"), Value(pin), Value(0.0)}));
        Value r2 = velquor_handle(sim, list({Value("GETOVERVIEW"), Value(pin)}));
        Value r3 = velquor_handle(sim, list({Value("SENDMESSAGE"), Value(pin), Value("Engel"), Value("hi")}));
        Value r4 = velquor_handle(sim, list({Value("GETWAVES"), Value(pin), Value("OR" + std::to_string(t + 1))}));
        // A count of 12 for GETOVERVIEW and 1 for GETWAVES are the reply shapes expected under
        // load.
        if (!r1.is_pair() || list_length(r2) != 12 || r3.kind() != Kind::True || list_length(r4) != 1) ++bad;
        if (t == 0) sim.advance_clock(0.5);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(sim.requests().size(), 4u * 200u * 4u);
  Value r = velquor_handle(sim, list({Value("GETMESSAGES"), Value("8515"), Value(0.0)}));
  // Polling from 0 for pin 8515 must return every one of the 800 chats, so none were lost between
  // threads.
  EXPECT_EQ(list_length(r.cdr()), 800);
}

}  // namespace
}  // namespace tavimo::velquor::test
