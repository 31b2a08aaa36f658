// The game model's and the chess library's services once the frame has
// installed its own: blocks of the game allocator, the environment's
// notation, folders and settings, the application module's strings (the
// game's own texts where the module has none), the private profile, the
// pause of the game loop and named workers.
#include <gtest/gtest.h>

#include <string>

#include "WinProfile.h"
#include "environment.h"
#include "frame_services.h"
#include "frame_test_support.h"
#include "game_memory.h"
#include "game_services.h"
#include "main_loop.h"
#include "text_source.h"
#include "worker_threads.h"

namespace {

// Runs each test with the frame's services installed over a scratch application folder, then takes
// them out again. The folder is a member, so it and its module are there before SetUp makes the
// environment and go only after TearDown has ended it. Tests write to the environment, an ini file
// or the worker list, then read back through gameServices(). The services and the loop state are
// shared by the whole process, so TearDown resets them for the next test.
class FrameServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    installFrameServices();
    ASSERT_EQ(initAppEnvironment(), 1);
  }
  void TearDown() override {
    terminateAppEnvironment();
    setGameServices(nullptr);
    eInstallStringResourceService(nullptr);
    nGameExecState = 0;
  }
  frametest::AppFolder folder_;
};

TEST_F(FrameServicesTest, TheGameModelsBlocksAreTheGameAllocatorsBlocks) {
  void* block = gameAllocate(24);
  ASSERT_NE(block, nullptr);
  EXPECT_GE(memSize_rel(block), 24u) << "a block of the game allocator";
  EXPECT_NE(memGetHandle_rel(block), nullptr);
  gameRelease(block);
  // Three characters and the terminator, hence at least 4 bytes below.
  char* text = gameCopyText("Zo\xE9");
  EXPECT_GE(memSize_rel(text), 4u);
  gameRelease(text);
}

TEST_F(FrameServicesTest, SettingsFoldersAndTextsComeFromTheEnvironmentAndTheModule) {
  GameServices& services = gameServices();
  // The settings change after SetUp installed the services, so these checks also show that the
  // services read current values, not ones copied at installation.
  envGetEnvironment()->settings->notationStyle = 4;
  envSetMentorHashTableSize(16);
  envSetBlunderAlertStatus(1);
  envSetBlunderAlertThreshhold(120);
  EXPECT_EQ(services.notation(), 4);
  EXPECT_EQ(services.mentorHashSizeMegabytes(), 16);
  EXPECT_TRUE(services.blunderAlertsOn());
  EXPECT_EQ(services.blunderAlertThreshold(), 120);
  EXPECT_EQ(services.personalitiesFolder(), std::string(envGetPersonalitiesPath()));
  EXPECT_EQ(services.openingBooksFolder(), std::string(envGetOpeningBooksPath()));
  EXPECT_EQ(services.stringResource(1), "Quorvin") << "the application module's";
  EXPECT_EQ(services.stringResource(gamestring::kComputerName), "The computer") << "the game's own text";
  char text[kStringResourceSize];
  EXPECT_STREQ(eGetStringResource(nullptr, 450, text, sizeof text), "Utilisateurs") << "the chess library's texts";
  EXPECT_EQ(services.roomMode(), roommode::kNone);
}

TEST_F(FrameServicesTest, ThePrivateProfileAndThePauseOfTheGameLoop) {
  // Paths are relative to the scratch root, hence the Data/ prefix. Both values differ from the
  // defaults passed below, so a default cannot pass for a value read.
  folder_.Write("Data/fr_qv.ini", "[mentor]\npersonality=Ada\nlines=3\n");
  Wyndle::FlushIniFiles();  // read once already, when the environment was made
  GameServices& services = gameServices();
  EXPECT_EQ(services.profileString("mentor", "personality", "Quorvin"), "Ada");
  EXPECT_EQ(services.profileString("mentor", "missing", "Quorvin"), "Quorvin");
  EXPECT_EQ(services.profileInt("mentor", "lines", 1), 3);
  services.pauseGameExecution(true);
  EXPECT_EQ(nGameExecState, -1) << "the game loop stops";
  services.pauseGameExecution(false);
  EXPECT_EQ(nGameExecState, 0) << "and comes back as it was";
}

TEST_F(FrameServicesTest, WorkersAreNamedWorkerThreads) {
  int runs = 0;
  ASSERT_TRUE(gameServices().startWorkerThread("QVADVICE_THREAD", [](void* data) { ++*static_cast<int*>(data); },
                                               &runs));
  EXPECT_TRUE(threadAPIExists("QVADVICE_THREAD"));
  // A name still in use is refused. The refused worker does nothing, so runs == 1 below shows that
  // the first one was kept and ran once.
  EXPECT_FALSE(gameServices().startWorkerThread("QVADVICE_THREAD", [](void*) {}, nullptr));
  // The counter is a local passed by pointer, so the worker has to run before this test returns.
  workerThreadsRunAll();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(threadAPIExists("QVADVICE_THREAD"));
}

}  // namespace
