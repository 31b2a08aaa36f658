// DirectPlay 4 and its lobby in one process: addresses, the COM faces, the
// waits and buffers of a session, and a host and a joiner over loopback.
#include <gtest/gtest.h>

#include <random>
#include <unistd.h>
#include <vector>

#include "OpenPlay.h"
#include "dplay4_support.h"

namespace {

using namespace Vexilon;
using namespace dplay4test;

// Checks address building on a lobby object and session behaviour on a pair of DirectPlay objects,
// calling both through their interfaces. The lobby tests get their results from plain calls. The
// session tests call Host() and then Join() where they need a session: Host() opens it on a random
// port, and Join() finds it by browsing, so the two share only the discovery port set in SetUp.
// Whatever crosses the network arrives while the event loop runs, so such results are awaited with
// RunUntil and not read straight after the call.
constexpr DWORD kNoPlayer = static_cast<DWORD>(-2);

// The elements hold only pointers to their data, so the data has to outlive the table; the test
// that fills it keeps host, port and provider static.
struct AddressCase {
  const char* name;
  std::vector<DPCOMPOUNDADDRESSELEMENT> elements;
  std::string expected;  // empty: this machine's address
};

class LobbyTest : public ::testing::Test {
 protected:
  void TearDown() override { mLobby->Release(); }
  // The test framework builds a new fixture for each test, so each gets its own lobby with one
  // reference, which TearDown gives back.
  IDirectPlayLobby3* mLobby = Make<IDirectPlayLobby3>(&MakeDirectPlayLobby);
};

TEST_F(LobbyTest, CompoundAddressesAreHostColonPort) {
  static char host[] = "chess.example";
  static uint16_t port = 47624;
  static GUID provider = DPSPGUID_TCPIP;
  // The port is 2302 unless an element gives one, and the address is this machine's unless an
  // element names a host. A provider element changes neither, so its result equals that of an
  // empty list.
  const std::vector<AddressCase> cases = {
      {"host name alone", {{DPAID_INet, sizeof host, host}}, "chess.example:2302"},
      {"host and port", {{DPAID_INet, sizeof host, host}, {DPAID_INetPort, sizeof port, &port}}, "chess.example:47624"},
      {"provider ignored", {{DPAID_ServiceProvider, sizeof provider, &provider}}, ""},
      {"no elements", {}, ""},
  };
  for (const AddressCase& test : cases) {
    char address[128] = {};
    DWORD size = sizeof address;
    ASSERT_EQ(mLobby->CreateCompoundAddress(test.elements.data(), static_cast<DWORD>(test.elements.size()), address,
                                            &size),
              S_OK)
        << test.name;
    // This machine's address is known only at run time, so the table leaves it empty and the
    // expected text is put together here.
    const std::string expected = test.expected.empty() ? LocalAddressText() + ":2302" : test.expected;
    EXPECT_EQ(address, expected) << test.name;
    // The size returned counts the terminator: "chess.example:47624" has 19 characters, so 20 is
    // expected.
    EXPECT_EQ(size, expected.size() + 1) << test.name;
  }
}

TEST_F(LobbyTest, TooSmallAddressBuffersGetTheNeededSize) {
  static char host[] = "h";
  const DPCOMPOUNDADDRESSELEMENT element{DPAID_INet, sizeof host, host};
  // A null buffer with size 0 asks for the size needed: "h", the colon and "2302" make 6
  // characters, and the terminator makes 7.
  DWORD size = 0;
  EXPECT_EQ(mLobby->CreateCompoundAddress(&element, 1, nullptr, &size), DPERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, 7u) << "h:2302 and its terminator";
  // Six bytes would hold the text but not its terminator. The 'x' must survive, which shows that
  // the call does not start to write a text that won't fit.
  char small[6] = {'x'};
  size = sizeof small;
  EXPECT_EQ(mLobby->CreateCompoundAddress(&element, 1, small, &size), DPERR_BUFFERTOOSMALL);
  EXPECT_EQ(small[0], 'x');
  char address[8] = {};
  // The size passed in counts, not the array behind it. The address is given as 8 bytes without a
  // terminator, yet 9 are needed because the result is terminated.
  size = 4;
  EXPECT_EQ(mLobby->CreateAddress(DPSPGUID_TCPIP, DPAID_INet, "10.0.0.1", 8, address, &size), DPERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, 9u);
  size = 9;
  char wide[9] = {};
  EXPECT_EQ(mLobby->CreateAddress(DPSPGUID_TCPIP, DPAID_INet, "10.0.0.1", 8, wide, &size), S_OK);
  EXPECT_STREQ(wide, "10.0.0.1");
}

TEST_F(LobbyTest, EnumAddressGivesTheTextOnceAsAnInternetAddress) {
  struct Calls {
    int count = 0;
    DWORD size = 0;
    bool internet = false;
  } calls;
  const char address[] = "host:2302";
  // A lambda that captures nothing can be passed as a plain function pointer, so the record
  // reaches it through the context argument.
  auto callback = [](const GUID& type, DWORD size, const void*, void* context) -> BOOL {
    auto* seen = static_cast<Calls*>(context);
    ++seen->count;
    seen->size = size;
    seen->internet = type == DPAID_INet;
    return TRUE;
  };
  EXPECT_EQ(mLobby->EnumAddress(callback, address, sizeof address, &calls), S_OK);
  EXPECT_EQ(calls.count, 1);
  // The size covers the terminator as well: 9 characters of "host:2302" plus one is 10.
  EXPECT_EQ(calls.size, sizeof address);
  EXPECT_TRUE(calls.internet);
}

TEST_F(LobbyTest, InterfacesAndLeftOutMethods) {
  void* object = nullptr;
  ASSERT_EQ(mLobby->QueryInterface(IID_IDirectPlayLobby3A, &object), S_OK);
  ASSERT_NE(object, nullptr);
  // The query makes a second lobby with its own reference, which needs its own Release. The
  // DirectPlay object differs: its query returns itself.
  EXPECT_NE(object, mLobby) << "a new lobby";
  static_cast<IDirectPlayLobby3*>(object)->Release();
  // The pointer still holds the lobby just released, so the null check below proves that a failed
  // query overwrites it.
  EXPECT_EQ(mLobby->QueryInterface(IID_IDirectPlay4A, &object), DPERR_UNSUPPORTED);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(mLobby->GetConnectionSettings(0, nullptr, nullptr), DPERR_UNSUPPORTED);
  EXPECT_EQ(mLobby->WaitForConnectionSettings(0), DPERR_UNSUPPORTED);
}

class DirectPlay4Test : public ::testing::Test {
 protected:
  // Takes a discovery port from 30000 to 59999 by process id, so that test processes running side
  // by side rarely find each other's sessions. Process 100, for example, gets 30000 + 107 = 30107.
  void SetUp() override { NMSetDiscoveryScope(static_cast<uint16_t>(30000 + (getpid() + 7) % 30000), true); }
  void TearDown() override {
    for (IDirectPlay4* object : {mJoiner, mHost}) object->Release();
    // The player wait and the discovery scope belong to the whole process, not to an object. A
    // test that changes them would affect the tests after it if they were not put back here.
    VxnDirectPlay::SetPlayerWait(VxnDirectPlay::kDefaultPlayerWait);
    NMSetDiscoveryScope(kNMDefaultDiscoveryPort, false);
  }

  // Hosts "Blitz" on a free port (tried at random) and creates its player.
  void Host(const char* password = nullptr) {
    std::mt19937 random(std::random_device{}());
    char name[] = "Blitz";
    // The description takes a writable char pointer, so the password is copied into a string that
    // lives until Open has been called.
    std::string passwordText = password != nullptr ? password : "";
    DPSESSIONDESC2 description{};
    description.dwSize = sizeof description;
    description.dwFlags = DPSESSION_CLIENTSERVER;
    description.guidApplication = kApplication;
    description.dwMaxPlayers = 4;
    description.lpszSessionNameA = name;
    description.dwUser2 = 77;
    description.lpszPasswordA = password != nullptr ? passwordText.data() : nullptr;
    // Opening is the step that fails when a port is taken, so each try first sets an address with
    // another port between 20000 and 59999.
    for (int attempt = 0; attempt < 50; ++attempt) {
      std::string address = CompoundAddress("127.0.0.1", static_cast<uint16_t>(20000 + random() % 40000));
      ASSERT_EQ(mHost->InitializeConnection(address.data(), 0), S_OK);
      if (mHost->Open(&description, DPOPEN_CREATE) == S_OK) break;
    }
    char hostName[] = "White";
    DPNAME player{sizeof(DPNAME), 0, hostName, nullptr};
    ASSERT_EQ(mHost->CreatePlayer(&mHostPlayer, &player, nullptr, nullptr, 0, 0), S_OK);
  }

  // Browses until the session shows, joins it and creates the player.
  void Join(const char* password = nullptr, HRESULT expected = S_OK) {
    DPSESSIONDESC2 filter{};
    filter.dwSize = sizeof filter;
    filter.guidApplication = kApplication;
    auto found = [](const DPSESSIONDESC2* session, DWORD*, DWORD, void* context) -> BOOL {
      auto* self = static_cast<DirectPlay4Test*>(context);
      // Copying the description copies only the pointer to the name, so the text itself is saved
      // separately while the callback still has it.
      self->mSessions.push_back(*session);
      self->mSessionNames.emplace_back(session->lpszSessionNameA);
      return TRUE;
    };
    // The call only starts browsing for a session not seen before; the callback then runs from the
    // event loop. The fixture is passed as context so that the callback can fill its lists.
    ASSERT_EQ(mJoiner->EnumSessions(&filter, 0, found, this, 0), S_OK);
    ASSERT_TRUE(RunUntil([&] { return !mSessions.empty(); }));
    DPSESSIONDESC2 chosen{};
    chosen.dwSize = sizeof chosen;
    chosen.guidInstance = mSessions[0].guidInstance;
    std::string passwordText = password != nullptr ? password : "";
    chosen.lpszPasswordA = password != nullptr ? passwordText.data() : nullptr;
    // Open only starts the connection, and nothing more than the instance id found by browsing,
    // plus a password if any, is needed. CreatePlayer waits for the outcome, so a refusal shows up
    // there as `expected`.
    ASSERT_EQ(mJoiner->Open(&chosen, 0), DPNSUCCESS_PENDING);
    char joinerName[] = "Black";
    DPNAME player{sizeof(DPNAME), 0, joinerName, nullptr};
    ASSERT_EQ(mJoiner->CreatePlayer(&mJoinerPlayer, &player, nullptr, nullptr, 0, 0), expected);
  }

  // Lists the players as the host sees them, as pairs of id and flags. The callback has run for
  // each player by the time EnumPlayers returns, so the local vector can be its context.
  std::vector<std::pair<DPID, DWORD>> HostPlayers() {
    std::vector<std::pair<DPID, DWORD>> players;
    auto each = [](DPID id, DWORD, const DPNAME*, DWORD flags, void* context) -> BOOL {
      static_cast<std::vector<std::pair<DPID, DWORD>>*>(context)->emplace_back(id, flags);
      return TRUE;
    };
    mHost->EnumPlayers(nullptr, each, &players, 0);
    return players;
  }

  IDirectPlay4* mHost = Make<IDirectPlay4>(&MakeDirectPlay);
  IDirectPlay4* mJoiner = Make<IDirectPlay4>(&MakeDirectPlay);
  // Starts at a value other than 0, because 0 as a sender already means a system message.
  DPID mHostPlayer = kNoPlayer;
  DPID mJoinerPlayer = kNoPlayer;
  std::vector<DPSESSIONDESC2> mSessions;
  std::vector<std::string> mSessionNames;
};

TEST_F(DirectPlay4Test, InterfacesOfTheDirectPlayObject) {
  for (const GUID& known : {IID_IDirectPlay2, IID_IDirectPlay2A, IID_IDirectPlay3, IID_IDirectPlay3A,
                            IID_IDirectPlay4, IID_IDirectPlay4A}) {
    void* object = nullptr;
    ASSERT_EQ(mHost->QueryInterface(known, &object), S_OK);
    EXPECT_EQ(object, mHost) << "the same object";
    // Each successful query adds a reference to the same object. Without this Release, the one in
    // TearDown would not be the last.
    mHost->Release();
  }
  // A pointer that is not null to begin with, so the null below must have been written by the
  // failing call.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(mHost->QueryInterface(IID_IDirectPlay, &object), kResultNoInterface);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(mHost->Send(0, 0, 0, nullptr, 0), DPERR_UNSUPPORTED);
  EXPECT_EQ(mHost->GetCaps(nullptr, 0), DPERR_UNSUPPORTED);
  EXPECT_EQ(mHost->CancelPriority(0, 0, 0), DPERR_UNSUPPORTED);
}

TEST_F(DirectPlay4Test, TheOneConnectionIsTcpIp) {
  struct Seen {
    int count = 0;
    bool tcpIp = false;
    DWORD size = 0;
    std::string name;
  } seen;
  auto each = [](const GUID* provider, void*, DWORD size, const DPNAME* name, DWORD, void* context) -> BOOL {
    auto* record = static_cast<Seen*>(context);
    ++record->count;
    record->tcpIp = *provider == DPSPGUID_TCPIP;
    record->size = size;
    record->name = name->lpszShortNameA;
    return TRUE;
  };
  EXPECT_EQ(mHost->EnumConnections(nullptr, each, &seen, 0), S_OK);
  EXPECT_EQ(seen.count, 1);
  EXPECT_TRUE(seen.tcpIp);
  EXPECT_EQ(seen.size, 4u);
  EXPECT_EQ(seen.name, "Internet TCP/IP Connection For DirectPlay");
}

TEST_F(DirectPlay4Test, JoiningASessionNeverSeenFails) {
  DPSESSIONDESC2 description{};
  description.dwSize = sizeof description;
  // This joiner has never browsed, so it knows no instance id at all and Open fails at once
  // instead of answering pending.
  description.guidInstance = GUID{1, 2, 3, {4}};
  EXPECT_EQ(mJoiner->Open(&description, 0), DPERR_CANTCREATESESSION);
}

TEST_F(DirectPlay4Test, CreatePlayerWithoutSessionTimesOut) {
  // Shortens the wait for the connection so that the timeout comes quickly; TearDown restores the
  // default.
  VxnDirectPlay::SetPlayerWait(0.05);
  // The 5 must still be there afterwards: a call that times out does not touch the caller's id.
  DPID player = 5;
  EXPECT_EQ(mJoiner->CreatePlayer(&player, nullptr, nullptr, nullptr, 0, 0), DPERR_TIMEOUT);
  EXPECT_EQ(player, 5u);
}

TEST_F(DirectPlay4Test, PlayerAddressesOfThisMachineAndUnknownPlayers) {
  char address[32] = {};
  DWORD size = sizeof address;
  // Player 0 stands for this machine and needs no session. The text is the bare address, without
  // the port that the lobby's addresses carry.
  ASSERT_EQ(mJoiner->GetPlayerAddress(0, address, &size), S_OK);
  EXPECT_EQ(address, LocalAddressText());
  EXPECT_EQ(mJoiner->GetPlayerAddress(9, address, &size), DPERR_INVALIDPLAYER);
}

TEST_F(DirectPlay4Test, HostAndJoinerExchangeDataAndALeavingPlayerIsForgotten) {
  // A fatal assertion in a helper only leaves the helper, so the wrapper is needed to stop the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(Host());
  ASSERT_NO_FATAL_FAILURE(Join());
  EXPECT_EQ(mSessions.size(), 1u);
  EXPECT_EQ(mSessions[0].dwMaxPlayers, 4u);
  EXPECT_EQ(mSessionNames[0], "Blitz");
  // Join() returning proves only that the joiner has its player. The host learns of it through its
  // own event handling, hence the wait.
  ASSERT_TRUE(RunUntil([&] { return HostPlayers().size() == 2; }));
  EXPECT_EQ(HostPlayers(), (std::vector<std::pair<DPID, DWORD>>{{mHostPlayer, DPPLAYER_LOCAL}, {mJoinerPlayer, 0}}));

  char hello[] = "hello";
  ASSERT_EQ(mJoiner->SendEx(mJoinerPlayer, DPID_SERVERPLAYER, DPSEND_GUARANTEED, hello, 5, 0, 0, nullptr, nullptr),
            S_OK);
  // Large enough for the longest message read here, the system message about the player who left.
  char buffer[sizeof(DPMSG_DESTROYPLAYERORGROUP)] = {};
  // Two bytes are too few for the five of "hello" on purpose. The "too small" answer then shows
  // that the message has arrived without taking it from the queue.
  DWORD size = 2;
  DPID from = 0, to = 0;
  ASSERT_TRUE(RunUntil([&] { return mHost->Receive(&from, &to, 0, buffer, &size) == DPERR_BUFFERTOOSMALL; }));
  EXPECT_EQ(size, 5u) << "the needed size; the message stays";
  // The size goes in as capacity and comes out as length, so it has to be set again before a
  // larger message is read.
  size = sizeof buffer;
  ASSERT_EQ(mHost->Receive(&from, &to, 0, buffer, &size), S_OK);
  EXPECT_EQ(std::string(buffer, size), "hello");
  EXPECT_EQ(from, mJoinerPlayer);
  // The message was sent to DPID_SERVERPLAYER, but the host receives it under its real player id.
  EXPECT_EQ(to, mHostPlayer);
  EXPECT_EQ(mHost->Receive(&from, &to, 0, buffer, &size), DPERR_NOMESSAGES);

  char answer[] = "ok";
  ASSERT_EQ(mHost->SendEx(mHostPlayer, mJoinerPlayer, DPSEND_GUARANTEED, answer, 2, 0, 0, nullptr, nullptr), S_OK);
  size = sizeof buffer;
  ASSERT_TRUE(RunUntil([&] { return mJoiner->Receive(&from, &to, 0, buffer, &size) == S_OK; }));
  EXPECT_EQ(std::string(buffer, size), "ok");
  EXPECT_EQ(to, mJoinerPlayer);

  ASSERT_EQ(mJoiner->Close(), S_OK);
  size = sizeof buffer;
  ASSERT_TRUE(RunUntil([&] { return mHost->Receive(&from, &to, 0, buffer, &size) == S_OK; }));
  DPMSG_DESTROYPLAYERORGROUP destroyed{};
  ASSERT_EQ(size, sizeof destroyed);
  // A char buffer need not be aligned for the structure, so the bytes are copied out instead of
  // cast.
  std::memcpy(&destroyed, buffer, sizeof destroyed);
  EXPECT_EQ(destroyed.dwType, DPSYS_DESTROYPLAYERORGROUP);
  EXPECT_EQ(destroyed.dpId, mJoinerPlayer);
  EXPECT_EQ(from, 0u) << "system messages come from no player";
  EXPECT_EQ(HostPlayers(), (std::vector<std::pair<DPID, DWORD>>{{mHostPlayer, DPPLAYER_LOCAL}}))
      << "the player who left is no longer listed";
}

TEST_F(DirectPlay4Test, AJoinerGivesItsOwnPasswordAndAWrongOneCannotMakeAPlayer) {
  ASSERT_NO_FATAL_FAILURE(Host("knight"));
  // Browsing and opening succeed even with the wrong password; only creating the player is
  // refused.
  ASSERT_NO_FATAL_FAILURE(Join("rook", DPERR_CANTCREATEPLAYER));
  EXPECT_EQ(mSessions[0].dwFlags & DPSESSION_PASSWORDREQUIRED, DPSESSION_PASSWORDREQUIRED);
  // The refused object is released before its pointer is replaced, since TearDown releases only
  // the current one. The list is cleared so that Join() waits until the new object has found the
  // session itself.
  mJoiner->Release();
  mJoiner = Make<IDirectPlay4>(&MakeDirectPlay);
  mSessions.clear();
  ASSERT_NO_FATAL_FAILURE(Join("knight"));
}

TEST_F(DirectPlay4Test, BrowsingReportsASessionOnceAndANewEnumerationReportsItAgain) {
  ASSERT_NO_FATAL_FAILURE(Host());
  DPSESSIONDESC2 filter{};
  filter.dwSize = sizeof filter;
  filter.guidApplication = kApplication;
  auto found = [](const DPSESSIONDESC2*, DWORD*, DWORD, void* context) -> BOOL {
    ++*static_cast<int*>(context);
    return TRUE;
  };
  int reports = 0;
  ASSERT_EQ(mJoiner->EnumSessions(&filter, 0, found, &reports, 0), S_OK);
  ASSERT_TRUE(RunUntil([&] { return reports > 0; }));
  RunCurrentEventLoop(1.2);  // the next browse finds the same session
  EXPECT_EQ(reports, 1);
  // No event loop runs between this call and the check, so the second report must come from inside
  // the call.
  ASSERT_EQ(mJoiner->EnumSessions(&filter, 0, found, &reports, 0), S_OK);
  EXPECT_EQ(reports, 2) << "the sessions seen are reported at once";
  filter.guidApplication = GUID{9, 9, 9, {9}};
  int others = 0;
  ASSERT_EQ(mJoiner->EnumSessions(&filter, 0, found, &others, 0), S_OK);
  EXPECT_EQ(others, 0) << "another application's sessions are not reported";
}

TEST_F(DirectPlay4Test, SessionDescriptionsOfHostAndJoiner) {
  ASSERT_NO_FATAL_FAILURE(Host());
  DWORD size = 0;
  ASSERT_EQ(mHost->GetSessionDesc(nullptr, &size), DPERR_BUFFERTOOSMALL);
  // The texts follow the structure in the same block: "Blitz" with its terminator takes 6 bytes
  // and the empty password 1.
  EXPECT_EQ(size, sizeof(DPSESSIONDESC2) + 6 + 1);
  std::vector<uint8_t> buffer(size);
  ASSERT_EQ(mHost->GetSessionDesc(buffer.data(), &size), S_OK);
  DPSESSIONDESC2 description{};
  // The copied pointers still lead into `buffer`, so it must stay alive and unchanged while the
  // names are read.
  std::memcpy(&description, buffer.data(), sizeof description);
  // Here dwSize is the size of the whole block with its texts, not just that of the structure.
  EXPECT_EQ(description.dwSize, size);
  EXPECT_EQ(description.dwFlags & DPSESSION_CLIENTSERVER, DPSESSION_CLIENTSERVER);
  EXPECT_EQ(description.guidApplication, kApplication);
  EXPECT_EQ(description.dwMaxPlayers, 4u);
  EXPECT_EQ(description.dwUser2, 77u);
  EXPECT_STREQ(description.lpszSessionNameA, "Blitz");
  EXPECT_STREQ(description.lpszPasswordA, "");
  EXPECT_EQ(description.lpszSessionNameA, reinterpret_cast<char*>(buffer.data()) + sizeof description);
}

}  // namespace
