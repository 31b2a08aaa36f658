// The matchmaking bridge: with no start command from the service, the
// command-line switches decide whether this run hosts or joins, and the
// lobby information reaches the DirectX layer.
#include "CGameRanger.h"
#include "CQuorvinGame.h"
#include "VxnSystem.h"
#include "shell_test_support.h"

namespace {

// One command line with the answers expected from the bridge; the same values are then expected in
// the lobby information.
struct Case {
  const char* name;
  const char* commandLine;
  bool host;
  bool client;
  unsigned long maxPlayers;
  const char* gameName;
  const char* playerName;
  const char* address;
  UInt16 port;
};

// Where a switch is missing, has no value or has one that is not a number, the default stays: 5
// players, "My Game", empty texts and port 0. The port keeps only its low 16 bits, so 70000
// becomes 70000 - 65536 = 4464.
const Case kCases[] = {
    {"no switch", "", false, false, 5, "My Game", "", "", 0},
    {"host with defaults", "-grhost", true, false, 5, "My Game", "", "", 0},
    {"host with settings", "-grhost -grmaxplayers 8 -grtitle Blitz -grname Ada", true, false, 8, "Blitz", "Ada", "", 0},
    {"client", "-grclient -grip 10.0.0.7 -grport 4000", false, true, 5, "My Game", "", "10.0.0.7", 4000},
    {"port cut to 16 bits", "-grclient -grport 70000", false, true, 5, "My Game", "", "", 4464},
    {"numbers that are not numbers", "-grhost -grmaxplayers plenty -grport none", true, false, 5, "My Game", "", "", 0},
    {"a switch without its value", "-grclient -grip", false, true, 5, "My Game", "", "", 0},
};

TEST(GameRanger, TheSwitchesDecideTheAnswersAndTheLobbyInformation) {
  for (const Case& c : kCases) {
    // Every case gets a new fixture and a new game, because the answers, once given, hold for the
    // run.
    shelltest::ShellFixture fixture;
    shelltest::ShellFixture::SetCommandLine(c.commandLine);
    CQuorvinGame game;
    game.InitialiseCommandLine();
    CGameRanger& bridge = *CMacGame::GetGameRanger();
    EXPECT_EQ(bridge.IsHost(), c.host) << c.name;
    EXPECT_EQ(bridge.IsClient(), c.client) << c.name;
    EXPECT_EQ(bridge.GetHostMaxPlayers(), c.maxPlayers) << c.name;
    EXPECT_STREQ(bridge.GetHostGameName().GetUTF8(), c.gameName) << c.name;
    EXPECT_STREQ(bridge.GetGamePlayerName().GetUTF8(), c.playerName) << c.name;
    EXPECT_STREQ(bridge.GetGameServerAddress().GetUTF8(), c.address) << c.name;
    EXPECT_EQ(bridge.GetGameServerPort(), c.port) << c.name;
    // A run that neither hosts nor joins has no lobby information to pass on, so those checks are
    // left out.
    if (!bridge.IsHostOrClient()) continue;
    ASSERT_EQ(game.InitialiseMultiplayer(&bridge), 0);
    const Vexilon::VxnLobbyInfo& lobby = Vexilon::VxnSystem::GetLobbyInfo();
    EXPECT_EQ(lobby.host, c.host ? 1u : 0u) << c.name;
    EXPECT_EQ(lobby.maxPlayers, c.maxPlayers) << c.name;
    EXPECT_STREQ(lobby.gameName.GetUTF8(), c.gameName) << c.name;
    EXPECT_STREQ(lobby.playerName.GetUTF8(), c.playerName) << c.name;
    EXPECT_STREQ(lobby.serverAddress.GetUTF8(), c.address) << c.name;
    EXPECT_EQ(lobby.serverPort, c.port) << c.name;
  }
}

TEST(GameRanger, TheFirstAnswersHoldForTheRun) {
  shelltest::ShellFixture fixture;
  shelltest::ShellFixture::SetCommandLine("-grclient");
  CQuorvinGame game;
  game.InitialiseCommandLine();
  CGameRanger& bridge = *CMacGame::GetGameRanger();
  // Asking fixes the answers: the new command line below says host, yet the bridge goes on
  // answering as a client.
  EXPECT_TRUE(bridge.IsClient());
  EXPECT_FALSE(bridge.IsHost());
  // Ending the client session does not change the role either.
  bridge.ClientEnd();
  EXPECT_TRUE(bridge.IsClient());
  shelltest::ShellFixture::SetCommandLine("-grhost");
  game.InitialiseCommandLine();
  EXPECT_FALSE(bridge.IsHost());
  EXPECT_TRUE(bridge.IsBrowserAvailable());
  EXPECT_EQ(bridge.LaunchBrowser(), -50);  // the service's client cannot be opened here
  // There is no hosted game to end in a run that joined as a client, so the answer is false.
  EXPECT_FALSE(bridge.HostEnd());
}

}  // namespace
