// Advertising and browsing through the network service on the loopback
// network, and its service list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "CInternetUtilities.h"
#include "CNetworkService.h"
#include "OpenPlay.h"
#include "discovery_port.h"

namespace {

// Runs advertisers and browsers side by side in one process and checks what the browser's list
// shows. The tests fire the timer tasks by hand with DoTask, advertisers first and then the
// browser, and read the list between LockServiceList and UnlockServiceList. The fixture moves
// discovery to a reserved port while a test runs. Towards the end, encoded records are handed
// straight to the browser's callback and to the decoder to check the byte layout.
constexpr CFUUIDBytes kChessUUID = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr CFUUIDBytes kOtherUUID = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

// The update callback of the tests: counts the answers into the first byte.
void CountAnswers(void* counter, unsigned long size, void* data) {
  auto* answers = static_cast<int*>(counter);
  ++*answers;
  // Overwrites the registered data in place, so successive answers differ: "-players" becomes
  // "1players", then "2players", and the tenth answer writes '0'. Empty data is left alone.
  if (size > 0) static_cast<uint8_t*>(data)[0] = static_cast<uint8_t>('0' + *answers % 10);
}

// Returns a copy, which stays usable after the list is unlocked. A record without data has a null
// pointer and gives an empty string.
std::string DataOf(const ServiceRecord& record) {
  return record.data == nullptr ? "" : std::string(reinterpret_cast<const char*>(record.data), record.dataSize);
}

// Bounds only a failing wait; a loop that finds what it looks for ends at once.
constexpr auto kPatience = std::chrono::seconds(60);

class NetworkServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { NMSetDiscoveryScope(nettest::ReservedDiscoveryPort(), true); }
  // The scope is not tied to one service object, so it is put back for whatever runs next.
  void TearDown() override { NMSetDiscoveryScope(kNMDefaultDiscoveryPort, false); }

  // Runs the timer tasks until the browser's list has `count` services, or
  // a generous time has passed (a service leaves only after three queries
  // half a second apart, and a loaded machine may be slower still).
  bool WaitForServices(CNetworkService& browser, std::vector<CNetworkService*> advertisers, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      for (CNetworkService* advertiser : advertisers) advertiser->DoTask();
      browser.DoTask();
      // The size is read under the lock and the lock given up before the next round, because a
      // locked list takes in no changes.
      const size_t found = browser.LockServiceList().size();
      browser.UnlockServiceList();
      // An exact match, so the same wait serves for services appearing and for services going
      // away.
      if (found == count) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

TEST_F(NetworkServiceTest, BrowsingWithAUUIDFindsOnlyThatService) {
  CNetworkService chess, other, browser, everything;
  std::string data = "state";
  ASSERT_EQ(chess.Register(0x7F000001, 4000, kChessUUID, CString("Chess room"), nullptr, nullptr, data.size(),
                           data.data()),
            0);
  ASSERT_EQ(other.Register(0x7F000001, 4001, kOtherUUID, CString("Other"), nullptr, nullptr, 0, nullptr), 0);
  ASSERT_EQ(browser.StartBrowsing(&kChessUUID), 0);
  ASSERT_EQ(everything.StartBrowsing(nullptr), 0);
  // Once the unfiltered browser lists both, both are known to be answering, so the single entry
  // expected next is due to the UUID and not to a slow service.
  ASSERT_TRUE(WaitForServices(everything, {&chess, &other}, 2));
  ASSERT_TRUE(WaitForServices(browser, {&chess, &other}, 1));

  // Refers to a record inside the list, so the lock is kept until the last check on it.
  const ServiceRecord& found = *browser.LockServiceList().front();
  EXPECT_EQ(found.address, 0x7F000001u);
  EXPECT_EQ(found.port, 4000);
  EXPECT_TRUE(CString(found.name) == CString("Chess room"));
  EXPECT_TRUE(SameUUID(found.uuid, kChessUUID));
  EXPECT_EQ(DataOf(found), "state");
  browser.UnlockServiceList();
  EXPECT_TRUE(browser.IsInstalled());
}

TEST_F(NetworkServiceTest, TheRecordIsRefreshedForEachBrowse) {
  CNetworkService host, browser;
  int answers = 0;
  std::string data = "-players";
  ASSERT_EQ(host.Register(0x7F000001, 4000, kChessUUID, CString("room"), CountAnswers, &answers, data.size(),
                          data.data()),
            0);
  ASSERT_EQ(browser.StartBrowsing(&kChessUUID), 0);
  ASSERT_TRUE(WaitForServices(browser, {&host}, 1));
  const std::string first = DataOf(*browser.LockServiceList().front());
  browser.UnlockServiceList();
  // The first byte is left out, as it depends on how many answers had been made by then.
  EXPECT_EQ(first.substr(1), "players");
  // A later answer carries the rewritten data, and the list shows it.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::string now = first;
  while (now == first && std::chrono::steady_clock::now() < deadline) {
    host.DoTask();
    browser.DoTask();
    // The list may be empty for a moment; then the last data seen is kept and the loop goes on.
    ServiceRecord* listed = browser.LockServiceList().empty() ? nullptr : browser.LockServiceList().front();
    if (listed != nullptr) now = DataOf(*listed);
    browser.UnlockServiceList();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_NE(now, first);
  EXPECT_EQ(browser.LockServiceList().size(), 1u) << "the old record went when the new one came";
  browser.UnlockServiceList();
}

TEST_F(NetworkServiceTest, ALockedListWaitsForTheUnlockAndTheNextFiring) {
  CNetworkService host, browser;
  ASSERT_EQ(host.Register(0x7F000001, 4000, kChessUUID, CString("room"), nullptr, nullptr, 0, nullptr), 0);
  ASSERT_EQ(browser.StartBrowsing(&kChessUUID), 0);  // asks at once
  CNetworkService::ServiceList& list = browser.LockServiceList();
  // Fifty rounds of at least 2 ms give the answer time to arrive while the list stays locked.
  for (int round = 0; round < 50; ++round) {
    host.DoTask();
    browser.DoTask();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(list.empty());
  browser.UnlockServiceList();
  EXPECT_TRUE(browser.LockServiceList().empty()) << "nothing changes before the next firing";
  browser.UnlockServiceList();
  // The answer received during the lock was held back, not lost, and this one firing puts it into
  // the list.
  browser.DoTask();
  EXPECT_EQ(browser.LockServiceList().size(), 1u);
  browser.UnlockServiceList();
}

TEST_F(NetworkServiceTest, AServiceThatLeavesTakesOnlyItsOwnEntry) {
  CNetworkService first, second, browser;
  ASSERT_EQ(first.Register(0x7F000001, 4000, kChessUUID, CString("a"), nullptr, nullptr, 0, nullptr), 0);
  // Same UUID as the first, so the two entries have to be told apart by something other than the
  // service kind.
  ASSERT_EQ(second.Register(0x7F000001, 4001, kChessUUID, CString("b"), nullptr, nullptr, 0, nullptr), 0);
  ASSERT_EQ(browser.StartBrowsing(&kChessUUID), 0);
  ASSERT_TRUE(WaitForServices(browser, {&first, &second}, 2));
  first.Unregister();
  EXPECT_FALSE(first.IsInstalled());
  // Only the second service is still fired; the port below shows that the right entry went.
  ASSERT_TRUE(WaitForServices(browser, {&second}, 1));
  EXPECT_EQ(browser.LockServiceList().front()->port, 4001);
  browser.UnlockServiceList();
  browser.StopBrowsing();
  // Stopping empties the list at once, without another firing.
  EXPECT_TRUE(browser.LockServiceList().empty());
  browser.UnlockServiceList();
}

TEST_F(NetworkServiceTest, AddressZeroAdvertisesTheDefaultInterface) {
  CNetworkService host, browser;
  ASSERT_EQ(host.Register(0, 4000, kChessUUID, CString("room"), nullptr, nullptr, 0, nullptr), 0);
  ASSERT_EQ(browser.StartBrowsing(&kChessUUID), 0);
  ASSERT_TRUE(WaitForServices(browser, {&host}, 1));
  // Browsers see the real address of the default interface, not the 0 that was registered.
  EXPECT_EQ(browser.LockServiceList().front()->address, CInternetUtilities::GetIPAddress(-1));
  browser.UnlockServiceList();
}

TEST_F(NetworkServiceTest, EachSideKeepsTheTimerWhileTheOtherStops) {
  CNetworkService service;
  ASSERT_EQ(service.Register(0x7F000001, 4000, kChessUUID, CString("room"), nullptr, nullptr, 0, nullptr), 0);
  ASSERT_EQ(service.StartBrowsing(nullptr), 0);
  service.Unregister();
  // Advertising and browsing share one timer task, which goes only when both have stopped; the
  // test stops them in either order.
  EXPECT_TRUE(service.IsInstalled()) << "browsing goes on";
  ASSERT_EQ(service.Register(0x7F000001, 4000, kChessUUID, CString("room"), nullptr, nullptr, 0, nullptr), 0);
  service.StopBrowsing();
  EXPECT_TRUE(service.IsInstalled()) << "advertising goes on";
  service.Unregister();
  EXPECT_FALSE(service.IsInstalled());
}

TEST_F(NetworkServiceTest, RecordsThatDoNotHoldTogetherAreDropped) {
  CNetworkService browser;
  ASSERT_EQ(browser.StartBrowsing(nullptr), 0);
  HFSUniStr255 name{};
  std::vector<uint8_t> good = EncodeServiceRecord(1, 2, name, kChessUUID, std::vector<uint8_t>{7, 8});
  // One byte short, so the size field promises two data bytes while only one is there.
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  std::vector<uint8_t> longName = good;
  // The name's length follows the four address bytes and two port bytes. Setting its high byte
  // makes it 0x0100, or 256, one more than the name can hold.
  longName[6] = 0x01;  // 256 units
  // The ten-byte record is too short for the fixed fields. The good one comes last, so it also
  // shows that the rejected ones did not upset the browser.
  for (const auto& bytes : {cut, longName, std::vector<uint8_t>(10), good}) {
    NMEnumerationItem item;
    item.customEnumData = bytes.data();
    item.customEnumDataLen = static_cast<uint32_t>(bytes.size());
    CNetworkService::OPCallbackEnumerate(&browser, kNMEnum_Add, &item);
  }
  // The callback only hands records in; this call brings them into the visible list.
  browser.UpdateServiceList();
  ASSERT_EQ(browser.LockServiceList().size(), 1u);
  EXPECT_EQ(browser.LockServiceList().front()->dataSize, 2u);
  browser.UnlockServiceList();
}

TEST(NetworkServiceRecord, LayoutIsBigEndianFieldByField) {
  HFSUniStr255 name{};
  name.length = 2;
  name.unicode[0] = u'Q';
  // Its two bytes differ and neither is zero, so a swapped byte order would show.
  name.unicode[1] = 0x263A;
  const std::vector<uint8_t> bytes = EncodeServiceRecord(0x0A000001, 0x1234, name, kChessUUID, std::vector<uint8_t>{9});
  // 4 for the address, 2 for the port, 512 for the name (a length and 255 units of two bytes), 16
  // for the UUID, 4 for the size and 4 for the pointer slot make 542; one data byte follows.
  ASSERT_EQ(bytes.size(), 543u);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12)),
            (std::vector<uint8_t>{10, 0, 0, 1, 0x12, 0x34, 0, 2, 0, 'Q', 0x26, 0x3A}));
  // The UUID begins after address, port and the full name field, 4 + 2 + 512 = 518, however short
  // the name is, and ends at 533.
  EXPECT_EQ(bytes[518], 1);
  EXPECT_EQ(bytes[533], 16);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 534, bytes.end())),
            (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 0, 9})) << "size, an empty pointer slot, the data";
  const auto record = DecodeServiceRecord(bytes);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->name.unicode[1], 0x263A);
  EXPECT_EQ(record->data[0], 9);

  // A record without data is still valid; it decodes to a null data pointer.
  const auto empty = DecodeServiceRecord(EncodeServiceRecord(1, 2, name, kChessUUID, {}));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->data, nullptr);
}

}  // namespace
