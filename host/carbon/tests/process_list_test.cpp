// The process list holds this process alone, and no process takes Apple
// events.
#include <gtest/gtest.h>

#include "AppleEvents.h"
#include "Processes.h"

namespace {

TEST(ProcessList, HoldsThisProcessAloneThenEnds) {
  // Starting from kNoProcess asks for the first process in the list.
  ProcessSerialNumber process{0, kNoProcess};
  ASSERT_EQ(GetNextProcess(&process), noErr);
  EXPECT_EQ(process.lowLongOfPSN, kCurrentProcess);
  ProcessInfoRec info{};
  // The caller states the record's size before the call.
  info.processInfoLength = sizeof info;
  EXPECT_EQ(GetProcessInformation(&process, &info), noErr);
  EXPECT_EQ(GetNextProcess(&process), procNotFound);
  // The end of the list puts the number back to kNoProcess, the value a new walk starts from.
  EXPECT_EQ(process.lowLongOfPSN, kNoProcess);
  EXPECT_EQ(GetNextProcess(nullptr), paramErr);
}

TEST(ProcessList, AppleEventsReachNoProcess) {
  const ProcessSerialNumber other{0, 77}, self{0, kCurrentProcess};
  // The reply starts with another type so that the change to typeNull can be seen.
  AEDesc reply{0x74657874, nullptr};
  EXPECT_EQ(HostSendAppleEvent(&other, 0x636F7265, 0x67657464, "", nullptr, &reply), procNotFound);
  EXPECT_EQ(reply.descriptorType, typeNull);
  // This process is found, unlike number 77, so the error is about the event and not the target.
  EXPECT_EQ(HostSendAppleEvent(&self, 0x686F6F6B, 0x50617573, "", nullptr, nullptr), errAEEventNotHandled);
  EXPECT_EQ(HostSendAppleEvent(nullptr, 0, 0, "", nullptr, nullptr), paramErr);
}

}  // namespace
