// The engine program as the application runs it: a separate process,
// started with its port name, talking over the real message ports.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CFMessagePort.h"
#include "engine_host.h"
#include "engine_player.h"
#include "runtime_dir.h"
#include "xboard_game.h"

namespace {

constexpr char kEngine[] = QUORVIN_MT_PATH;
constexpr double kReplyWait = 30;  // seconds: a generous bound, only reached on a fault
constexpr char kFastLevel[] = "level 0 0:1 0";

class EngineProcess : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ports_.ok()); }

  // Starts an engine and makes it reply ("xboard").
  void Start(EngineHost& host) {
    ASSERT_TRUE(host.Start(kEngine));
    host.SendLine("xboard");
  }

  RuntimeDir ports_;
};

std::string WithNul(const std::string& text) { return text + '\0'; }

TEST_F(EngineProcess, PlaysItselfToTheEndOfTheGame) {
  // King and queen against king: mate, or a draw by the rules, within 100
  // half-moves (the fifty-move rule); the engines think half a second a move.
  EngineHost white_host("white");
  EngineHost black_host("black");
  ASSERT_TRUE(white_host.Start(kEngine));
  ASSERT_TRUE(black_host.Start(kEngine));
  EnginePlayer white(white_host);
  EnginePlayer black(black_host);
  GameOptions options;
  options.fen = "8/8/8/4k3/8/8/8/4K2Q w - -";
  options.setup = {kFastLevel};
  options.max_plies = 110;
  const GameReport report = PlayGame(white, black, options);
  EXPECT_EQ(report.error, "");
  ASSERT_NE(report.result, "") << report.moves.size() << " half-moves";
  EXPECT_EQ(report.white_result, report.result);
  EXPECT_EQ(report.black_result, report.result);
}

TEST_F(EngineProcess, SuspendedEngineSendsNothingUntilResumed) {
  EngineHost host("suspend");
  Start(host);
  host.SendLine("new");
  host.SendLine("level 0 60 0");  // an hour: the engine would think for seconds
  host.SendLine("go");
  host.SendControl("MacQVXK_Suspend");
  host.SendLine("?");  // move now, held in the input while suspended
  EXPECT_FALSE(host.ReadLine(1.5)) << "a reply while suspended";
  host.SendControl("MacQVXK_Resume");
  const std::optional<std::string> move = host.ReadLine(kReplyWait);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->rfind("move ", 0), 0u) << *move;
}

TEST_F(EngineProcess, TwoMessagesAreTwoLines) {
  EngineHost host("lines");
  Start(host);
  // Both wait in the input buffer before the worker reads either.
  host.SendControl("MacQVXK_Suspend");
  host.SendLine("bk");
  host.SendLine("foo");
  host.Send(WithNul("bar\r"));    // a carriage return ends a line too
  host.SendLine("MacQVXK_Quit");  // the control word and more: a line
  host.SendControl("MacQVXK_Resume");
  ASSERT_TRUE(host.WaitForMessages(4, kReplyWait)) << ::testing::PrintToString(host.messages());
  EXPECT_EQ(host.messages(), (std::vector<std::string>{
                                 " This engine does not have a book.\n \n Okay?\n", "Error (unknown command): foo\n",
                                 "Error (unknown command): bar\n", "Error (unknown command): MacQVXK_Quit\n"}));
}

TEST_F(EngineProcess, LongLinesAndRepliesAreCut) {
  EngineHost host("long");
  Start(host);
  host.SendLine("bk");  // once answered, the input buffer is empty
  ASSERT_TRUE(host.WaitForMessages(1, kReplyWait));
  host.SendLine(std::string(10237, 'x'));  // with its line feed and NUL: 10,239 bytes, the most the input holds
  // The line keeps its first 254 characters; the reply is cut to 255 bytes.
  ASSERT_TRUE(host.WaitForMessages(2, kReplyWait));
  EXPECT_EQ(host.messages()[1], "Error (unknown command): " + std::string(254 - 25, 'x') + "\n");
  host.SendLine("bk");
  EXPECT_TRUE(host.WaitForMessages(3, kReplyWait));
}

TEST_F(EngineProcess, InputOverflowIsReportedOnceAndEndsTheEngine) {
  EngineHost host("flood");
  Start(host);
  host.SendControl("MacQVXK_Suspend");
  const std::string line(998, 'n');  // with its line feed and NUL, 1,000 bytes a message
  for (int i = 0; i < 11; ++i) host.SendLine(line);
  ASSERT_TRUE(host.WaitForMessages(1, kReplyWait));
  EXPECT_EQ(host.messages(), (std::vector<std::string>{WithNul("Engine Error: Input buffer overflow\n")}));
  EXPECT_EQ(host.WaitExit(kReplyWait), 1);
}

TEST_F(EngineProcess, QuitWhileSearching) {
  EngineHost host("quit");
  Start(host);
  host.SendLine("new");
  host.SendLine("level 0 60 0");
  host.SendLine("go");
  host.SendLine("quit");
  host.SendControl("MacQVXK_Quit");
  EXPECT_EQ(host.WaitExit(kReplyWait), 0);
}

TEST_F(EngineProcess, QuitMessageAloneEndsASearchingEngine) {
  EngineHost host("quit2");
  Start(host);
  host.SendLine("analyze");
  host.SendControl("MacQVXK_Quit");
  EXPECT_EQ(host.WaitExit(kReplyWait), 0);
}

TEST_F(EngineProcess, GoneHostEndsTheEngine) {
  // While idle, and while a reply waits to be delivered.
  const std::vector<std::vector<std::string>> cases = {{}, {"new", kFastLevel, "e2e4"}};
  for (const std::vector<std::string>& lines : cases) {
    SCOPED_TRACE(::testing::PrintToString(lines));
    EngineHost host("gone");
    Start(host);
    for (const std::string& line : lines) host.SendLine(line);
    const std::string port_file = ports_.path() + "/msgports/gone";
    ASSERT_TRUE(host.ClosePort());
    EXPECT_EQ(host.WaitExit(kReplyWait), 0);
    EXPECT_FALSE(std::filesystem::exists(port_file));
  }
  // A later host of the same name gets an engine of its own.
  EngineHost later("gone");
  Start(later);
  later.SendLine("bk");
  EXPECT_TRUE(later.ReadLine(kReplyWait));
}

// How a test ends an engine, and the exit status that follows.
struct EndCase {
  const char* name;
  void (*end)(EngineHost& host);
  int status;
};

void SendQuit(EngineHost& host) { host.SendControl("MacQVXK_Quit"); }

void OverflowInput(EngineHost& host) {
  host.SendControl("MacQVXK_Suspend");
  const std::string line(998, 'n');
  for (int i = 0; i < 11; ++i) host.SendLine(line);
}

template <int kSignal>
void Signal(EngineHost& host) {
  kill(host.pid(), kSignal);
}

TEST_F(EngineProcess, EveryEndRemovesTheEnginesPort) {
  const EndCase cases[] = {
      {"quit", SendQuit, 0},
      {"fatal error", OverflowInput, 1},
      {"SIGTERM", Signal<SIGTERM>, 128 + SIGTERM},
      {"SIGINT", Signal<SIGINT>, 128 + SIGINT},
      {"SIGHUP", Signal<SIGHUP>, 128 + SIGHUP},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHost host("ends");
    Start(host);
    const std::string port_file = ports_.path() + "/msgports/" + host.port_name();
    ASSERT_TRUE(std::filesystem::exists(port_file));
    c.end(host);
    EXPECT_EQ(host.WaitExit(kReplyWait), c.status);
    EXPECT_FALSE(std::filesystem::exists(port_file));
  }
}

struct StartCase {
  const char* name;
  std::vector<std::string> args;
  bool host_port;
  int status;
};

TEST_F(EngineProcess, StartUpFailuresEndTheProgram) {
  const StartCase cases[] = {
      {"no argument", {}, true, 0},
      {"two arguments", {"start", "extra"}, true, 0},
      {"host port missing", {"start"}, false, 1},
      {"name too long", {std::string(253, 'n')}, false, 1},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHost host("start");
    if (c.host_port) {
      ASSERT_TRUE(host.OpenPort());
    }
    ASSERT_TRUE(host.Spawn(kEngine, c.args));
    EXPECT_EQ(host.WaitExit(kReplyWait), c.status);
    EXPECT_TRUE(host.messages().empty());
  }
}

TEST_F(EngineProcess, TakenPortNameEndsTheProgram) {
  EngineHost first("taken");
  Start(first);
  // A second engine of the same name finds the host's port but not a free name.
  EngineHost second("taken");
  ASSERT_TRUE(second.Spawn(kEngine, {"taken"}));
  EXPECT_EQ(second.WaitExit(kReplyWait), 1);
  first.SendLine("bk");
  EXPECT_TRUE(first.ReadLine(kReplyWait));
}

}  // namespace
