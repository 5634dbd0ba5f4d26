// The dialects: the latitude of the protocol that the server may use, switched on one by one.
#include <algorithm>

#include "tests/velquor/fixture.h"

namespace tavimo::velquor::test {
namespace {

using Dialects = SimTest;

TEST_F(Dialects, RoomFieldsFollowTheSubscribersAndChangeNothingElse) {
  Value plain = call({"GETROOMS", "4711"});
  sim.set_dialect(Dialect{.room_fields = true});
  Value rich = call({"GETROOMS", "4711"});
  ASSERT_EQ(list_length(rich), list_length(plain));
  EXPECT_EQ(write(list_ref(rich, 0)), R"(("OR1" ("Amsel" "Demo") "bed 0" 0))");
  EXPECT_EQ(write(list_ref(rich, 11)), R"(("P4" () "bed 11" 11))");
  for (int64_t i = 0; i < list_length(plain); ++i) {
    EXPECT_EQ(list_length(list_ref(rich, i)), 4);
    EXPECT_TRUE(equal(list_ref(rich, i).car(), list_ref(plain, i).car()));
    EXPECT_TRUE(equal(list_ref(list_ref(rich, i), 1), list_ref(list_ref(plain, i), 1)));
  }
  sim.set_dialect(Dialect{});
  EXPECT_TRUE(equal(call({"GETROOMS", "4711"}), plain));
}

TEST_F(Dialects, ABareOfferLeavesTheRoomsOut) {
  double b = login("5282");
  sim.set_dialect(Dialect{.bare_offers = true});
  EXPECT_EQ(call({"OFFERROOMS", "4711", "Berg"}).kind(), Kind::True);
  auto mb = poll("5282", b, &b);
  ASSERT_EQ(mb.size(), 1u);
  EXPECT_EQ(list_ref(mb[0], 1).utf8(), "Amsel:Transfer rooms?");
  EXPECT_EQ(list_ref(mb[0], 2).as_fixnum(), 2);
  // The offer is as good as one with the rooms listed.
  EXPECT_EQ(call({"TRANSFERROOMS", "5282", "Amsel"}).kind(), Kind::True);
  EXPECT_EQ(strings(call({"GETMYROOMS", "5282"})), (std::vector<std::string>{"OR1", "OR2", "OR3", "OR4", "OR5"}));
}

// Each answer in turn: the five commands whose answer a client does not use answer it where they
// succeed, still do their work, and still answer false where they fail.
TEST_F(Dialects, CommandsWithAnUnusedAnswerAnswerTheChosenValueOnSuccessOnly) {
  double b = login("5282");
  const Value answers[] = {Value(false), Value::null(), Value(0), Value(2.5), Value("done"), list({Value("ok")})};
  int round = 0;
  for (const Value& answer : answers) {
    SCOPED_TRACE(write(answer));
    sim.set_dialect(Dialect{.answer = answer});
    const std::string chat = "Coffee " + std::to_string(round);
    const std::string room = round % 2 ? "OR2" : "OR3";
    const std::string entry = "Ward " + std::to_string(round++);
    EXPECT_TRUE(equal(call({"SENDMESSAGE", "4711", "Berg", chat}), answer));
    EXPECT_TRUE(equal(call({"SENDMESSAGE", "4711", "OR1", list({Value("Okay"), Value(kT0)})}), answer));
    EXPECT_TRUE(equal(call({"SETMYROOMS", "4711", list({Value(room)})}), answer));
    EXPECT_TRUE(equal(call({"OFFERROOMS", "4711", "Berg"}), answer));
    EXPECT_TRUE(equal(call({"SETPHONEBOOK", "4711", list({list({Value(entry), Value("1234")})})}), answer));

    EXPECT_EQ(strings(call({"GETMYROOMS", "4711"})), std::vector<std::string>{room});
    EXPECT_EQ(write(call({"GETPHONEBOOK", "4711"})), "((\"" + entry + "\" \"1234\"))");
    auto mail = texts(poll("5282", b, &b));
    EXPECT_EQ(mail, (std::vector<std::string>{"Amsel:Transfer rooms?|" + room, "Amsel:" + chat}));
    EXPECT_EQ(sim.answers().size(), static_cast<size_t>(round));
    // Berg takes over the rooms offered; a second transfer finds no offer.
    EXPECT_TRUE(equal(call({"TRANSFERROOMS", "5282", "Amsel"}), answer));
    EXPECT_EQ(strings(call({"GETMYROOMS", "4711"})), std::vector<std::string>{});
    auto berg = strings(call({"GETMYROOMS", "5282"}));
    EXPECT_NE(std::find(berg.begin(), berg.end(), room), berg.end());
    EXPECT_TRUE(call({"TRANSFERROOMS", "5282", "Amsel"}).is_false());

    EXPECT_TRUE(call({"SENDMESSAGE", "4711", "Nobody", "Hello"}).is_false());
    EXPECT_TRUE(call({"SETMYROOMS", "4711", list({Value("OR99")})}).is_false());
    EXPECT_TRUE(call({"OFFERROOMS", "4711", "Amsel"}).is_false());
    EXPECT_TRUE(call({"SETPHONEBOOK", "4711", list({list({Value("x")})})}).is_false());
  }
  // Other commands answer as before.
  EXPECT_EQ(call({"LOG", "4711", "Screen: Overview"}).kind(), Kind::True);
  EXPECT_EQ(call({"UPDATEREMINDERS", "4711", Value::null()}).kind(), Kind::True);
}

}  // namespace
}  // namespace tavimo::velquor::test
