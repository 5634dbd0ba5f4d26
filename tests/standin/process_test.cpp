// The velquor-standin program in a process of its own: its key from the environment, the PINs it
// prints, the control channel, and a clean end on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/standin/standin_fixture.h"

extern char** environ;

namespace tavimo::velquor::test {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// velquor-standin with its output in files, started with one more environment variable.
class StandinProcess {
 public:
  StandinProcess(std::vector<std::string> args, const std::string& env) {
    char dir[] = "/tmp/velquor-standin-test-XXXXXX";
    dir_ = mkdtemp(dir);
    std::vector<std::string> all = {STANDIN_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("TAVIMO_RPC_KEY=", 0) != 0) envs.push_back(*e);
    if (!env.empty()) envs.push_back(env);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, (dir_ + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, (dir_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, STANDIN_PATH, &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~StandinProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    std::remove((dir_ + "/out").c_str());
    std::remove((dir_ + "/err").c_str());
    rmdir(dir_.c_str());
  }
  // Waits for the process to end; its exit status, or -1 when it did not end within seconds.
  int wait(double seconds = 10) {
    int status = 0;
    bool ended = eventually([&] { return pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
    if (!ended) return -1;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Whether the process has not ended yet (a process that ended stays waitable for wait()).
  bool running() const {
    siginfo_t info{};
    return pid_ > 0 && waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }
  void signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
  }
  std::string out() const { return slurp(dir_ + "/out"); }
  std::string err() const { return slurp(dir_ + "/err"); }

 private:
  std::string dir_;
  pid_t pid_ = 0;
};

bool listening(int port) {
  try {
    tcp::close(tcp::connect(Value(LOOPBACK), Value(port), 0.5));
    return true;
  } catch (const Error&) {
    return false;
  }
}

// The stand-in started on two free ports with the extra arguments and environment variable, once
// it says that both listen (it prints the PINs then; a sanitizer build on a busy machine can take
// many seconds to get there). Another test program may take a port found free before the stand-in
// binds it; the stand-in then ends, and starts again on two others. The last start is answered
// when none listens.
std::unique_ptr<StandinProcess> start_listening(const std::vector<std::string>& extra, const std::string& env,
                                                int& port, int& control_port) {
  std::unique_ptr<StandinProcess> p;
  for (int attempt = 0; attempt < 5; ++attempt) {
    port = free_port();
    control_port = free_port();
    std::vector<std::string> args = {"--port", std::to_string(port), "--control-port", std::to_string(control_port)};
    args.insert(args.end(), extra.begin(), extra.end());
    p = std::make_unique<StandinProcess>(args, env);
    eventually([&] { return !p->running() || p->out().find("log in with one of these PINs") != std::string::npos; },
               60);
    if (p->running()) break;
  }
  return p;
}

TEST(StandinProcessTest, ServesWithTheKeyOfTheEnvironmentAndPrintsThePins) {
  rt::Lock runtime;
  int port = 0, control_port = 0;
  const std::string hex = "0f1e2d3c4b5a6978";
  std::unique_ptr<StandinProcess> started = start_listening({}, "TAVIMO_RPC_KEY=" + hex, port, control_port);
  StandinProcess& p = *started;
  ASSERT_TRUE(p.running()) << p.out() << p.err();
  ASSERT_NE(p.out().find("log in with one of these PINs"), std::string::npos) << p.out() << p.err();
  ASSERT_TRUE(listening(port) && listening(control_port)) << p.out() << p.err();

  const RpcKey key = *parse_rpc_key(hex);
  Value good = rupi_client(Value(0), key_value(key), Value(LOOPBACK), Value(port));
  Value login = rupi_cmd(good, Value("LOGIN"), "0042", "0", "h");
  ASSERT_TRUE(is_list(login));
  EXPECT_EQ(login.car().utf8(), "Demo");
  Value dev = rupi_client(Value(2), key_value(kDevelopmentKey), Value(LOOPBACK), Value(port));
  EXPECT_TRUE(rupi_cmd(dev, Value("LOGIN"), "0042", "0", "h").is_false());
  tcp::close(table_ref(good, "CmdPort"));

  const std::string out = p.out();
  for (const auto& u : Sim::users()) {
    EXPECT_NE(out.find("  " + u.pin + "  " + u.name), std::string::npos) << out;
  }
  EXPECT_EQ(out.find(hex), std::string::npos);  // the key is never shown

  p.signal(SIGTERM);
  EXPECT_EQ(p.wait(), 0);
  EXPECT_NE(p.out().find("velquor-standin: stopped"), std::string::npos);
  EXPECT_FALSE(listening(port));
}

TEST(StandinProcessTest, RefusesAKeyThatIsNotSixteenHexDigits) {
  rt::Lock runtime;
  const std::string bad = "secret-not-hex!!";
  StandinProcess p({"--port", std::to_string(free_port()), "--control-port", std::to_string(free_port())},
                   "TAVIMO_RPC_KEY=" + bad);
  EXPECT_EQ(p.wait(), 2);
  EXPECT_NE(p.err().find("TAVIMO_RPC_KEY must be 16 hexadecimal digits"), std::string::npos);
  EXPECT_EQ(p.err().find(bad), std::string::npos);
  EXPECT_EQ(p.out().find(bad), std::string::npos);
}

// Two hours of the server's time for Demo, who follows all eight operating rooms and has no
// reminders left: the schedule's alerts, emergencies and chats, or nothing with --no-events.
TEST(StandinProcessTest, NoEventsLeavesOnlyWhatTheControlChannelAsksFor) {
  rt::Lock runtime;
  for (bool events : {true, false}) {
    SCOPED_TRACE(events ? "scheduled events" : "--no-events");
    int port = 0, control_port = 0;
    std::vector<std::string> extra;
    if (!events) extra.push_back("--no-events");
    std::unique_ptr<StandinProcess> started = start_listening(extra, "", port, control_port);
    StandinProcess& p = *started;
    ASSERT_TRUE(p.running()) << p.out() << p.err();
    ASSERT_NE(p.out().find("log in with one of these PINs"), std::string::npos) << p.out() << p.err();

    Value c = rupi_client(Value(0), key_value(kDevelopmentKey), Value(LOOPBACK), Value(port));
    Value login = rupi_cmd(c, Value("LOGIN"), "0042", "0", "h");
    ASSERT_TRUE(is_list(login));
    ASSERT_TRUE(rupi_cmd(c, Value("UPDATEREMINDERS"), "0042", Value()).truthy());
    Value control = tcp::connect(Value(LOOPBACK), Value(control_port), 2.0);
    // Two skips of an hour each: every second of them is simulated.
    const std::string skip = "clock +3600\nclock +3600\nquit\n";
    tcp::write(control, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(skip.data()), skip.size()));
    tcp::flush(control);
    tcp::set_input_deadline(control, 30.0);
    std::string answer;
    for (uint8_t ch = 0; tcp::read(control, std::span<uint8_t>(&ch, 1)) == 1;) answer.push_back(static_cast<char>(ch));
    tcp::close(control);
    ASSERT_EQ(std::count(answer.begin(), answer.end(), '\n'), 3) << answer;
    EXPECT_EQ(answer.rfind("ok ", 0), 0u) << answer;

    Value messages = rupi_cmd(c, Value("GETMESSAGES"), "0042", list_ref(login, 1));
    ASSERT_TRUE(messages.is_pair()) << write(messages);
    if (events)
      EXPECT_GT(list_length(messages.cdr()), 5) << write(messages);
    else
      EXPECT_EQ(write(messages.cdr()), "()");
    tcp::close(table_ref(c, "CmdPort"));
  }
}

TEST(StandinProcessTest, RejectsUnknownArguments) {
  rt::Lock runtime;
  StandinProcess p({"--verbose", "1"}, "");
  EXPECT_EQ(p.wait(), 2);
  EXPECT_NE(p.err().find("usage: velquor-standin"), std::string::npos);
}

}  // namespace
}  // namespace tavimo::velquor::test
