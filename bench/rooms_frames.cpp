// CPU time per frame of the client on the waveform screen, with its four live traces fed by the
// stand-in server (in this process, on a loopback port of its own), beside the same for the
// overview, in one run. A frame is one redraw event as the window host delivers it, with the
// clock moved on by 40 ms: on the waveform screen every third frame runs a playback step and about
// every 26th a fetch cycle (seven requests). Each frame ends with glFinish; the rasteriser runs on
// the calling thread. Beside them, frames of the messaging screens that draw message texts of
// everyday length, of 1000 characters and of a quarter of a megabyte.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "app/messaging/alert_screen.h"
#include "app/messaging/chat.h"
#include "app/messaging/messaging.h"
#include "app/overview/overview.h"
#include "app/rooms/module.h"
#include "app/shell/event.h"
#include "app/shell/messages.h"
#include "app/shell/popup.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "bench/client_setup.h"
#include "core/thread.h"
#include "gui/display/chat.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "store/store.h"
#include "tools/velquor-standin/standin.h"

namespace {

using namespace tavimo;

constexpr double T0 = 1765699200.0;

std::unique_ptr<velquor::Standin> standin;
double clock_offset = 0;

void at(double t) {
  clock_offset = t;
  sys::now = T0 + t;
  standin->sim().set_clock(T0 + t);
}

bool setup() {
  return bench::set_up_client(
      "rooms_frames", T0, standin,
      [] {
        register_messaging_screens();
        rooms_module_register();
      },
      "0042");  // Demo: all eight rooms
}

// The room with a patient and an arterial line among the first rooms of the overview.
int busy_row() {
  for (int i = 0; i < 8; ++i) {
    auto r = standin->sim().readings("OR" + std::to_string(i + 1));
    if (r && r->occupied && r->art_line && !r->leads_off) return i;
  }
  return 0;
}

// One frame, 40 ms after the one before.
void frame() {
  at(clock_offset + 0.04);
  bench::draw_frame();
}

long page_faults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}

// The overview with state.range(0) alert records in store "main", spread over the eight rooms,
// each room's newest one unanswered; the frame's cost should not grow with their number. From 8
// records on, every row draws its bubble and the menu its badge; with none, neither is drawn.
void BM_OverviewFrame(benchmark::State& state) {
  rt::Lock runtime;
  client_state().ui.mode = MODE_OVERVIEW;
  const Value main("main"), key("AlertMessages");
  Value before = store_ref(main, key);
  ListBuilder records;
  for (int64_t i = 0; i < state.range(0); ++i)
    records.push(list({Value(T0 - static_cast<double>(i)), Value("OR" + std::to_string(i % 8 + 1)), Value("page"),
                       Value(i < 8 ? 3 - i % 3 : -8), Value(i < 8 ? Value(false) : Value("OK"))}));
  store_set(main, key, records.finish());
  for (int i = 0; i < 10; ++i) frame();
  long faults = page_faults();
  const uint64_t draws = glCore::draws, calls = glCore::calls;
  for (auto _ : state) frame();
  state.counters["faults"] =
      benchmark::Counter(static_cast<double>(page_faults() - faults), benchmark::Counter::kAvgIterations);
  // The primitives drawn per frame, and the GL draw calls that carried them.
  state.counters["quads"] =
      benchmark::Counter(static_cast<double>(glCore::draws - draws), benchmark::Counter::kAvgIterations);
  state.counters["calls"] =
      benchmark::Counter(static_cast<double>(glCore::calls - calls), benchmark::Counter::kAvgIterations);
  store_set(main, key, before);
}

void BM_WaveformFrame(benchmark::State& state) {
  rt::Lock runtime;
  client_state().ui.mode = MODE_OVERVIEW;
  const int row = busy_row();
  app_event(EVENT_BUTTON1DOWN, 100, 406 - 40 * row);
  app_event(EVENT_BUTTON1UP, 100, 406 - 40 * row);
  if (client_state().ui.mode != MODE_WAVES) {
    state.SkipWithError("the overview's row did not open the waveform screen");
    return;
  }
  for (int i = 0; i < 100; ++i) frame();  // the traces full and scrolling
  for (auto _ : state) frame();
  state.counters["requests"] = static_cast<double>(standin->sim().requests().size());
}

// The chat screen showing a conversation of state.range(0) records, alternately received and sent,
// ten seconds apart. Each record is twelve lines high, so that two of them fill the chat view:
// every size draws the same screen, and the frame's cost should not grow with the length of the
// conversation. With view_only 1 the chat view's draw is measured alone, without the rest of the
// frame and without GL, whose rasteriser takes most of a frame.
void BM_ChatFrame(benchmark::State& state) {
  rt::Lock runtime;
  const Value main("main"), key("ChatMessages");
  Value before = store_ref(main, key);
  std::string text;
  for (int line = 0; line < 12; ++line) text += line ? "\nline of the message" : "line of the message";
  ListBuilder records;
  for (int64_t i = 0; i < state.range(0); ++i)
    records.push(
        list({Value(T0 - 10.0 * static_cast<double>(i)), Value("Berg"), Value(text), Value(static_cast<int>(i % 2))}));
  store_set(main, key, records.finish());
  store_set(main, Value("ChatReceiver"), Value("Berg"));
  glgui_widget_set(client_state().screen.chat, client_state().widget.chat_list, key::list,
                   build_chat_list(Value("Berg")));
  client_state().ui.mode = MODE_CHAT;
  for (int i = 0; i < 10; ++i) frame();
  if (state.range(1) == 0) {
    for (auto _ : state) frame();
  } else {
    // The chat view's own draw alone: its primitives are made and then dropped, not drawn.
    for (auto _ : state) {
      glgui::chat_draw(client_state().screen.chat, client_state().widget.chat_list);
      glCore::discard();
    }
  }
  client_state().ui.mode = MODE_OVERVIEW;
  store_set(main, key, before);
}

// A text of n characters made of words, as a message would be.
Value words(int64_t n) {
  std::u32string t;
  while (static_cast<int64_t>(t.size()) < n) t += U"word" + std::u32string(1, U'0' + t.size() % 10) + U" ";
  t.resize(static_cast<size_t>(n));
  return Value::string(t);
}

// One frame of a screen whose message texts have state.range(1) characters each, kept whole in the
// store: screen 0 the messaging screen (eight alert rows, each with its answer, and eight chat
// partner rows), 1 the alert screen of an answered alert (its row, the answer, and three vital-sign
// lines of that length), 2 the chat screen (eight messages), 3 the pop-up over the overview. Texts
// of 30 characters are everyday ones, 1000 what a text could hold when the store cut it; a longer
// one should cost no more than that.
void BM_LongTextFrame(benchmark::State& state) {
  rt::Lock runtime;
  const Value main("main");
  const Value alerts_before = store_ref(main, Value("AlertMessages")),
              chats_before = store_ref(main, Value("ChatMessages"));
  const Value text = words(state.range(1));
  const Value extra = Value::string(text.str() + U";" + text.str() + U";" + text.str());
  ListBuilder alerts, chats;
  for (int i = 0; i < 8; ++i) {
    alerts.push(list({Value(T0 - i), Value("OR" + std::to_string(i + 1)), text, Value(-8), text, extra}));
    chats.push(list({Value(T0 - i), Value(i < 4 ? "Berg" : "Chen" + std::to_string(i)), text, Value(i % 2)}));
  }
  store_set(main, Value("AlertMessages"), alerts.finish());
  store_set(main, Value("ChatMessages"), chats.finish());
  glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, key::list,
                   client_state().modules.build_alert_list());
  glgui_widget_set(client_state().screen.messaging, client_state().widget.chat_user_list, key::list,
                   client_state().modules.build_chat_user_list());
  switch (state.range(0)) {
    case 0:
      client_state().ui.mode = MODE_MESSAGING;
      break;
    case 1:
      glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, key::current, Value(0));
      alert_select(client_state().screen.messaging, client_state().widget.alert_list, EVENT_BUTTON1UP, Value(0),
                   Value(0));
      break;
    case 2:
      store_set(main, Value("ChatReceiver"), Value("Berg"));
      glgui_widget_set(client_state().screen.chat, client_state().widget.chat_list, key::list,
                       build_chat_list(Value("Berg")));
      client_state().ui.mode = MODE_CHAT;
      break;
    default:
      client_state().ui.mode = MODE_OVERVIEW;
      store_update_messages(
          Value::cons(Value(T0), list({list({Value(T0), Value::string(U"OR1:" + text.str()), Value(2)})})));
      break;
  }
  // Frames with the clock standing still, so that a pop-up stays up.
  for (int i = 0; i < 3; ++i) bench::draw_frame();
  if (state.range(0) == 3 &&
      glgui_widget_get(client_state().screen.popup, client_state().shell.popup_box, key::hidden).truthy()) {
    state.SkipWithError("the pop-up is not shown");
    return;
  }
  for (auto _ : state) bench::draw_frame();
  hide_popup();
  client_state().ui.mode = MODE_OVERVIEW;
  store_set(main, Value("AlertMessages"), alerts_before);
  store_set(main, Value("ChatMessages"), chats_before);
}

BENCHMARK(BM_OverviewFrame)->Arg(0)->Arg(8)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatFrame)
    ->ArgsProduct({{2, 2500}, {0, 1}})
    ->ArgNames({"records", "view_only"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaveformFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongTextFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {30, 1000, 250000}})
    ->ArgNames({"screen", "chars"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tavimo::bench::run_benchmarks(argc, argv, setup, standin); }
