// The cost of replies that a hostile server can send within the frame budget, each taken the way
// the client takes it, after a login against the stand-in server (in this process, on a loopback
// port of its own):
//   - MessageFlood: one "GETMESSAGES" reply of range(0) chat messages, poll after poll, with the
//     lists as the polls leave them (counter "held": the chat records held afterwards);
//   - TrendsLoad: one "GETTRENDS" reply whose nineteen trends are one vector of range(0) samples,
//     stored and drawn into the trend traces as the trends screen's reload does;
//   - PhonebookSave: "Save" in the phonebook editor over a "GETPHONEBOOK" reply of range(0)
//     entries that share one name of range(1) characters (counter "entries": what the reply
//     left in the phonebook); PhonebookSaveUnchecked the same with the entries stored as given;
//   - PollTurn: a turn of the communication thread whose "GETMESSAGES" is answered with the
//     largest message reply, with the fraction of two 4 MiB integers of ReplyRead, or with one
//     alert whose text fills the frame: with '|', with ';' in its extra or with ':' after the
//     sender, each beside a plain text of the same length;
//   - AlertScreen: opening the alert screen on an alert whose extra holds millions of ';', beside
//     a plain extra of the same length;
//   - ReplyRead: the reading of one reply's data as the client reads every reply (within the frame
//     budget), without dropping the value read, for shapes at the frame's limits: ordinary ones, and exact numbers that
//     a hostile server may send (counter "refused": 1 when the budget refuses the reply). After the table, the
//     costliest exact-number read is set beside the costliest ordinary one.
//   - PhonebookFrame: one frame of the phonebook screen in edit mode over such a phonebook, whose
//     rows show the long name; the names of 8 characters are the reference.
// After the table, each separator case is also set beside its plain twin.
#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/messaging/alert_screen.h"
#include "app/phonebook/phonebook.h"
#include "app/reminders/reminders.h"
#include "app/rooms/module.h"
#include "app/rooms/trends.h"
#include "app/shell/comm.h"
#include "app/shell/door.h"
#include "app/shell/messages.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "bench/client_setup.h"
#include "comms/rpc_frame.h"
#include "comms/serialize.h"
#include "core/exact.h"
#include "core/thread.h"
#include "gui/frame/glgui.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "store/store.h"
#include "tools/velquor-standin/standin.h"

namespace {

using namespace tavimo;

constexpr double T0 = 1765699200.0;

std::unique_ptr<velquor::Standin> standin;

bool setup() {
  return bench::set_up_client(
      "hostile_replies", T0, standin,
      [] {
        rooms_module_register();
        reminders_module_register();
      },
      "4711");
}

void BM_MessageFlood(benchmark::State& state) {
  rt::Lock runtime;
  const Value main("main");
  store_set(main, Value("ChatMessages"), Value::null());
  store_set(main, Value("AlertMessages"), Value::null());
  const Value text("Berg:hi");
  double t = T0;
  for (auto _ : state) {
    state.PauseTiming();
    ListBuilder messages;
    for (int64_t i = 0; i < state.range(0); ++i) messages.push(list({Value(t), text, Value(1)}));
    Value reply = Value::cons(Value(t), messages.finish());
    t += 1;
    state.ResumeTiming();
    store_update_messages(reply);
  }
  state.counters["held"] = static_cast<double>(list_length(store_ref(main, Value("ChatMessages"))));
}

void BM_TrendsLoad(benchmark::State& state) {
  rt::Lock runtime;
  const Value room("OR1");
  Value v = Value::hvector(HKind::F32, static_cast<size_t>(state.range(0)));
  for (int64_t k = 0; k < state.range(0); ++k) {
    float x = static_cast<float>(60 + k % 50);
    std::memcpy(v.bytes().data() + k * sizeof(float), &x, sizeof x);
  }
  ListBuilder reply;
  for (const char* source : trend_source_names) reply.push(list({Value(std::string(source) + "-trend"), v}));
  const Value r = reply.finish();
  // load_trends draws from the store when its request fails: the reply is stored as it would be.
  Value client = store_ref(Value("main"), Value("RupiClient"));
  store_clear(Value("main"), Value("RupiClient"));
  for (auto _ : state) {
    trends_store_reply(room, r);
    load_trends(room);
  }
  store_set(Value("main"), Value("RupiClient"), client);
}

// With `checked` false the entries are stored as the reply gives them, so that the editor's own
// cost shows whatever the door leaves.
void phonebook_save(benchmark::State& state, bool checked) {
  rt::Lock runtime;
  const Value name = Value::string(std::u32string(static_cast<size_t>(state.range(1)), U'A'));
  ListBuilder entries;
  entries.push(list({Value("Zentrale"), Value("0")}));
  for (int64_t i = 0; i < state.range(0); ++i) entries.push(list({name, Value("1")}));
  const Value reply = entries.finish();
  client_state().modules.init_gui_phonebook();
  client_state().modules.init_gui_phonebook_editor();
  for (auto _ : state) {
    state.PauseTiming();
    Value book = checked ? door::phonebook(reply) : reply;
    store_set(Value("main"), Value("Phonebook"), book.truthy() ? book : Value::null());
    state.ResumeTiming();
    phonebook_editor_save_button_callback(Value(false), Value(false), 0, Value(0), Value(0));
  }
  state.counters["entries"] = static_cast<double>(list_length(store_ref(Value("main"), Value("Phonebook"))));
}

void BM_PhonebookSave(benchmark::State& state) { phonebook_save(state, true); }
void BM_PhonebookSaveUnchecked(benchmark::State& state) { phonebook_save(state, false); }

// Reply shapes at the limits of one frame (rupi::MAX_DATA bytes of data, rupi::FRAME_BUDGET), as
// serialised data.
using Bytes = std::vector<uint8_t>;

Bytes serialised(const Value& v) { return object_to_u8vector(v).bytes(); }

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

void put_varint(Bytes& out, uint64_t x) {
  for (; x >= 0x80; x >>= 7) out.push_back(static_cast<uint8_t>(x | 0x80));
  out.push_back(static_cast<uint8_t>(x));
}

// A vector of n elements, each the given bytes (no element refers to another).
Bytes vector_of(size_t n, const Bytes& element) {
  Bytes out{0x2f};
  put_varint(out, n);
  out.reserve(out.size() + n * element.size());
  for (size_t i = 0; i < n; ++i) append(out, element);
  return out;
}

// A fraction of two consecutive Fibonacci numbers of about `bits` bits each: in lowest terms, and
// their greatest common divisor takes as many steps as it can for their size.
Bytes fibonacci_fraction(size_t bits) {
  mpz_class f, g;
  mpz_fib2_ui(f.get_mpz_t(), g.get_mpz_t(), static_cast<unsigned long>(static_cast<double>(bits) / 0.69424) + 1);
  Bytes out{0x62};
  append(out, serialised(exact_integer(f)));
  append(out, serialised(exact_integer(g)));
  return out;
}

// As many copies of a fraction as the frame's data holds.
Bytes fractions_to_the_limit(size_t bits) {
  Bytes one = fibonacci_fraction(bits);
  return vector_of((rupi::MAX_DATA - 8) / one.size(), one);
}

constexpr size_t kObjects = rupi::FRAME_BUDGET.objects;

struct ReplyShape {
  const char* name;
  bool exact;  // exact numbers that a hostile server may send; else an ordinary reply
  Bytes (*make)();
  const char* twin = nullptr;  // for a text full of separators: the plain text of its length
};

// The length of an alert's text that fills a frame's data, with room for the reply around it.
constexpr size_t kAlertText = rupi::MAX_DATA - 64;

// A "GETMESSAGES" reply of one alert whose text is `head` filled up to kAlertText characters with c.
Bytes alert_filled(const char* head, char32_t c) {
  std::u32string text = Value(head).str();
  text.resize(kAlertText, c);
  return serialised(list({Value(T0), list({Value(T0), Value::string(std::move(text)), Value(2)})}));
}

const ReplyShape reply_shapes[] = {
    {"messages: 97000 chat records", false,
     [] {
       ListBuilder rows;
       for (int i = 0; i < 97000; ++i)
         rows.push(
             list({Value(T0 + i * 0.5), Value("Berg:" + std::string(64, static_cast<char>('a' + i % 26))), Value(1)}));
       return serialised(Value::cons(Value(T0), rows.finish()));
     }},
    {"phonebook: 130000 entries", false,
     [] {
       ListBuilder rows;
       for (int i = 0; i < 130000; ++i)
         rows.push(list({Value(std::string(36, static_cast<char>('A' + i % 26))),
                         Value("+49 761 270 " + std::to_string(10000 + i % 90000))}));
       return serialised(rows.finish());
     }},
    {"vector of floats", false,
     [] {
       std::vector<Value> v;
       for (size_t i = 0; i + 1 < kObjects; ++i) v.push_back(Value(60.0 + static_cast<double>(i) * 1e-3));
       return serialised(Value::vector(std::move(v)));
     }},
    {"list of 4-byte integers", false,
     [] {
       ListBuilder rows;
       for (size_t i = 0; i < (kObjects - 1) / 2; ++i) rows.push(Value(static_cast<int64_t>(10000000 + i)));
       return serialised(rows.finish());
     }},
    {"f32 samples", false,
     [] {
       Value v = Value::hvector(HKind::F32, (rupi::MAX_DATA - 8) / sizeof(float));
       for (size_t k = 0; k < v.hlength(); ++k) {
         float x = static_cast<float>(60 + k % 50);
         std::memcpy(v.bytes().data() + k * sizeof(float), &x, sizeof x);
       }
       return serialised(v);
     }},
    {"ASCII text", false, [] { return serialised(Value::string(std::u32string(rupi::MAX_DATA - 8, U'a'))); }},
    {"text of 2-byte characters", false,
     [] { return serialised(Value::string(std::u32string((rupi::MAX_DATA - 8) / 2, U'\u00e9'))); }},
    {"one fraction of two 4 MiB integers", true, [] { return fibonacci_fraction((rupi::MAX_DATA / 2 - 64) * 8); }},
    {"complex of two fractions of 2 MiB integers", true,
     [] {
       Bytes out{0x63};
       Bytes half = fibonacci_fraction((rupi::MAX_DATA / 4 - 64) * 8);
       append(out, half);
       append(out, half);
       return out;
     }},
    {"fractions of two 64 Kibit integers", true, [] { return fractions_to_the_limit(65536); }},
    {"fractions of two 2 Kibit integers", true, [] { return fractions_to_the_limit(2048); }},
    {"fractions of two 63-bit integers", true, [] { return vector_of((kObjects - 1) / 3, fibonacci_fraction(62)); }},
    {"one integer of 8 MiB", true,
     [] {
       mpz_class z;
       mpz_ui_pow_ui(z.get_mpz_t(), 3, static_cast<unsigned long>((rupi::MAX_DATA - 16) * 8 / 1.585));
       return serialised(exact_integer(z));
     }},
    {"alert: plain text", false, [] { return alert_filled("OR1:SpO2 low", U'a'); }},
    {"alert: text of '|'", false, [] { return alert_filled("OR1:SpO2 low", U'|'); }, "alert: plain text"},
    {"alert: extra of ';'", false, [] { return alert_filled("OR1:SpO2 low|", U';'); }, "alert: plain text"},
    {"alert: text of ':'", false, [] { return alert_filled("OR1:SpO2 low", U':'); }, "alert: plain text"},
    {"72-bit integers", true,
     [] {
       mpz_class z = mpz_class(1) << 71;
       Bytes one = serialised(exact_integer(z));
       return vector_of(std::min(kObjects - 1, (rupi::MAX_DATA - 8) / one.size()), one);
     }},
};

void BM_ReplyRead(benchmark::State& state) {
  const ReplyShape& shape = reply_shapes[state.range(0)];
  state.SetLabel(shape.name);
  rt::Lock runtime;
  const Value data = Value::u8vector(shape.make());
  if (data.hlength() > rupi::MAX_DATA) {
    state.SkipWithError("the reply holds more than a frame's data");
    return;
  }
  bool refused = false;
  Value read;
  for (auto _ : state) {
    try {
      read = u8vector_to_object(data, rupi::FRAME_BUDGET);
    } catch (const DecodeLimitError&) {
      refused = true;
    }
    // The value read is dropped outside the timed part.
    state.PauseTiming();
    read = Value();
    state.ResumeTiming();
  }
  if (refused && !shape.exact) state.SkipWithError("an ordinary reply was refused");
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["MiB"] = static_cast<double>(data.hlength()) / (1 << 20);
}

template <class Shapes>
size_t named(const Shapes& shapes, const char* name) {
  for (size_t i = 0; i < std::size(shapes); ++i)
    if (std::string(shapes[i].name) == name) return i;
  std::abort();
}

size_t shape_named(const char* name) { return named(reply_shapes, name); }

// One turn of the communication thread whose "GETMESSAGES" is answered with a reply shape, end to
// end: the stand-in writes and sends it, the client reads it and takes it in, and the turn's other
// polls follow. The screens and the alerts wait for as long as the client's thread holds the
// runtime: its CPU time is the client's alone, while the real time includes the stand-in's work
// in this process.
void BM_PollTurn(benchmark::State& state) {
  const ReplyShape& shape = reply_shapes[state.range(0)];
  state.SetLabel(shape.name);
  rt::Lock runtime;
  const Value reply = u8vector_to_object(Value::u8vector(shape.make()));
  const Value main("main");
  auto prepare = [&] {
    store_set(main, Value("ChatMessages"), Value::null());
    store_set(main, Value("AlertMessages"), Value::null());
    standin->answer_next("GETMESSAGES", reply);
  };
  // One turn first, untimed: on a virtual machine the first touch of memory that the process never
  // had costs more than the turn's own work, and would fall on whichever shape runs first.
  prepare();
  comm::turn(main);
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    comm::turn(main);
  }
}

// An alert extra for the alert screen: kAlertText characters of c.
struct ExtraShape {
  const char* name;
  char32_t c;
  const char* twin;  // for an extra full of separators: the plain one of its length
};

const ExtraShape extra_shapes[] = {
    {"plain extra", U'x', nullptr},
    {"extra of ';'", U';', "plain extra"},
};

size_t extra_named(const char* name) { return named(extra_shapes, name); }

// Opening the alert screen on one alert of "AlertMessages" whose extra is an extra shape: the tap
// on its row in the alert list.
void BM_AlertScreen(benchmark::State& state) {
  const ExtraShape& shape = extra_shapes[state.range(0)];
  state.SetLabel(shape.name);
  rt::Lock runtime;
  init_gui_alert();
  const Value rows = make_glgui();
  const Value list_widget = glgui_widget_add(rows, {sym("current"), Value(0)});
  const Value record = list({Value(T0), Value("OR1"), Value("SpO2 low"), Value(2), Value(false),
                             Value::string(std::u32string(kAlertText, shape.c))});
  store_set(Value("main"), Value("AlertMessages"), list({record}));
  for (auto _ : state) alert_select(rows, list_widget, EVENT_BUTTON1UP, Value(0), Value(0));
  if (client_state().ui.mode != MODE_ALERT) state.SkipWithError("the alert screen did not open");
  store_set(Value("main"), Value("AlertMessages"), Value::null());
  client_state().ui.mode = MODE_OVERVIEW;
}

// After the table: the costliest read of an exact-number shape beside the costliest ordinary one,
// and every separator case of PollTurn and AlertScreen beside its plain twin, in CPU time (the
// median when runs are repeated, as on a busy machine: --benchmark_repetitions=5).
class ReadReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      const bool taken = r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median" : r.repetitions <= 1;
      if (r.error_occurred || !taken) continue;
      const std::string name = r.run_name.str();
      const double ms = r.GetAdjustedCPUTime();  // in the benchmark's unit, milliseconds
      ms_[name] = ms;
      const std::string prefix = "BM_ReplyRead/";
      if (name.rfind(prefix, 0) != 0) continue;
      const ReplyShape& shape = reply_shapes[std::stoul(name.substr(prefix.size()))];
      auto& worst = shape.exact ? exact_ : ordinary_;
      if (ms > worst.second) worst = {shape.name, ms};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (!ordinary_.first.empty() && !exact_.first.empty()) {
      std::printf("\nCostliest ordinary read: %s, %.1f ms\n", ordinary_.first.c_str(), ordinary_.second);
      std::printf("Costliest exact-number read: %s, %.1f ms: %.2fx the ordinary one\n", exact_.first.c_str(),
                  exact_.second, exact_.second / ordinary_.second);
    }
    bool header = false;
    auto twins = [&](const char* bench, const auto& shapes, auto index_of) {
      for (size_t i = 0; i < std::size(shapes); ++i) {
        if (!shapes[i].twin) continue;
        auto one = ms_.find(std::string(bench) + "/" + std::to_string(i));
        auto plain = ms_.find(std::string(bench) + "/" + std::to_string(index_of(shapes[i].twin)));
        if (one == ms_.end() || plain == ms_.end()) continue;
        if (!header) std::printf("\nSeparators beside plain text of the same length (CPU time):\n");
        header = true;
        std::printf("  %s %s: %.1f ms, %s %.1f ms: %.2fx\n", bench, shapes[i].name, one->second, shapes[i].twin,
                    plain->second, one->second / plain->second);
      }
    };
    twins("BM_PollTurn", reply_shapes, shape_named);
    twins("BM_AlertScreen", extra_shapes, extra_named);
  }

 private:
  std::pair<std::string, double> ordinary_{"", 0}, exact_{"", 0};
  std::map<std::string, double> ms_;
};

BENCHMARK(BM_MessageFlood)->Arg(20000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendsLoad)->Arg(250000)->Unit(benchmark::kMillisecond);
// The phonebook's sizes, the same for the checked and the unchecked save so that the two compare.
void phonebook_sizes(benchmark::internal::Benchmark* b) {
  b->Args({30000, 1000})->Args({3000, 200000})->Args({30000, 200000})->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PhonebookSave)->Apply(phonebook_sizes);
BENCHMARK(BM_PhonebookSaveUnchecked)->Apply(phonebook_sizes);
BENCHMARK(BM_PollTurn)
    ->Arg(static_cast<int64_t>(shape_named("messages: 97000 chat records")))
    ->Arg(static_cast<int64_t>(shape_named("one fraction of two 4 MiB integers")))
    ->Arg(static_cast<int64_t>(shape_named("alert: plain text")))
    ->Arg(static_cast<int64_t>(shape_named("alert: text of '|'")))
    ->Arg(static_cast<int64_t>(shape_named("alert: extra of ';'")))
    ->Arg(static_cast<int64_t>(shape_named("alert: text of ':'")))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlertScreen)
    ->DenseRange(0, static_cast<int64_t>(std::size(extra_shapes)) - 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyRead)
    ->DenseRange(0, static_cast<int64_t>(std::size(reply_shapes)) - 1)
    ->Unit(benchmark::kMillisecond);

void BM_PhonebookFrame(benchmark::State& state) {
  rt::Lock runtime;
  const Value name = Value::string(std::u32string(static_cast<size_t>(state.range(1)), U'A'));
  ListBuilder entries;
  for (int64_t i = 0; i < state.range(0); ++i) entries.push(list({name, Value("1")}));
  const Value reply = entries.finish();
  client_state().modules.init_gui_phonebook();
  client_state().modules.init_gui_phonebook_editor();
  // Edit mode (the rows draw their icons too), then the phonebook of the reply.
  phonebook_modify_button_callback(client_state().screen.phonebook, Value(false), 0, Value(0), Value(0));
  store_set(Value("main"), Value("Phonebook"), door::phonebook(reply));
  glgui_widget_set(client_state().screen.phonebook, client_state().phonebook.phonebook_list, sym("list"),
                   build_phonebook_list());
  client_state().ui.mode = MODE_PHONEBOOK;
  for (int i = 0; i < 3; ++i) bench::draw_frame();
  for (auto _ : state) bench::draw_frame();
  client_state().ui.mode = MODE_OVERVIEW;
}

BENCHMARK(BM_PhonebookFrame)
    ->Args({30000, 8})
    ->Args({30000, 1100})
    ->Args({30000, 200000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ReadReporter reporter;
  return tavimo::bench::run_benchmarks(argc, argv, setup, standin, &reporter);
}
