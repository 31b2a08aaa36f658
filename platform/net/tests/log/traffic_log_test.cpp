// The message server's traffic log: written only when its file exists next
// to the application, with the lines of every message, and without join
// answers, passwords or the kit's internal message bodies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CFileUtilities.h"
#include "CMessageServer.h"
#include "net_server_support.h"

namespace {

bool AnswerWithASecret(void*, unsigned long, const void*, MsgDataJoinResponse& response) {
  const std::string answer = "ANSWERDATA";
  std::copy(answer.begin(), answer.end(), response.data);
  response.size = static_cast<uint32_t>(answer.size());
  return true;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A server made while the log file exists writes into it; one made before
// does not. The client's log, then the host's.
TEST(MessageServerLog, LinesForEveryMessageButNoSecrets) {
  const std::string path =
      CFileUtilities::GetFileInAppFolder(CString("CMessageServer.log")).GetFullPath(kCFURLPOSIXPathStyle).GetUTF8();
  ASSERT_FALSE(path.empty());
  std::filesystem::remove(path);

  for (const bool logTheHost : {false, true}) {
    // The side made first finds no file and keeps its log off.
    std::unique_ptr<CMessageServer> host, client;
    (logTheHost ? client : host) = std::make_unique<CMessageServer>();
    std::ofstream(path).flush();
    (logTheHost ? host : client) = std::make_unique<CMessageServer>();

    const unsigned short port = nettest::StartOnFreePort(*host, 0, "s3cr3t-pw", AnswerWithASecret, nullptr);
    ASSERT_NE(port, 0);
    ASSERT_EQ(client->Connect(nettest::kLoopback, port, CString("Alice"), CString("s3cr3t-pw"), 0, 10, "CUSTOMDATA"),
              0);
    std::vector<nettest::Got> hostLog, clientLog;
    auto pump = [&] {
      nettest::Drain(*host, hostLog);
      nettest::Drain(*client, clientLog);
    };
    ASSERT_TRUE(nettest::PollUntil([&] { return clientLog.size() >= 2; }, pump));
    ASSERT_EQ(host->SendMessageTo(kNSpAllPlayers, kSendFlagGuaranteed, 1000, 5, "hello"), 0);
    ASSERT_EQ(client->SendMessageTo(kNSpHostOnly, kSendFlagGuaranteed, 1001, 5, "there"), 0);
    ASSERT_TRUE(nettest::PollUntil(
        [&] { return hostLog.size() >= 4 && clientLog.size() >= 5; }, pump));
    host.reset();
    client.reset();

    const std::string log = ReadFile(path);
    SCOPED_TRACE(logTheHost ? "host" : "client");
    EXPECT_NE(log.find(logTheHost ? "SendMessageTo(1000) [1->0]" : "SendMessageTo(1001)"), std::string::npos) << log;
    EXPECT_NE(log.find("* Sent 5 bytes, flags 1, result 0"), std::string::npos) << log;
    EXPECT_NE(log.find(logTheHost ? "GetNextMessage(1001)" : "GetNextMessage(1000)"), std::string::npos) << log;
    EXPECT_NE(log.find(logTheHost ? "there" : "hello"), std::string::npos) << "application data is dumped";
    EXPECT_NE(log.find("GetNextMessage(5)"), std::string::npos) << log;
    if (!logTheHost) {
      EXPECT_NE(log.find("GetNextMessage(2)"), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("ANSWERDATA"), std::string::npos) << "the join answer stays out";
    EXPECT_EQ(log.find("s3cr3t"), std::string::npos) << "the password stays out";
    EXPECT_EQ(log.find("CUSTOMDATA"), std::string::npos) << "the join request stays out";
    std::filesystem::remove(path);
  }
}

}  // namespace
