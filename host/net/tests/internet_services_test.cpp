// Interface addresses, name resolution and reachability, on this machine.
#include <gtest/gtest.h>

#include "InternetServices.h"
#include "interfaces.h"

namespace {

TEST(InternetServices, DefaultInterfaceIsTheFirstThatIsNotLoopback) {
  const auto interfaces = nethost::ListInterfaces();
  // Zero stands for "none found"; the loop keeps the first match in list order.
  uint32_t expected = 0;
  for (const auto& address : interfaces) {
    if (!address.loopback) {
      expected = address.ip;
      break;
    }
  }
  InetInterfaceInfo info;
  const OSStatus result = OTInetGetInterfaceInfo(info, -1);
  // A machine with nothing but loopback is a valid place to run this, and must then report that
  // there is no default interface.
  if (expected == 0) {
    EXPECT_EQ(result, kOTNotFoundErr);
  } else {
    ASSERT_EQ(result, 0);
    EXPECT_EQ(info.address, expected);
    InetInterfaceInfo first;
    ASSERT_EQ(OTInetGetInterfaceInfo(first, 0), 0);
    EXPECT_EQ(first.address, expected);
  }
  // An index past the end is "not found", while a negative one other than -1 is a bad argument.
  EXPECT_EQ(OTInetGetInterfaceInfo(info, 10000), kOTNotFoundErr);
  EXPECT_EQ(OTInetGetInterfaceInfo(info, -2), kOTParameterErr);
}

TEST(InternetServices, ResolvesDottedTextAndLocalNames) {
  uint32_t address = 0;
  ASSERT_EQ(OTInetStringToAddress("10.0.0.1", address), 0);
  // The address comes in host order: 10 is the top byte and 1 the lowest.
  EXPECT_EQ(address, 0x0A000001u);
  ASSERT_EQ(OTInetStringToAddress("localhost", address), 0);
  // Only the top byte is checked, as all of 127.x.x.x is loopback.
  EXPECT_EQ(address >> 24, 127u);
  EXPECT_EQ(OTInetStringToAddress("", address), kOTParameterErr);
}

// (Names that need a name server are left out: the tests stay on this machine.)
TEST(InternetServices, LoopbackIsReachableAndNoNameIsNot) {
  uint32_t flags = 0;
  EXPECT_TRUE(SCNetworkCheckReachabilityByName("localhost", &flags));
  EXPECT_EQ(flags, kSCNetworkFlagsReachable);
  EXPECT_FALSE(SCNetworkCheckReachabilityByName("", &flags));
  // The flags still held the first call's result, so the failing call has to clear them.
  EXPECT_EQ(flags, 0u);
}

}  // namespace
