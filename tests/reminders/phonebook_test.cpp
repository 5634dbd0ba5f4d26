// The phonebook screen and editor: the requests of "Modify Phonebook" and "Save Update", a fetch
// that failed never leading to a list being sent, a list the server did not take keeping the
// screen in edit mode, and the editor's save into a list that changed while it was open.
#include "app/shell/settings.h"
#include "core/list.h"
#include "reminders_fixture.h"

namespace tavimo::sessiontest {
namespace {

class PhonebookScreens : public Reminders {
 protected:
  void SetUp() override {
    Reminders::SetUp();
    nav(1);
    ASSERT_EQ(client_state().ui.mode, MODE_PHONEBOOK);
  }
  static void tap_row(int i, int x) { tap(x, 409 - 30 * i); }
  static void modify() { tap(160, 89); }
  static void add_entry() { tap(80, 89); }
  static void save_update() { tap(240, 89); }
  static void editor_save() { tap(240, 18); }
  // "Save Update" against a server that answers true to everything: the requests it received.
  static std::vector<Value> save_update_received() {
    AnsweringServer server(Value(true));
    save_update();
    return server.received();
  }
  static void type(const Value& field, const char* text) {
    wset(client_state().screen.phonebook_editor, field, "label", Value(text));
  }
  static bool edit_mode() {
    return wget(client_state().screen.phonebook, client_state().phonebook.phonebook_edit_button, "hidden").truthy();
  }
  static Value entry(const char* name, const char* number) { return list({Value(name), Value(number)}); }
  static std::string names() {
    std::string out;
    for (Value p = main_ref("Phonebook"); p.is_pair(); p = p.cdr()) out += p.car().car().utf8() + "|";
    return out;
  }
};

TEST_F(PhonebookScreens, AnEditedPhonebookIsSentWholeAndSorted) {
  size_t from = request_count();
  modify();
  EXPECT_EQ(requests(from), (std::vector<std::string>{R"(("GETPHONEBOOK" "4711"))"}));
  ASSERT_TRUE(edit_mode());
  EXPECT_TRUE(wget(client_state().screen.phonebook, client_state().phonebook.phonebook_edit_button, "hidden").truthy());
  EXPECT_FALSE(
      wget(client_state().screen.phonebook, client_state().phonebook.phonebook_save_button, "hidden").truthy());

  tap_row(1, 297);  // delete "Blood bank"
  tap_row(2, 267);  // edit "Pharmacy" (row 2 after the delete)
  ASSERT_TRUE(client_state().ui.phonebook_editor_shown.truthy());
  EXPECT_TRUE(menu_get(client_state().shell.navigation_bar, "hidden").truthy());
  EXPECT_EQ(display(wget(client_state().screen.phonebook_editor, client_state().phonebook.phonebook_name, "label")),
            "Pharmacy");
  type(client_state().phonebook.phonebook_name, "Apotheke");
  editor_save();
  EXPECT_FALSE(client_state().ui.phonebook_editor_shown.truthy());
  EXPECT_FALSE(menu_get(client_state().shell.navigation_bar, "hidden").truthy());

  add_entry();
  ASSERT_TRUE(client_state().ui.phonebook_editor_shown.truthy());
  type(client_state().phonebook.phonebook_name, "Cardiology");
  type(client_state().phonebook.phonebook_number, "5120");
  editor_save();
  EXPECT_EQ(names(), "Anaesthesia desk|Apotheke|Cardiology|ICU|Radiology|Recovery|Sterile supply|Technician|");

  from = request_count();
  save_update();
  EXPECT_EQ(requests(from),
            (std::vector<std::string>{
                R"(("SETPHONEBOOK" "4711" (("Anaesthesia desk" "4410") ("Apotheke" "3307") ("Cardiology" "5120") )"
                R"(("ICU" "4520") ("Radiology" "3650") ("Recovery" "4600") ("Sterile supply" "3120") )"
                R"(("Technician" "pager 812"))))"}));
  EXPECT_FALSE(edit_mode());

  // The next login fetches the changed phonebook.
  for (int i = 0; i < 4; ++i) nav(2);  // to the overview, then three taps on it log out
  ASSERT_EQ(client_state().ui.mode, MODE_LOGIN);
  set_main("Phonebook", Value(false));
  login(pin);
  stop_thread();
  EXPECT_EQ(names(), "Anaesthesia desk|Apotheke|Cardiology|ICU|Radiology|Recovery|Sterile supply|Technician|");
}

TEST_F(PhonebookScreens, AFailedFetchNeverLeadsToAListBeingSent) {
  Value before = main_ref("Phonebook");
  standin->drop_next(1);
  size_t from = request_count();
  modify();
  EXPECT_EQ(commands(from), (std::vector<std::string>{"GETPHONEBOOK"}));
  EXPECT_FALSE(edit_mode());
  EXPECT_TRUE(wget(client_state().screen.phonebook, client_state().phonebook.phonebook_save_button, "hidden").truthy());
  EXPECT_EQ(main_written("popup-text"), R"(("Phonebook" "The phonebook could not be loaded. Please try again."))");
  // Taps on the icon zones do nothing in view mode.
  tap_row(0, 297);
  EXPECT_EQ(commands(from), (std::vector<std::string>{"GETPHONEBOOK"}));
  EXPECT_EQ(write(main_ref("Phonebook")), write(before));
}

TEST_F(PhonebookScreens, AListWithoutAnAnswerKeepsTheScreenInEditMode) {
  modify();
  tap_row(0, 297);  // delete "Anaesthesia desk"
  standin->drop_next(1);
  save_update();
  EXPECT_TRUE(edit_mode());
  EXPECT_EQ(main_written("popup-text"), R"(("Phonebook" "No answer from the Velquor; it may not have arrived."))");
  EXPECT_EQ(names(), "Blood bank|ICU|Pharmacy|Radiology|Recovery|Sterile supply|Technician|");
  size_t from = request_count();
  save_update();
  EXPECT_EQ(commands(from), (std::vector<std::string>{"SETPHONEBOOK"}));
  EXPECT_FALSE(edit_mode());
}

TEST_F(PhonebookScreens, AnyAnswerOfTheServerEndsTheEdit) {
  for (const Value& answer : {Value(false), Value::null(), Value(0)}) {
    SCOPED_TRACE(write(answer));
    store_set(Value("main"), Value("popup-text"), Value(false));
    modify();
    tap_row(0, 297);  // delete the first entry
    std::vector<std::string> got;
    {
      AnsweringServer server(answer);
      save_update();
      got = server.requests();
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind(R"(("SETPHONEBOOK" "4711" (()", 0), 0u) << got[0];
    EXPECT_FALSE(edit_mode());
    EXPECT_FALSE(main_ref("popup-text").truthy());
  }
}

TEST_F(PhonebookScreens, AnEntryWhosePlaceLeftAShrunkenListIsAppended) {
  modify();
  tap_row(7, 267);  // edit "Technician", the eighth entry
  ASSERT_TRUE(client_state().ui.phonebook_editor_shown.truthy());
  set_main("Phonebook", list({entry("ICU", "4520"), entry("Zentrale", "0")}));
  type(client_state().phonebook.phonebook_number, "pager 813");
  editor_save();
  EXPECT_EQ(main_written("Phonebook"), R"((("ICU" "4520") ("Technician" "pager 813") ("Zentrale" "0")))");
}

TEST_F(PhonebookScreens, EnterInTheFieldsMovesOnAndSaves) {
  modify();
  add_entry();
  type(client_state().phonebook.phonebook_name, "");
  phonebook_editor_name_callback(client_state().screen.phonebook_editor, client_state().phonebook.phonebook_name, 0,
                                 Value(0), Value(0));
  EXPECT_TRUE(
      wget(client_state().screen.phonebook_editor, client_state().phonebook.phonebook_number, "focus").truthy());
  EXPECT_FALSE(wget(client_state().screen.phonebook_editor, client_state().phonebook.phonebook_name, "focus").truthy());
  EXPECT_TRUE(
      wget(client_state().screen.phonebook_editor, client_state().phonebook.phonebook_keyboard, "toggle").truthy());
  phonebook_editor_number_callback(client_state().screen.phonebook_editor, client_state().phonebook.phonebook_number, 0,
                                   Value(0), Value(0));
  EXPECT_FALSE(
      wget(client_state().screen.phonebook_editor, client_state().phonebook.phonebook_keyboard, "toggle").truthy());
  EXPECT_FALSE(client_state().ui.phonebook_editor_shown.truthy());
  // Two empty texts sort before every name.
  EXPECT_EQ(write(list_ref(main_ref("Phonebook"), 0)), R"(("" ""))");
}

// A phonebook of 30000 entries that share one name of 200000 characters (one string the reply
// refers to again and again): the entries are kept whole, the editor saves them all in
// character-code order, and the list draws its rows.
TEST_F(PhonebookScreens, EntriesWithANameNoScreenShowsAreKeptAndSorted) {
  const Value name = Value::string(std::u32string(200000, U'A'));
  ListBuilder book;
  book.push(entry("Zentrale", "0"));
  for (int i = 0; i < 30000; ++i) book.push(list({name, Value("1")}));
  book.push(list({Value::string(U"\u00c4rzte"), Value("7")}));
  standin->answer_next("GETPHONEBOOK", book.finish());
  logged.clear();
  modify();
  ASSERT_TRUE(edit_mode());
  ASSERT_EQ(list_length(main_ref("Phonebook")), 30002);
  EXPECT_TRUE(lines("WARNING").empty());

  add_entry();
  type(client_state().phonebook.phonebook_name, "Anna");
  type(client_state().phonebook.phonebook_number, "1");
  editor_save();
  Value saved = main_ref("Phonebook");
  ASSERT_EQ(list_length(saved), 30003);
  // The one name of the reply, still one string.
  EXPECT_TRUE(equal(list_ref(saved, 0).car(), name));
  EXPECT_TRUE(list_ref(saved, 29999).car().identical(list_ref(saved, 0).car()));
  EXPECT_EQ(
      write(sublist(saved, Value(30000), Value(30003))),
      write(list({entry("Anna", "1"), entry("Zentrale", "0"), list({Value::string(U"\u00c4rzte"), Value("7")})})));
  EXPECT_NO_THROW(redraw());
}

// A Save Update with no edit hands the server back the phonebook it gave, element for element: an
// entry of any length, and elements of other shapes, which the rows show with "?" and which
// cannot be edited but can be deleted.
TEST_F(PhonebookScreens, ASaveUpdateHandsBackWhatCameWhole) {
  const Value long_number = Value::string(std::u32string(1100, U'7'));
  const Value odd = list({Value("Pager"), Value(55)});
  Value server_book = rupi_cmd(main_ref("RupiClient"), Value("GETPHONEBOOK"), Value("4711"));
  ASSERT_EQ(list_length(server_book), 8);
  Value sent_book = list_append(list({Value(42), odd, list({Value("Long"), long_number})}), server_book);
  standin->answer_next("GETPHONEBOOK", sent_book);
  modify();
  ASSERT_TRUE(edit_mode());
  ASSERT_EQ(list_length(wget(client_state().screen.phonebook, client_state().phonebook.phonebook_list, "list")), 11);
  EXPECT_NO_THROW(redraw());

  tap_row(1, 267);  // edit ("Pager" 55)
  EXPECT_FALSE(client_state().ui.phonebook_editor_shown.truthy());
  EXPECT_EQ(main_written("popup-text"),
            R"(("Phonebook" "This entry cannot be edited: it is not a name and a number."))");

  std::vector<Value> got = save_update_received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(equal(got[0], list({Value("SETPHONEBOOK"), Value("4711"), sent_book}))) << write(got[0]);
  EXPECT_FALSE(edit_mode());

  // The user's own delete of an element of another shape goes to the server; nothing else changes.
  standin->answer_next("GETPHONEBOOK", sent_book);
  modify();
  tap_row(0, 297);  // delete 42
  got = save_update_received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(equal(got[0], list({Value("SETPHONEBOOK"), Value("4711"), sent_book.cdr()}))) << write(got[0]);
}

// A phonebook longer than ten thousand entries goes back whole.
TEST_F(PhonebookScreens, ALongPhonebookGoesBackWhole) {
  ListBuilder book;
  for (int i = 0; i < 12000; ++i) book.push(list({Value("Desk " + std::to_string(i)), Value(std::to_string(i))}));
  const Value sent_book = book.finish();
  standin->answer_next("GETPHONEBOOK", sent_book);
  modify();
  ASSERT_TRUE(edit_mode());
  std::vector<Value> got = save_update_received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(equal(got[0], list({Value("SETPHONEBOOK"), Value("4711"), sent_book}))) << write(got[0]);
}

}  // namespace
}  // namespace tavimo::sessiontest
