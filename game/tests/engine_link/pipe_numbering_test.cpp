// Pipe numbers in the port names, in a program of their own: the first
// pipe of a process is number 0.
#include <memory>
#include <string>

#include "CFMessagePort.h"
#include "ChildProcess.h"
#include "engine_link_test_support.h"

namespace {

using PipeNumberingTest = EngineLinkTest;

void Ignore(CFMessagePortRef, int32_t, const uint8_t*, size_t, void*) {}

CFMessagePortRef HoldPort(const std::string& name) { return CFMessagePortCreateLocal(name, Ignore, nullptr); }

void ReleasePort(CFMessagePortRef port) {
  CFMessagePortInvalidate(port);
  CFRelease(port);
}

bool PortIsLive(const std::string& name) {
  CFMessagePortRef port = CFMessagePortCreateRemote(name);
  if (port != nullptr) CFRelease(port);
  return port != nullptr;
}

TEST_F(PipeNumberingTest, PipesAreNumberedFromZeroPassingOverNamesOthersHold) {
  PipeRecorder recorder;
  EXPECT_STREQ(pipePortName(Start(recorder)), "QVXKPort_0");
  EXPECT_STREQ(pipePortName(Start(recorder)), "QVXKPort_1");

  // Number 2: a live port holds the link's own name. Number 3: another
  // program's engine holds the engine's name.
  CFMessagePortRef heldLocal = HoldPort("QVXKPort_2_in");
  ASSERT_NE(heldLocal, nullptr);
  CFMessagePortRef otherHost = HoldPort("QVXKPort_3_in");
  std::unique_ptr<processhost::ChildProcess> other =
      processhost::ChildProcess::Start({FakeEngine("silent"), "QVXKPort_3"});
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(RunUntil([] { return PortIsLive("QVXKPort_3"); }));
  ReleasePort(otherHost);

  PIPE* third = Start(recorder);
  EXPECT_STREQ(pipePortName(third), "QVXKPort_4");
  // The engine was started with that name and answers there.
  pipeWrite(third, "say QVXKPort_4 here\\n");
  ASSERT_TRUE(recorder.WaitForLines(1));
  EXPECT_EQ(recorder.lines[0].text, "QVXKPort_4 here\n");

  ReleasePort(heldLocal);
  other.reset();
  // The killed program left its port's socket file; a port made under the
  // name replaces it and takes it away.
  ReleasePort(HoldPort("QVXKPort_3"));
}

}  // namespace
