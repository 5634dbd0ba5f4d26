// The request and reply shapes of every command.
#include <algorithm>
#include <cmath>
#include <set>

#include "tests/velquor/fixture.h"

namespace tavimo::velquor::test {
namespace {

using Protocol = SimTest;

// An alert record is a list of five or six fields: a real time, two strings, a fixnum, then either
// false or a string, and in the six-field form a trailing string. Any other length or field kind
// fails.
bool is_alert_record(const Value& r) {
  if (!is_list(r)) return false;
  auto f = list_to_vector(r);
  if (f.size() != 5 && f.size() != 6) return false;
  return f[0].is_real() && f[1].is_string() && f[2].is_string() && f[3].is_fixnum() &&
         (f[4].is_false() || f[4].is_string()) && (f.size() == 5 || f[5].is_string());
}

// A chat record has exactly four fields: a real time, two strings and a fixnum flag that must be 0
// or 1. A four-field record whose flag is 2 fails.
bool is_chat_record(const Value& r) {
  if (!is_list(r) || list_length(r) != 4) return false;
  auto f = list_to_vector(r);
  return f[0].is_real() && f[1].is_string() && f[2].is_string() && f[3].is_fixnum() &&
         (f[3].as_fixnum() == 0 || f[3].as_fixnum() == 1);
}

// Compares each record's first field, as a double, with the one before it. Equal times pass, and
// an empty or one-element list always passes. For example, times 30, 30, 10 pass, while 10, 30
// fails at i = 1.
bool newest_first(const Value& records) {
  auto v = list_to_vector(records);
  for (size_t i = 1; i < v.size(); ++i)
    if (v[i].car().to_double() > v[i - 1].car().to_double()) return false;
  return true;
}

TEST_F(Protocol, LoginReplyNamesTheUserAndCarriesListsAndServerTime) {
  // The PIN, the time and the host name all go as strings. A number in the time slot is rejected
  // in the malformed-request test.
  Value r = call({"LOGIN", "4711", "1765000000", "ward-pc"});
  ASSERT_TRUE(is_list(r));
  auto f = list_to_vector(r);
  // The fields, in order, are the name, the server time, the alert history, the reminders and the
  // chat history.
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[0].utf8(), "Amsel");
  ASSERT_TRUE(f[1].is_flonum());
  EXPECT_DOUBLE_EQ(f[1].as_flonum(), kT0);

  ASSERT_TRUE(is_list(f[2]));
  // The alert history must hold at least one record, so the record check and the age check below
  // have something to test.
  ASSERT_FALSE(f[2].is_null());
  for (const Value& a : list_to_vector(f[2])) EXPECT_TRUE(is_alert_record(a)) << write(a);
  EXPECT_TRUE(newest_first(f[2]));
  ASSERT_TRUE(is_list(f[4]));
  for (const Value& c : list_to_vector(f[4])) EXPECT_TRUE(is_chat_record(c)) << write(c);
  EXPECT_TRUE(newest_first(f[4]));
  // The history reaches back past the ages the client keeps (6 hours, 7 days).
  EXPECT_LT(list_to_vector(f[2]).back().car().to_double(), kT0 - 21600);
  EXPECT_LT(list_to_vector(f[4]).back().car().to_double(), kT0 - 604800);

  // Amsel's reminders: one time reminder, one phase reminder.
  auto rem = list_to_vector(f[3]);
  ASSERT_EQ(rem.size(), 2u);
  // The second reminder is checked whole: room, text and a fixnum. For the first, only its third
  // element is checked, and it must be a pair rather than a number.
  EXPECT_EQ(write(rem[1]), "(\"OR1\" \"Check Room\" 3)");
  EXPECT_TRUE(list_ref(rem[0], 2).is_pair());
}

TEST_F(Protocol, EveryPinOfTheUserTableLogsIn) {
  // Every entry of the simulator's user table, with time "0" and host "h", must get a reply whose
  // first element is that user's name.
  for (const auto& u : Sim::users()) {
    Value r = call({"LOGIN", u.pin, "0", "h"});
    ASSERT_TRUE(r.is_pair()) << u.pin;
    EXPECT_EQ(r.car().utf8(), u.name);
  }
  // One PIN lies below any four-digit demo threshold from "0100" up.
  EXPECT_TRUE(std::any_of(Sim::users().begin(), Sim::users().end(),
                          [](const UserPin& u) { return u.pin < std::string("0100"); }));
}

TEST_F(Protocol, MalformedRequestsAreAnsweredWithFalseAndRecordedWhenTheyCarryAPin) {
  // None of these has a string PIN in second place: a bare number, a bare string, the empty list,
  // an improper list and a one-element list.
  const std::vector<Value> without_pin = {
      Value(42),
      Value("LOGIN"),
      Value(),
      Value::cons(Value("GETROOMS"), Value("4711")),  // improper list
      list({Value("LOGIN")}),
  };
  for (const Value& req : without_pin) EXPECT_TRUE(velquor_handle(sim, req).is_false()) << write(req);
  EXPECT_TRUE(sim.requests().empty());
  // Each of these carries the valid PIN 4711 but breaks one rule. The faults are a non-string
  // command, an unknown command, a number where text is expected, missing or extra arguments, an
  // unknown user or room, an empty text, a malformed reminder or phonebook entry, an offer to
  // oneself, a transfer with no offer, and an unknown value key.
  const std::vector<Value> bad = {
      list({Value(1), Value("4711")}),
      list({Value("NOSUCHCOMMAND"), Value("4711")}),
      list({Value("LOGIN"), Value("4711"), Value(1765000000), Value("host")}),
      list({Value("LOGIN"), Value("4711"), Value("1765000000")}),
      list({Value("GETROOMS"), Value("4711"), Value("extra")}),
      list({Value("GETMESSAGES"), Value("4711"), Value("yesterday")}),
      list({Value("SENDMESSAGE"), Value("4711"), Value("Nobody"), Value("hello")}),
      list({Value("SENDMESSAGE"), Value("4711"), Value("Berg"), Value("")}),
      list({Value("SENDMESSAGE"), Value("4711"), Value("OR1"), list({Value("Okay")})}),
      list({Value("SENDMESSAGE"), Value("4711"), Value("OR99"), list({Value("Okay"), Value(kT0)})}),
      list({Value("SETMYROOMS"), Value("4711"), list({Value("OR1"), Value("OR99")})}),
      list({Value("SETMYROOMS"), Value("4711"), Value("OR1")}),
      list({Value("OFFERROOMS"), Value("4711"), Value("Amsel")}),
      list({Value("OFFERROOMS"), Value("4711"), Value("Nobody")}),
      list({Value("TRANSFERROOMS"), Value("4711"), Value("Berg")}),
      list({Value("UPDATEREMINDERS"), Value("4711"), list({list({Value("OR1"), Value("Check Room"), Value(7)})})}),
      list({Value("UPDATEREMINDERS"), Value("4711"),
            list({list({Value("OR1"), Value("Check Room"), list({Value(kT0)})})})}),
      list({Value("SETPHONEBOOK"), Value("4711"), list({list({Value("ICU")})})}),
      list({Value("GETWAVES"), Value("4711"), Value("OR9")}),
      list({Value("GETTRENDS"), Value("4711"), Value(3)}),
      list({Value("GETVALUE"), Value("4711"), Value("OR1")}),
      list({Value("GETVALUE"), Value("4711"), Value("OR1"), Value("no_such_value")}),
      list({Value("LOG"), Value("4711"), Value(5)}),
      list({Value("LOGOUT"), Value("4711")}),
  };
  for (const Value& req : bad) EXPECT_TRUE(velquor_handle(sim, req).is_false()) << write(req);
  // Every one is answered false, yet each leaves exactly one record, because each carries a user's
  // PIN.
  EXPECT_EQ(sim.requests().size(), bad.size());
  // A rejected change leaves the state as it was.
  EXPECT_EQ(strings(call({"GETMYROOMS", "4711"})), (std::vector<std::string>{"OR1", "OR2", "OR3"}));
  EXPECT_EQ(list_length(call({"GETREMINDERS", "4711"})), 2);
  EXPECT_EQ(list_length(call({"GETPHONEBOOK", "4711"})), 8);
}

// What is kept of a request is bounded however large the request: its first values, texts cut
// short, and "..." for the rest.
TEST_F(Protocol, RequestsAreRecordedAsBoundedSummaries) {
  ListBuilder many;
  for (int i = 0; i < 5000; i++) many.push(Value(i));
  Value shared("x");
  // Each level reuses the same node for both branches, so memory stays small, but written out in
  // full the tree would have 2^30 leaves. The summary must therefore stop without walking all of
  // it.
  for (int i = 0; i < 30; i++) shared = list({shared, shared});
  struct Case {
    const char* name;
    Value arg;
    std::string written;  // the recorded argument, written
  } cases[] = {
      {"small list kept whole", list({Value("OR1"), Value(2)}), "(\"OR1\" 2)"},
      {"long text", Value(std::string(3000, 'y')), "\"" + std::string(1024, 'y') + "...\""},
      {"long list", many.finish(), ""},
      {"shared structure 30 levels deep", shared, ""},
  };
  // Each case goes through LOG with the reply ignored; only the stored request is examined.
  for (const auto& c : cases) {
    velquor_handle(sim, list({Value("LOG"), Value("4711"), c.arg}));
    Value rec = sim.requests().back().request;
    // The stored request keeps its three top elements: command, PIN and argument.
    ASSERT_EQ(list_length(rec), 3) << c.name;
    EXPECT_EQ(write(list_ref(rec, 1)), "\"4711\"") << c.name;
    std::string w = write(list_ref(rec, 2));
    // An empty expected text means only the "..." marker is required. The exact cut of the long
    // list and of the deep tree is not fixed here.
    if (!c.written.empty()) {
      EXPECT_EQ(w, c.written) << c.name;
    } else {
      EXPECT_NE(w.find("..."), std::string::npos) << c.name;
    }
    // The long text, for example, is written as a quote, 1024 characters, "..." and a quote: 1029
    // characters, well under the bound.
    EXPECT_LT(w.size(), 2000u) << c.name;
  }
}

TEST_F(Protocol, AnUnknownPinGetsFalseForEveryCommand) {
  // Every request uses the unknown PIN 0000 with arguments of the accepted shapes, so a false
  // reply can only come from the PIN.
  const std::vector<std::vector<Value>> reqs = {
      {"LOGIN", "0000", "0", "h"},
      {"LOGOUT", "0000", kT0, Value(), Value()},
      {"GETMESSAGES", "0000", 0.0},
      {"SENDMESSAGE", "0000", "Berg", "hi"},
      {"GETUSERS", "0000"},
      {"GETROOMS", "0000"},
      {"GETMYROOMS", "0000"},
      {"SETMYROOMS", "0000", list({Value("OR1")})},
      {"OFFERROOMS", "0000", "Berg"},
      {"TRANSFERROOMS", "0000", "Berg"},
      {"GETREMINDERS", "0000"},
      {"UPDATEREMINDERS", "0000", Value()},
      {"GETPHONEBOOK", "0000"},
      {"SETPHONEBOOK", "0000", Value()},
      {"GETOVERVIEW", "0000"},
      {"GETWAVES", "0000", "OR1"},
      {"GETVALUE", "0000", "OR1", "phase"},
      {"GETTRENDS", "0000", "OR1"},
      {"LOG", "0000", "line"},
  };
  // Keeps the list in step with the count of commands the test expects to cover.
  ASSERT_EQ(reqs.size(), 19u);  // the whole command set
  for (const auto& r : reqs) EXPECT_TRUE(velquor_handle(sim, list_from(r)).is_false()) << r[0];
  // This includes LOGIN: an unknown PIN never creates a record.
  EXPECT_TRUE(sim.requests().empty()) << "requests without a user's PIN leave no record";
  // With the PIN of a user, the same requests are all accepted.
  for (auto r : reqs) {
    // r is a copy, so putting 4711 in place of the PIN leaves reqs unchanged.
    r[1] = Value("4711");
    if (r[0].utf8() == "OFFERROOMS") continue;     // leaves an offer behind; tested on its own
    if (r[0].utf8() == "TRANSFERROOMS") continue;  // needs an offer first
    // Any reply other than false counts as accepted.
    EXPECT_FALSE(velquor_handle(sim, list_from(r)).is_false()) << r[0];
  }
}

TEST_F(Protocol, MessagesReplyIsTheUpdateTimeFollowedByServerMessagesNewestFirst) {
  double since = login("5282");
  // Two messages are injected one second apart; the later one must come first in the reply.
  sim.inject("Berg", 1, "Chen:first");
  sim.advance_clock(1);
  sim.inject("Berg", 2, "OR4:SpO2 low|SpO2 87 %;HR 99 /min;etCO2 40 mmHg");
  sim.advance_clock(1);
  double update = 0;
  auto msgs = poll("5282", since, &update);
  ASSERT_EQ(msgs.size(), 2u);
  // The update time is the clock after the two one-second advances from kT0.
  EXPECT_EQ(update, kT0 + 2);
  for (const Value& m : msgs) {
    // Each message has three elements: time, text and the fixnum passed to inject.
    ASSERT_EQ(list_length(m), 3);
    EXPECT_GT(m.car().to_double(), since);
    EXPECT_LE(m.car().to_double(), update);
  }
  EXPECT_EQ(list_ref(msgs[0], 1).utf8(), "OR4:SpO2 low|SpO2 87 %;HR 99 /min;etCO2 40 mmHg");
  EXPECT_EQ(list_ref(msgs[0], 2).as_fixnum(), 2);
  EXPECT_EQ(list_ref(msgs[1], 1).utf8(), "Chen:first");
  EXPECT_EQ(list_ref(msgs[1], 2).as_fixnum(), 1);
  // Nothing new: the reply is the update time alone.
  Value again = call({"GETMESSAGES", "5282", update});
  ASSERT_TRUE(again.is_pair());
  EXPECT_TRUE(again.cdr().is_null());
}

TEST_F(Protocol, UsersReplyIsTwoListsOnlineFirst) {
  login("4711");
  // The first list is online users, the second the rest, each sorted by name; Amsel appears online
  // after the login above.
  Value r = call({"GETUSERS", "5282"});
  ASSERT_EQ(list_length(r), 2);
  EXPECT_EQ(strings(r.car()), (std::vector<std::string>{"Amsel", "Berg"}));
  EXPECT_EQ(strings(r.cdr().car()), (std::vector<std::string>{"Chen", "Dahl", "Demo", "Engel"}));
}

TEST_F(Protocol, RoomsReplyListsEveryRoomWithItsSubscribers) {
  Value r = call({"GETROOMS", "4711"});
  auto rooms = list_to_vector(r);
  // Twelve rooms in a fixed order, eight OR rooms then four P rooms; each entry is the room name
  // plus a sorted list of subscribers.
  ASSERT_EQ(rooms.size(), 12u);
  std::vector<std::string> names;
  for (const Value& e : rooms) {
    ASSERT_EQ(list_length(e), 2);
    names.push_back(e.car().utf8());
    auto subs = strings(e.cdr().car());
    EXPECT_TRUE(std::is_sorted(subs.begin(), subs.end()));
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"OR1", "OR2", "OR3", "OR4", "OR5", "OR6", "OR7", "OR8", "P1", "P2", "P3", "P4"}));
  EXPECT_EQ(write(rooms[0]), "(\"OR1\" (\"Amsel\" \"Demo\"))");
  // A room nobody subscribes to still appears, with an empty list.
  EXPECT_EQ(write(rooms[11]), "(\"P4\" ())");
}

TEST_F(Protocol, MyRoomsFollowSetMyRoomsInTheGivenOrder) {
  EXPECT_EQ(strings(call({"GETMYROOMS", "5282"})), (std::vector<std::string>{"OR4", "OR5"}));
  // The duplicate P4 is kept once, at its first position, so the result reads P4, OR2.
  EXPECT_TRUE(call({"SETMYROOMS", "5282", list({Value("P4"), Value("OR2"), Value("P4")})}).truthy());
  EXPECT_EQ(strings(call({"GETMYROOMS", "5282"})), (std::vector<std::string>{"P4", "OR2"}));
  // Index 11 is P4 and index 3 is OR4. After the change, Berg is listed under P4 and no longer
  // under OR4.
  EXPECT_EQ(write(list_ref(call({"GETROOMS", "5282"}), 11)), "(\"P4\" (\"Berg\"))");
  EXPECT_EQ(write(list_ref(call({"GETROOMS", "5282"}), 3)), "(\"OR4\" (\"Demo\"))");
  // An empty list removes every subscription, and GETMYROOMS then replies with the empty list.
  EXPECT_TRUE(call({"SETMYROOMS", "5282", Value()}).truthy());
  EXPECT_TRUE(call({"GETMYROOMS", "5282"}).is_null());
}

TEST_F(Protocol, RemindersAndPhonebookReplaceWholeAndReadBack) {
  // A reminder's third element is here either a list of a fractional time and a fixnum, or a bare
  // fixnum. Both read back equal, including the .5.
  Value rems = list({list({Value("OR2"), Value("Meeting"), list({Value(kT0 + 3600.5), Value(15)})}),
                     list({Value("OR3"), Value("Draw ABG"), Value(0)})});
  EXPECT_TRUE(call({"UPDATEREMINDERS", "5282", rems}).truthy());
  EXPECT_TRUE(equal(call({"GETREMINDERS", "5282"}), rems));
  // UPDATEREMINDERS replaces the whole set, so the empty list leaves no reminders.
  EXPECT_TRUE(call({"UPDATEREMINDERS", "5282", Value()}).truthy());
  EXPECT_TRUE(call({"GETREMINDERS", "5282"}).is_null());

  auto book = list_to_vector(call({"GETPHONEBOOK", "4711"}));
  ASSERT_EQ(book.size(), 8u);
  for (const Value& e : book) {
    ASSERT_EQ(list_length(e), 2);
    EXPECT_TRUE(e.car().is_string() && e.cdr().car().is_string());
  }
  // An entry of two empty strings is accepted and read back as it was.
  Value mine = list({list({Value("Zed"), Value("9")}), list({Value(""), Value("")})});
  EXPECT_TRUE(call({"SETPHONEBOOK", "4711", mine}).truthy());
  // The phonebook is set through one PIN and read back through another.
  EXPECT_TRUE(equal(call({"GETPHONEBOOK", "6393"}), mine));  // shared by every user
}

TEST_F(Protocol, OverviewHasOneElementPerRoomWithEightPairs) {
  auto rooms = list_to_vector(call({"GETOVERVIEW", "4711"}));
  ASSERT_EQ(rooms.size(), 12u);
  // Keys are compared by position, so their order is part of the reply shape.
  const std::vector<std::string> keys = {"phase",  "hr",       "hr_source", "spo2",
                                         "co2_et", "nibp_sys", "nibp_dia",  "nibp_mean"};
  for (const Value& e : rooms) {
    ASSERT_TRUE(e.car().is_string());
    auto pairs = list_to_vector(e.cdr());
    ASSERT_EQ(pairs.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      ASSERT_EQ(list_length(pairs[i]), 2);
      EXPECT_EQ(pairs[i].car().utf8(), keys[i]);
    }
    // Each pair holds its value as the second element; the phase is a fixnum from 0 to 3.
    const Value& phase = pairs[0].cdr().car();
    ASSERT_TRUE(phase.is_fixnum());
    EXPECT_GE(phase.as_fixnum(), 0);
    EXPECT_LE(phase.as_fixnum(), 3);
    const Value& hr = pairs[1].cdr().car();
    const Value& source = pairs[2].cdr().car();
    EXPECT_TRUE(hr.is_false() || hr.is_fixnum());
    const std::set<std::string> sources = {"ECG1", "PLETH", "BP1"};
    EXPECT_TRUE(source.is_false() || sources.count(source.utf8()));
    // Heart rate and its source are either both present or both false.
    EXPECT_EQ(hr.is_false(), source.is_false());
    const Value& co2 = pairs[4].cdr().car();
    EXPECT_TRUE(co2.is_false() || co2.is_flonum());
  }
}

TEST_F(Protocol, WavesReplyIsOneStoreRecordWithOneSecondPerChannel) {
  const std::string room = room_where(true);
  ASSERT_FALSE(room.empty());
  Value r = call({"GETWAVES", "4711", room});
  ASSERT_EQ(list_length(r), 1);
  auto rec = list_to_vector(r.car());
  // The record holds the room name, then four waveform channels, then eight value pairs.
  ASSERT_EQ(rec.size(), 1u + 4u + 8u);
  EXPECT_EQ(rec[0].utf8(), room);
  const std::vector<std::pair<std::string, int64_t>> channels = {
      {"ECG1", 300}, {"PLETH", 100}, {"CO2", 25}, {"INVP1", 100}};
  for (size_t i = 0; i < channels.size(); ++i) {
    EXPECT_EQ(rec[i + 1].car().utf8(), channels[i].first);
    const Value& samples = rec[i + 1].cdr().car();
    EXPECT_EQ(list_length(samples), channels[i].second) << channels[i].first;
    for (const Value& s : list_to_vector(samples)) ASSERT_TRUE(s.is_flonum());
  }
  // The value pairs run from phase at index 5 to nibp_mean at index 12, the same first and last
  // keys as the overview.
  EXPECT_EQ(rec[5].car().utf8(), "phase");
  EXPECT_EQ(rec[12].car().utf8(), "nibp_mean");
}

TEST_F(Protocol, ValueRepliesAreNumbersOrTextOrFalse) {
  const std::string room = room_where(true);
  ASSERT_FALSE(room.empty());
  Value temp = call({"GETVALUE", "4711", room, "temp1"});
  ASSERT_TRUE(temp.is_flonum());
  // The temperature has at most one decimal: times ten, it is a whole number, for example 36.7
  // gives 367.
  EXPECT_DOUBLE_EQ(temp.as_flonum() * 10, std::round(temp.as_flonum() * 10));
  Value name = call({"GETVALUE", "4711", room, "aa_name"});
  const std::set<std::string> agents = {"SEV", "DES", "ISO", "NONE"};
  EXPECT_TRUE(name.is_string() && agents.count(name.utf8()));
  for (const char* key : {"p1_mean", "p1_dia", "p1_sys"}) {
    Value v = call({"GETVALUE", "4711", room, key});
    EXPECT_TRUE(v.is_fixnum() || v.is_false()) << key;
  }
  EXPECT_TRUE(call({"GETVALUE", "4711", room, "hr"}).is_fixnum());
  const std::string empty = room_where(false);
  // This is only checked when the fixture has an unoccupied room; there, every listed key is
  // false.
  if (!empty.empty()) {
    for (const char* key : {"temp1", "aa_et", "aa_name", "p1_mean", "p1_dia", "p1_sys", "hr"})
      EXPECT_TRUE(call({"GETVALUE", "4711", empty, key}).is_false()) << key;
  }
}

TEST_F(Protocol, TrendsReplyIsNineteenFloatVectorsOfHalfAnHour) {
  Value r = call({"GETTRENDS", "4711", "OR1"});
  auto pairs = list_to_vector(r);
  // There are nineteen pairs, each named after its source with "-trend" added, each holding a
  // float32 vector of 180 entries.
  ASSERT_EQ(pairs.size(), 19u);
  const std::vector<std::string> sources = {
      "hr_ecg", "pr",  "spo2",  "co2_et", "nibp_sys", "nibp_dia", "nibp_mean", "p1_sys", "p1_dia", "p1_mean",
      "co2_rr", "bis", "temp1", "o2_et",  "o2_fi",    "n2o_et",   "n2o_fi",    "aa_et",  "aa_fi"};
  for (size_t i = 0; i < pairs.size(); ++i) {
    ASSERT_EQ(list_length(pairs[i]), 2);
    EXPECT_EQ(pairs[i].car().utf8(), sources[i] + "-trend");
    const Value& v = pairs[i].cdr().car();
    ASSERT_TRUE(v.is_hvector());
    EXPECT_EQ(v.hkind(), HKind::F32);
    EXPECT_EQ(v.hlength(), 180u);
  }
}

TEST_F(Protocol, LogLinesAreKeptWithTheUserAndTime) {
  sim.advance_clock(5);
  // LOG must reply with true itself, not merely some truthy value.
  EXPECT_EQ(call({"LOG", "4711", "Screen: Overview"}).kind(), Kind::True);
  EXPECT_EQ(call({"LOG", "5282", "Message: Okay"}).kind(), Kind::True);
  auto lines = sim.log_lines();
  ASSERT_EQ(lines.size(), 2u);
  // Lines are kept in call order, with the user's name rather than the PIN, and the clock time
  // after the five-second advance.
  EXPECT_EQ(lines[0].user, "Amsel");
  EXPECT_EQ(lines[0].line, "Screen: Overview");
  EXPECT_EQ(lines[0].time, kT0 + 5);
  EXPECT_EQ(lines[1].user, "Berg");
}

}  // namespace
}  // namespace tavimo::velquor::test
