// The room subscription screen: the requests of a tap on a row, the refusal to send a room list
// that was never loaded, the revert after a failed "SETMYROOMS", the rows' colours and icons, the
// hand-over panel and its offer, and the recovery-room filter. Any answer of the server to
// "SETMYROOMS" and "OFFERROOMS" counts as taken; only a failed exchange is reported.
#include "app/overview/rows.h"
#include "app/shell/comm.h"
#include "app/shell/messages.h"
#include "gui/buttons/list.h"
#include "rooms_fixture.h"

namespace tavimo::sessiontest {
namespace {

class RoomScreen : public Rooms {
 protected:
  void SetUp() override {
    Rooms::SetUp();
    login_quiet();
    nav(3);
    ASSERT_EQ(client_state().ui.mode, MODE_ROOMS);
  }
  // A tap on row i of the room list (rows of 40 pixels from the top at y 427).
  static void tap_row(int i) { tap(100, 407 - 40 * i); }
  // A tap on row i of the hand-over panel (from the top at y 229).
  static void tap_panel_row(int i) { tap(160, 209 - 40 * i); }
  static std::string room_names_shown() {
    std::string out;
    for (Value r = main_ref("Rooms"); r.is_pair(); r = r.cdr()) out += r.car().car().utf8() + " ";
    return out;
  }
  static Value users(std::initializer_list<std::pair<const char*, int>> entries) {
    ListBuilder b;
    for (const auto& [name, online] : entries) b.push(list({Value(name), Value(online)}));
    return b.finish();
  }
};

TEST_F(RoomScreen, ATapFollowsOrLeavesTheRoomAndSendsTheWholeList) {
  size_t from = request_count();
  tap_row(3);  // OR4
  EXPECT_EQ(requests(from),
            (std::vector<std::string>{R"(("SETMYROOMS" "4711" ("OR1" "OR2" "OR3" "OR4")))", R"(("GETROOMS" "4711"))"}));
  EXPECT_EQ(main_written("myRooms"), R"(("OR1" "OR2" "OR3" "OR4"))");
  // The rooms fetched again, without the recovery rooms that the user does not follow.
  EXPECT_EQ(room_names_shown(), "OR1 OR2 OR3 OR4 OR5 OR6 OR7 OR8 ");
  EXPECT_EQ(standin->sim().rooms_of("Amsel"), (std::vector<std::string>{"OR1", "OR2", "OR3", "OR4"}));

  from = request_count();
  tap_row(1);  // OR2
  EXPECT_EQ(requests(from)[0], R"(("SETMYROOMS" "4711" ("OR1" "OR3" "OR4")))");
  EXPECT_EQ(main_written("myRooms"), R"(("OR1" "OR3" "OR4"))");
  EXPECT_EQ(wget(client_state().screen.rooms, client_state().widget.room_list, "current").to_int(), -1);
  // The overview lists the rooms followed now.
  EXPECT_EQ(list_length(wget(client_state().screen.overview, client_state().overview.numeric_list, "list")), 3);
}

// "GETMYROOMS" failed at the login: a tap sends no list, which would replace the user's rooms, but
// fetches them again; once they are there the next tap works.
TEST_F(RoomScreen, ATapWhileTheUsersRoomsWereNeverLoadedFetchesThemAndSendsNoList) {
  store_set(Value("main"), Value("myRooms"), Value(false));
  standin->refuse_next("GETMYROOMS");
  size_t from = request_count();
  tap_row(3);
  EXPECT_EQ(commands(from), std::vector<std::string>{"GETMYROOMS"});
  EXPECT_FALSE(main_ref("myRooms").truthy());
  EXPECT_EQ(main_written("popup-text"), R"(("Room Subscription" "Your rooms are not loaded yet. Please try again."))");

  // The pop-up shows and goes again after its 4 seconds.
  event();
  at(4.5);
  event();
  ASSERT_FALSE(main_ref("popup-text").truthy());
  from = request_count();
  tap_row(3);
  EXPECT_EQ(commands(from), (std::vector<std::string>{"GETMYROOMS", "GETROOMS"}));
  EXPECT_EQ(main_written("myRooms"), R"(("OR1" "OR2" "OR3"))");
  EXPECT_FALSE(main_ref("popup-text").truthy());
  EXPECT_EQ(list_length(wget(client_state().screen.overview, client_state().overview.numeric_list, "list")), 3)
      << "the overview lists the rooms fetched";
  EXPECT_EQ(standin->sim().rooms_of("Amsel"), (std::vector<std::string>{"OR1", "OR2", "OR3"}));

  from = request_count();
  tap_row(3);
  ASSERT_EQ(client_state().ui.mode, MODE_ROOMS);
  ASSERT_FALSE(requests(from).empty());
  EXPECT_EQ(requests(from)[0], R"(("SETMYROOMS" "4711" ("OR1" "OR2" "OR3" "OR4")))");
  EXPECT_EQ(standin->sim().rooms_of("Amsel"), (std::vector<std::string>{"OR1", "OR2", "OR3", "OR4"}));
}

// A "GETROOMS" reply that is a list without a single room entry is no room list: the rows stay.
TEST_F(RoomScreen, ARoomsReplyWithoutARoomEntryKeepsTheRooms) {
  Value before = main_ref("Rooms");
  const int64_t rows = list_length(wget(client_state().screen.rooms, client_state().widget.room_list, "list"));
  ASSERT_GT(rows, 0);
  standin->malformed_next(velquor::Malformed::Elements);
  pacu_button_callback(client_state().screen.rooms, client_state().widget.pacu_button, EVENT_BUTTON1UP, Value(0),
                       Value(0));
  EXPECT_TRUE(main_ref("Rooms").identical(before)) << main_written("Rooms");
  EXPECT_EQ(list_length(wget(client_state().screen.rooms, client_state().widget.room_list, "list")), rows);
}

TEST_F(RoomScreen, AnyAnswerOfTheServerKeepsTheChange) {
  // The new list is sorted by character codes ("OR10" before "OR2"); the stand-in knows no OR10
  // and answers false. Servers that answer other values count the same.
  auto start = [] {
    store_set(Value("main"), Value("myRooms"), list({Value("OR2")}));
    store_set(Value("main"), Value("Rooms"),
              list({list({Value("OR10"), Value::null()}), list({Value("OR2"), Value::null()})}));
    glgui_list_reset(client_state().screen.rooms, client_state().widget.room_list, build_room_list());
  };
  start();
  size_t from = request_count();
  tap_row(0);
  EXPECT_EQ(requests(from)[0], R"(("SETMYROOMS" "4711" ("OR10" "OR2")))");
  EXPECT_EQ(main_written("myRooms"), R"(("OR10" "OR2"))");
  EXPECT_FALSE(main_ref("popup-text").truthy());
  for (const Value& answer : {Value::null(), Value(0)}) {
    SCOPED_TRACE(write(answer));
    start();
    std::vector<std::string> got;
    {
      AnsweringServer server(answer);
      tap_row(0);
      got = server.requests();
    }
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], R"(("SETMYROOMS" "4711" ("OR10" "OR2")))");
    EXPECT_EQ(main_written("myRooms"), R"(("OR10" "OR2"))");
    EXPECT_FALSE(main_ref("popup-text").truthy());
  }
}

// The user's rooms as the server gave them: a room name of any length is followed like any other,
// and the elements that are not room names go back in their places with every "SETMYROOMS". The
// rooms screen, the overview and the waveform and trend screens draw the long name cut.
TEST_F(RoomScreen, ALongRoomNameAndWhatIsNoRoomNameGoBackWithEveryChange) {
  const Value long_name = Value::string(std::u32string(1100, U'R'));
  ASSERT_TRUE(comm::take_reply(Value("main"), "GETMYROOMS", list({Value("OR1"), long_name, Value(42)})));
  store_set(Value("main"), Value("Rooms"),
            list({list({Value("OR1"), list({Value("Amsel")})}), list({Value("OR2"), Value::null()}),
                  list({long_name, list({Value("Amsel")})})}));
  glgui_list_reset(client_state().screen.rooms, client_state().widget.room_list, build_room_list());
  glgui_list_reset(client_state().screen.overview, client_state().overview.numeric_list, build_numeric_list());
  EXPECT_NO_THROW(redraw());

  auto tap_sent = [](int row) {
    AnsweringServer server(Value(true));
    tap_row(row);
    std::vector<Value> got = server.received();
    return got.empty() ? Value(false) : got[0];
  };
  // Following OR2 appends it, and the names sort into the places of names: 42 keeps its index 2.
  Value sent = tap_sent(1);  // follow OR2
  EXPECT_TRUE(
      equal(sent, list({Value("SETMYROOMS"), Value("4711"), list({Value("OR1"), Value("OR2"), Value(42), long_name})})))
      << write(sent);
  sent = tap_sent(2);  // leave the long one
  EXPECT_TRUE(equal(sent, list({Value("SETMYROOMS"), Value("4711"), list({Value("OR1"), Value("OR2"), Value(42)})})))
      << write(sent);
  sent = tap_sent(2);  // and follow it again
  EXPECT_TRUE(
      equal(sent, list({Value("SETMYROOMS"), Value("4711"), list({Value("OR1"), Value("OR2"), Value(42), long_name})})))
      << write(sent);
  EXPECT_EQ(main_written("myRooms"), "(\"OR1\" \"OR2\" " + write(long_name) + ")");

  // The overview's third row opens the long room's waveforms, and its trends; each screen is drawn.
  glgui_list_reset(client_state().screen.overview, client_state().overview.numeric_list, build_numeric_list());
  nav(2);
  ASSERT_EQ(client_state().ui.mode, MODE_OVERVIEW);
  EXPECT_NO_THROW(redraw());
  tap(100, 406 - 40 * 2);
  ASSERT_EQ(client_state().ui.mode, MODE_WAVES);
  EXPECT_NO_THROW({
    event();
    redraw();
  });
  EXPECT_TRUE(equal(menu_get(client_state().shell.title, "label"), long_name));
  goto_trends_button_callback(client_state().screen.waves, Value(false), EVENT_BUTTON1UP, Value(0), Value(0));
  EXPECT_NO_THROW({
    event();
    redraw();
  });
}

// A tap sends the server's list as it came with only the tap applied: leaving a room takes out
// every element of its name; following one appends the name and sorts the names among the places
// of names, each other element keeping its index. The rows show each room once ("myRooms"). A
// plain list of names goes back as a sorted list of names would. Without the server's list the
// tap changes "myRooms". Rows 0 to 3 are OR1 to OR4.
TEST_F(RoomScreen, ATapSendsTheServersListWithOnlyTheTapApplied) {
  const Value odd = list({Value("OR2"), Value("OR1"), Value("OR2"), Value(5), list({Value("x")}), Value("OR3")});
  struct Case {
    const char* name;
    Value given;  // the "GETMYROOMS" reply; for "only myRooms", "myRooms" itself
    bool only_my_rooms;
    int row;
    const char* sent;
    const char* my_rooms;
  } cases[] = {
      {"leave a room", odd, false, 0, R"(("OR2" "OR2" 5 ("x") "OR3"))", R"(("OR2" "OR3"))"},
      {"leave a room named twice", odd, false, 1, R"(("OR1" 5 ("x") "OR3"))", R"(("OR1" "OR3"))"},
      {"follow beside duplicates and what is no name", odd, false, 3, R"(("OR1" "OR2" "OR2" 5 ("x") "OR3" "OR4"))",
       R"(("OR1" "OR2" "OR3" "OR4"))"},
      {"follow with two plain names", list({Value("OR3"), Value("OR1")}), false, 1, R"(("OR1" "OR2" "OR3"))",
       R"(("OR1" "OR2" "OR3"))"},
      {"leave one of two plain names", list({Value("OR3"), Value("OR1")}), false, 0, R"(("OR3"))", R"(("OR3"))"},
      {"follow without the server's list", list({Value("OR3"), Value("OR1")}), true, 3, R"(("OR1" "OR3" "OR4"))",
       R"(("OR1" "OR3" "OR4"))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.only_my_rooms) {
      store_clear(Value("main"), Value("myRoomsGiven"));
      store_set(Value("main"), Value("myRooms"), c.given);
    } else {
      ASSERT_TRUE(comm::take_reply(Value("main"), "GETMYROOMS", c.given));
    }
    std::vector<std::string> got;
    {
      AnsweringServer server(Value(true));
      tap_row(c.row);
      got = server.requests();
    }
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], std::string(R"(("SETMYROOMS" "4711" )") + c.sent + ")");
    EXPECT_EQ(main_written("myRooms"), c.my_rooms);
    EXPECT_EQ(main_written("myRoomsGiven"), c.sent);
    EXPECT_FALSE(main_ref("popup-text").truthy());
  }
  // The screens read the names once each, in the order they first come.
  ASSERT_TRUE(comm::take_reply(Value("main"), "GETMYROOMS", odd));
  EXPECT_EQ(main_written("myRooms"), R"(("OR2" "OR1" "OR3"))");
}

// A tap whose exchange fails leaves both the server's list and the names as they were.
TEST_F(RoomScreen, AChangeWithoutAnAnswerIsTakenBack) {
  standin->drop_next(1);
  tap_row(4);  // OR5
  EXPECT_EQ(main_written("myRooms"), R"(("OR1" "OR2" "OR3"))");
  EXPECT_EQ(main_written("myRoomsGiven"), R"(("OR1" "OR2" "OR3"))");
  EXPECT_EQ(main_written("popup-text"),
            R"(("Room Subscription" "No answer from the Velquor; it may not have arrived."))");

  ASSERT_TRUE(
      comm::take_reply(Value("main"), "GETMYROOMS",
                       list({Value("OR2"), Value("OR1"), Value("OR2"), Value(5), list({Value("x")}), Value("OR3")})));
  const Value given = main_ref("myRoomsGiven"), mine = main_ref("myRooms");
  double t = 0;
  for (int row : {0, 3}) {  // leave OR1, follow OR4
    SCOPED_TRACE(row);
    // The pop-up of the failure before goes after its 4 seconds.
    event();
    at(t += 4.5);
    event();
    ASSERT_FALSE(main_ref("popup-text").truthy());
    const int sent = count("SETMYROOMS");
    standin->drop_next(1);
    tap_row(row);
    EXPECT_EQ(count("SETMYROOMS"), sent + 1) << "the tap sent its list";
    EXPECT_TRUE(main_ref("popup-text").truthy());
    EXPECT_TRUE(main_ref("myRoomsGiven").identical(given)) << main_written("myRoomsGiven");
    EXPECT_TRUE(main_ref("myRooms").identical(mine)) << main_written("myRooms");
  }
}

TEST_F(RoomScreen, RowsShowFollowedRoomsWhiteWithTheirIcon) {
  redraw();
  // Row 0 (OR1, followed) and row 3 (OR4, followed by Berg only); rows span 40 pixels down from
  // y 427.
  auto brightest = [](int x, int y, int w, int h) {
    auto p = ws_read_pixels(x, y, w, h);
    Rgb best{0, 0, 0};
    for (size_t i = 0; i + 3 < p.size(); i += 4)
      if (p[i] + p[i + 1] + p[i + 2] > best[0] + best[1] + best[2]) best = {p[i], p[i + 1], p[i + 2]};
    return best;
  };
  EXPECT_TRUE(near_rgb(brightest(3, 395, 80, 24), {255, 255, 255}));
  EXPECT_TRUE(near_rgb(brightest(3, 275, 80, 24), channels(LightSlateGray)));
  EXPECT_TRUE(near_rgb(brightest(285, 390, 30, 30), {255, 255, 255})) << "the subscribed icon";
  EXPECT_FALSE(near_rgb(brightest(285, 270, 30, 30), {255, 255, 255}, 60)) << "no icon on a room not followed";
}

TEST_F(RoomScreen, AFifthSubscriberIsCountedNotNamed) {
  auto names = [](int n) {
    ListBuilder b;
    for (int i = 0; i < n; ++i) b.push(Value("U" + std::to_string(i)));
    return b.finish();
  };
  store_set(Value("main"), Value("Rooms"),
            list({list({Value("OR4"), names(4)}), list({Value("OR5"), names(5)}), list({Value("OR6"), names(7)})}));
  glgui_list_reset(client_state().screen.rooms, client_state().widget.room_list, build_room_list());
  redraw();
  // The count's place: x 235 to 305 on the lower line of each row (rows from y 387 down by 40).
  auto lit = [](int x, int y, int w, int h) {
    auto p = ws_read_pixels(x, y, w, h);
    int n = 0;
    for (size_t i = 0; i + 3 < p.size(); i += 4) n += p[i] > 200 && p[i + 1] > 200 && p[i + 2] > 200;
    return n;
  };
  EXPECT_EQ(lit(235, 387 + 2, 40, 16), 0) << "four subscribers: no count";
  EXPECT_GT(lit(235, 347 + 2, 40, 16), 10) << "five: the count";
  EXPECT_GT(lit(235, 307 + 2, 40, 16), 10) << "seven: the count";
  // The lower line's names stay grey, and the count differs between five and seven.
  EXPECT_NE(ws_read_pixels(235, 349, 60, 16), ws_read_pixels(235, 309, 60, 16));
}

TEST_F(RoomScreen, ThePanelHalvesTheListAndOffersTheRoomsToTheColleagueOnTheTappedRow) {
  store_set(Value("main"), Value("Users"), users({{"Berg", 1}, {"Chen", 0}}));
  transfer_button_callback(client_state().screen.rooms, client_state().widget.transfer_button, EVENT_BUTTON1UP,
                           Value(0), Value(0));
  EXPECT_EQ(wget(client_state().screen.rooms, client_state().widget.room_list, "h").to_int(), 160);
  EXPECT_EQ(wget(client_state().screen.rooms, client_state().widget.room_list, "y").to_int(), 267);
  EXPECT_TRUE(equal(wget(client_state().screen.rooms, client_state().widget.transfer_button, "color"), Blue));
  EXPECT_FALSE(wget(client_state().screen.rooms, client_state().rooms.transfer_user_list, "hidden").truthy());
  EXPECT_FALSE(wget(client_state().screen.rooms, client_state().rooms.transfer_user_label, "hidden").truthy());

  // The users' order changes while the panel is open; the pick still names the row's colleague.
  store_set(Value("main"), Value("Users"), users({{"Chen", 1}, {"Berg", 1}}));
  size_t from = request_count();
  tap_panel_row(0);
  EXPECT_EQ(requests(from), std::vector<std::string>{R"(("OFFERROOMS" "4711" "Berg"))"});
  EXPECT_EQ(main_written("popup-text"), R"(("Room Transfer" "Rooms offered to Berg"))");
  EXPECT_TRUE(main_ref("RoomSendTime").is_real());
  EXPECT_TRUE(wget(client_state().screen.rooms, client_state().widget.transfer_button, "hidden").truthy());
  EXPECT_EQ(wget(client_state().screen.rooms, client_state().widget.room_list, "h").to_int(), 320);
  EXPECT_EQ(wget(client_state().screen.rooms, client_state().widget.room_list, "y").to_int(), 107);
  EXPECT_TRUE(wget(client_state().screen.rooms, client_state().rooms.transfer_user_list, "hidden").truthy());
  EXPECT_TRUE(equal(wget(client_state().screen.rooms, client_state().widget.transfer_button, "color"), White));

  // The colleague's session receives the offer.
  Value reply = velquor_handle(standin->sim(), list({Value("GETMESSAGES"), Value("5282"), Value(0.0)}));
  EXPECT_NE(write(reply).find("Amsel:Transfer rooms?"), std::string::npos) << write(reply);

  // Sixty seconds later, with no answer, the button is back.
  at(61.5);
  event();
  EXPECT_FALSE(wget(client_state().screen.rooms, client_state().widget.transfer_button, "hidden").truthy());
  EXPECT_FALSE(main_ref("RoomSendTime").truthy());
}

// The panel's rows are the users list's: the own name Blue, the online colleagues White, the
// offline ones DarkGray, each name 5 pixels in from the row's left edge.
TEST_F(RoomScreen, ThePanelShowsTheUsersListsRows) {
  store_set(Value("main"), Value("Users"), users({{"Amsel", 1}, {"Berg", 1}, {"Chen", 0}}));
  transfer_button_callback(client_state().screen.rooms, client_state().widget.transfer_button, EVENT_BUTTON1UP,
                           Value(0), Value(0));
  redraw();
  // The panel spans x 53 1/3 to 266 2/3; its rows run down from y 229, 40 pixels each.
  struct Row {
    int top;
    Rgb colour;
  } rows[] = {{229, channels(Blue)}, {189, channels(White)}, {149, channels(DarkGray)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.top);
    auto p = ws_read_pixels(54, r.top - 40, 200, 40);
    int in_colour = 0, leftmost = 200;
    for (size_t i = 0; i + 3 < p.size(); i += 4) {
      const Rgb c{p[i], p[i + 1], p[i + 2]};
      in_colour += near_rgb(c, r.colour, 12);
      if (std::max({c[0], c[1], c[2]}) > 60) leftmost = std::min(leftmost, static_cast<int>(i / 4 % 200));
    }
    EXPECT_GT(in_colour, 30) << "the name in its colour";
    EXPECT_LE(54 + leftmost, 60) << "the name begins 5 pixels in, at 58 1/3";
  }
}

TEST_F(RoomScreen, AnAcceptedOfferRefreshesTheRoomListsAndBringsTheButtonBack) {
  store_set(Value("main"), Value("Users"), users({{"Berg", 1}}));
  transfer_button_callback(client_state().screen.rooms, client_state().widget.transfer_button, EVENT_BUTTON1UP,
                           Value(0), Value(0));
  tap_panel_row(0);
  ASSERT_TRUE(wget(client_state().screen.rooms, client_state().widget.transfer_button, "hidden").truthy());
  glgui_widget_set(client_state().screen.rooms, client_state().widget.room_list, sym("current"), Value(2));
  size_t from = request_count();
  parse_message(list({Value(T0 + 5), Value("Berg:Transfer accepted"), Value(1)}));
  EXPECT_EQ(requests(from), (std::vector<std::string>{R"(("GETMYROOMS" "4711"))", R"(("GETROOMS" "4711"))"}));
  EXPECT_EQ(wget(client_state().screen.rooms, client_state().widget.room_list, "current").to_int(), -1)
      << "the rooms screen's rows are new";
  EXPECT_FALSE(wget(client_state().screen.rooms, client_state().widget.transfer_button, "hidden").truthy());
  EXPECT_FALSE(main_ref("RoomSendTime").truthy());
}

TEST_F(RoomScreen, AnOfferAnsweredFalseIsPending) {
  store_set(Value("main"), Value("Users"), users({{"Berg", 1}}));
  transfer_button_callback(client_state().screen.rooms, client_state().widget.transfer_button, EVENT_BUTTON1UP,
                           Value(0), Value(0));
  standin->refuse_next("OFFERROOMS");
  tap_panel_row(0);
  EXPECT_EQ(main_written("popup-text"), R"(("Room Transfer" "Rooms offered to Berg"))");
  EXPECT_TRUE(main_ref("RoomSendTime").is_real());
  EXPECT_TRUE(wget(client_state().screen.rooms, client_state().widget.transfer_button, "hidden").truthy());
}

TEST_F(RoomScreen, AnOfferWithoutAnAnswerIsReportedAndNotShownAsPending) {
  store_set(Value("main"), Value("Users"), users({{"Berg", 1}}));
  transfer_button_callback(client_state().screen.rooms, client_state().widget.transfer_button, EVENT_BUTTON1UP,
                           Value(0), Value(0));
  standin->drop_next(1);
  tap_panel_row(0);
  EXPECT_EQ(main_written("popup-text"), R"(("Room Transfer" "No answer from the Velquor; it may not have arrived."))");
  EXPECT_FALSE(main_ref("RoomSendTime").truthy());
  EXPECT_FALSE(wget(client_state().screen.rooms, client_state().widget.transfer_button, "hidden").truthy());
  EXPECT_TRUE(wget(client_state().screen.rooms, client_state().rooms.transfer_user_list, "hidden").truthy())
      << "the panel is closed";
}

TEST_F(RoomScreen, APickBelowThePanelsRowsOffersNothing) {
  store_set(Value("main"), Value("Users"), users({{"Berg", 1}}));
  transfer_button_callback(client_state().screen.rooms, client_state().widget.transfer_button, EVENT_BUTTON1UP,
                           Value(0), Value(0));
  size_t from = request_count();
  tap_panel_row(2);  // an empty row
  EXPECT_TRUE(commands(from).empty());
  EXPECT_FALSE(main_ref("RoomSendTime").truthy());
}

TEST_F(RoomScreen, WithoutFollowedRoomsThePanelDoesNotOpen) {
  store_set(Value("main"), Value("myRooms"), Value::null());
  transfer_button_callback(client_state().screen.rooms, client_state().widget.transfer_button, EVENT_BUTTON1UP,
                           Value(0), Value(0));
  EXPECT_EQ(wget(client_state().screen.rooms, client_state().widget.room_list, "h").to_int(), 320);
  EXPECT_TRUE(equal(wget(client_state().screen.rooms, client_state().widget.transfer_button, "color"), White));
  EXPECT_TRUE(wget(client_state().screen.rooms, client_state().rooms.transfer_user_list, "hidden").truthy());
}

TEST_F(RoomScreen, ShowPacuShowsTheRecoveryRoomsAndScrollsToTheTop) {
  glgui_widget_set(client_state().screen.rooms, client_state().widget.room_list, sym("offset"), Value(2));
  size_t from = request_count();
  pacu_button_callback(client_state().screen.rooms, client_state().widget.pacu_button, EVENT_BUTTON1UP, Value(0),
                       Value(0));
  EXPECT_EQ(requests(from), std::vector<std::string>{R"(("GETROOMS" "4711"))"});
  EXPECT_TRUE(equal(wget(client_state().screen.rooms, client_state().widget.pacu_button, "color"), Blue));
  EXPECT_EQ(room_names_shown(), "OR1 OR2 OR3 OR4 OR5 OR6 OR7 OR8 P1 P2 P3 P4 ");
  EXPECT_EQ(wget(client_state().screen.rooms, client_state().widget.room_list, "offset").to_int(), 0);
  pacu_button_callback(client_state().screen.rooms, client_state().widget.pacu_button, EVENT_BUTTON1UP, Value(0),
                       Value(0));
  EXPECT_EQ(room_names_shown(), "OR1 OR2 OR3 OR4 OR5 OR6 OR7 OR8 ");
  EXPECT_EQ(list_length(wget(client_state().screen.rooms, client_state().widget.room_list, "list")), 8);
}

}  // namespace
}  // namespace tavimo::sessiontest
