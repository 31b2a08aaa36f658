/*
 * Exercises message ports over real Unix sockets in a runtime directory made for the test. A
 * message goes from a remote port through the socket file named after the port to the local port's
 * source on the test thread's run loop; RecordMessage then files it in an Inbox and stops the loop
 * at the `stopAfter`th message. A Watchdog beside such a run turns a lost message into a failed
 * check. Other tests use raw sockets, or spoil the directory, the socket file or the supply of
 * descriptors, and check the null result with its errno or the send code.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cf_test_support.h"

namespace cftest {
namespace {

using MessagePortTest = RuntimeDirTest;

// The longest path that still leaves room for the closing NUL: on Linux sun_path has 108 bytes, so
// 107 characters.
constexpr size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// SEQPACKET keeps packet boundaries, so one send arrives as one receive and the tests need no
// length field.
int RawSocket() { return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0); }

// The zeroed struct and the copy limit of one byte less than the array keep the path
// NUL-terminated; a longer path would be cut short.
sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// Leaves a socket file at `path` that nobody listens on, as a process that
// ended without removing its port leaves it.
void LeaveStaleSocket(const std::string& path) {
  // bind creates the file and close does not remove it, so the path stays behind and a connect to
  // it is refused.
  const int fd = RawSocket();
  const sockaddr_un address = AddressOf(path);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  close(fd);
  struct stat status;
  ASSERT_EQ(lstat(path.c_str(), &status), 0);
  ASSERT_TRUE(S_ISSOCK(status.st_mode));
}

// Builds data byte by byte, so NULs inside do not end the string as they would when converting a C
// literal.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (const int byte : bytes) text += static_cast<char>(byte);
  return text;
}

TEST_F(MessagePortTest, MessagesFromAnotherThreadArriveWholeInOrder) {
  Inbox inbox;
  LocalPort local("engine", inbox);
  ASSERT_NE(local.get(), nullptr);
  // As the engine does it: the remote port is made on the main thread and
  // used from a worker.
  RemotePort remote("engine");
  ASSERT_NE(remote.get(), nullptr);
  // The pattern runs 1, 8, 15 and so on, and as 7 is odd it repeats only after 256 bytes; lost or
  // shifted bytes therefore show up in the comparison.
  std::string big(10000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 1);
  // The explicit lengths take in the closing NUL: "xboard\n" has 7 characters, so 8 bytes are
  // sent.
  const std::vector<Message> sent = {
      {0, std::string("xboard\n", 8)},                         // a command line with its NUL
      {0, std::string("new\n", 5)},                            // sent right after the first
      {-2, Bytes({0x00, 0xFF, 0x80, 0x00, 0x7F})},             // NULs and high bytes inside
      {7, ""},                                                 // no data
      {0x01020304, big},                                       // larger than any socket default
  };
  // Set before the worker starts and the loop runs; with the default of 1 the loop would stop
  // after the first message.
  inbox.stopAfter = sent.size();
  // Written only by the worker and read after the join, so it needs no lock.
  std::vector<int32_t> results;
  std::thread worker([&] {
    for (const Message& message : sent) results.push_back(remote.Send(message.msgid, message.data));
  });
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();
  worker.join();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(results, std::vector<int32_t>(sent.size(), kCFMessagePortSuccess));
  EXPECT_EQ(inbox.messages, sent);
  EXPECT_EQ(inbox.ports, std::vector<CFMessagePortRef>(sent.size(), local.get()));
  // The callback must run on the thread that runs the loop, not on the sending worker.
  EXPECT_EQ(inbox.threads, std::vector<std::thread::id>(sent.size(), std::this_thread::get_id()));
}

// The message id carries the sender's number and the data its running index. Messages of different
// senders may interleave in any way, so the 120 messages are sorted by sender before the order is
// checked.
TEST_F(MessagePortTest, MessagesOfSeveralSendersKeepTheirOrder) {
  constexpr int kSenders = 3;
  constexpr int kEach = 40;
  Inbox inbox;
  inbox.stopAfter = kSenders * kEach;
  LocalPort local("app_in", inbox);
  ASSERT_NE(local.get(), nullptr);
  std::vector<std::thread> senders;
  for (int sender = 0; sender < kSenders; ++sender) {
    senders.emplace_back([sender] {
      // Made inside the thread, so the senders have a remote port each and do not share one.
      RemotePort remote("app_in");
      for (int i = 0; i < kEach; ++i) EXPECT_EQ(remote.Send(sender, std::to_string(i)), kCFMessagePortSuccess);
    });
  }
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();
  for (std::thread& sender : senders) sender.join();
  EXPECT_FALSE(watchdog.Fired());
  std::vector<std::vector<std::string>> bySender(kSenders);
  // at() throws for an id outside 0 to 2 instead of writing past the vector.
  for (const Message& message : inbox.messages) bySender.at(message.msgid).push_back(message.data);
  for (int sender = 0; sender < kSenders; ++sender) {
    std::vector<std::string> expected;
    for (int i = 0; i < kEach; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(bySender[sender], expected) << "sender " << sender;
  }
}

// The packet layout: 32-bit little-endian message id, then the data.
TEST_F(MessagePortTest, PacketHoldsLittleEndianIdThenData) {
  Inbox inbox;
  LocalPort local("wire_in", inbox);
  ASSERT_NE(local.get(), nullptr);
  const int raw = RawSocket();
  const sockaddr_un address = AddressOf(SocketPath("wire_in"));
  ASSERT_EQ(connect(raw, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Read from the low byte up, 04 03 02 81 is 0x81020304. Its top bit is set, so the id must come
  // out negative, and the data keeps its NUL: 3 bytes.
  const std::string packet = Bytes({0x04, 0x03, 0x02, 0x81, 'h', 'i', 0});
  ASSERT_EQ(send(raw, packet.data(), packet.size(), MSG_NOSIGNAL), static_cast<ssize_t>(packet.size()));
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();
  close(raw);
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(inbox.messages, (std::vector<Message>{{static_cast<int32_t>(0x81020304u), std::string("hi", 3)}}));

  // Now the other direction: the test plays the port's owner with a plain listening socket. Its
  // directory already exists because creating the local port above made it.
  const int listener = RawSocket();
  const sockaddr_un sinkAddress = AddressOf(SocketPath("wire_out"));
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&sinkAddress), sizeof sinkAddress), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  RemotePort remote("wire_out");
  ASSERT_NE(remote.get(), nullptr);
  // This succeeds before the accept below, since the connection and its packet wait in the
  // listener's queue.
  ASSERT_EQ(remote.Send(0x0A0B0C0D, "ok"), kCFMessagePortSuccess);
  const int accepted = accept(listener, nullptr, nullptr);
  char received[16];
  const ssize_t size = recv(accepted, received, sizeof received, 0);
  // A failed recv returns -1, which is turned into an empty string here and so fails the
  // comparison instead of becoming a huge length.
  EXPECT_EQ(std::string(received, size > 0 ? size : 0), Bytes({0x0D, 0x0C, 0x0B, 0x0A, 'o', 'k'}));
  close(accepted);
  close(listener);
}

TEST_F(MessagePortTest, BadNamesAreRefused) {
  // The path is the port directory, a slash and the name. With a directory path of 20 characters,
  // 107 - 20 - 1 leaves 86 for the name.
  const size_t longest = kMaxSocketPath - PortDir().size() - 1;
  struct Case {
    std::string name;
    int error;
  };
  const Case cases[] = {
      {"", EINVAL},
      {"a/b", EINVAL},
      {"/tmp/x", EINVAL},
      {std::string("a\0b", 3), EINVAL},
      {".", EINVAL},
      {"..", EINVAL},
      {std::string(longest + 1, 'n'), ENAMETOOLONG},
  };
  Inbox inbox;
  for (const Case& c : cases) {
    // Cleared before each call, so an errno left by an earlier one cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(CFMessagePortCreateLocal(c.name, RecordMessage, nullptr), nullptr) << ::testing::PrintToString(c.name);
    EXPECT_EQ(errno, c.error) << ::testing::PrintToString(c.name);
    errno = 0;
    EXPECT_EQ(CFMessagePortCreateRemote(c.name), nullptr) << ::testing::PrintToString(c.name);
    EXPECT_EQ(errno, c.error) << ::testing::PrintToString(c.name);
  }
  // The other side of the limit: a name of exactly `longest` characters works for both kinds of
  // port, one more is refused above.
  LocalPort fits(std::string(longest, 'n'), inbox);
  EXPECT_NE(fits.get(), nullptr);
  RemotePort remote(std::string(longest, 'n'));
  EXPECT_NE(remote.get(), nullptr);
}

TEST_F(MessagePortTest, StaleSocketIsReplaced) {
  MakePortDir();
  LeaveStaleSocket(SocketPath("engine"));
  // Nobody listens, so connecting fails; only creating a local port takes the name over.
  EXPECT_EQ(CFMessagePortCreateRemote("engine"), nullptr);
  Inbox inbox;
  LocalPort local("engine", inbox);
  ASSERT_NE(local.get(), nullptr);
  RemotePort remote("engine");
  ASSERT_NE(remote.get(), nullptr);
  ASSERT_EQ(remote.Send(1, "after"), kCFMessagePortSuccess);
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(inbox.messages, (std::vector<Message>{{1, "after"}}));
}

TEST_F(MessagePortTest, LivePortNameIsRefusedUntilInvalidated) {
  Inbox inbox;
  // The inbox is declared before the port that writes to it, so it outlives the port.
  LocalPort first("engine", inbox);
  ASSERT_NE(first.get(), nullptr);
  errno = 0;
  EXPECT_EQ(CFMessagePortCreateLocal("engine", RecordMessage, nullptr), nullptr);
  EXPECT_EQ(errno, EADDRINUSE);
  {
    // The refused attempt left the live port working.
    RemotePort remote("engine");
    ASSERT_EQ(remote.Send(3, "still here"), kCFMessagePortSuccess);
    Watchdog watchdog(CFRunLoopGetCurrent());
    CFRunLoopRun();
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(inbox.messages, (std::vector<Message>{{3, "still here"}}));
  }
  // The LocalPort destructor invalidates this port once more at the end of the test, so a second
  // invalidation must do no harm.
  CFMessagePortInvalidate(first.get());
  EXPECT_NE(access(SocketPath("engine").c_str(), F_OK), 0) << "the socket file is removed";
  Inbox secondInbox;
  LocalPort second("engine", secondInbox);
  EXPECT_NE(second.get(), nullptr);
}

// A port removes only its own socket file, not one that took its place.
TEST_F(MessagePortTest, PortLeavesSocketFileOfItsSuccessorAlone) {
  Inbox inbox;
  LocalPort first("engine", inbox);
  ASSERT_NE(first.get(), nullptr);
  // Only the name goes; the first port still listens on its socket. The second port can then bind
  // a new file at the same path, which the first must recognize as not its own.
  ASSERT_EQ(unlink(SocketPath("engine").c_str()), 0);
  LocalPort second("engine", inbox);
  ASSERT_NE(second.get(), nullptr);
  CFMessagePortInvalidate(first.get());
  EXPECT_EQ(access(SocketPath("engine").c_str(), F_OK), 0);
  RemotePort remote("engine");
  EXPECT_NE(remote.get(), nullptr);
}

TEST_F(MessagePortTest, FileThatIsNoSocketIsLeftAlone) {
  MakePortDir();
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // port is tried.
  std::ofstream(SocketPath("engine")) << "notes";
  errno = 0;
  EXPECT_EQ(CFMessagePortCreateLocal("engine", RecordMessage, nullptr), nullptr);
  // A plain file reports the same error as a live port, and its content must survive the attempt.
  EXPECT_EQ(errno, EADDRINUSE);
  std::string text;
  std::ifstream(SocketPath("engine")) >> text;
  EXPECT_EQ(text, "notes");
}

TEST_F(MessagePortTest, MissingPortDirIsCreatedPrivate) {
  Inbox inbox;
  LocalPort local("engine", inbox);
  ASSERT_NE(local.get(), nullptr);
  struct stat status;
  // lstat does not follow links, so a symbolic link to a directory would fail the check below.
  ASSERT_EQ(lstat(PortDir().c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  // The mask 07777 also covers the set-id and sticky bits, so none of them may be set either.
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  EXPECT_EQ(status.st_uid, geteuid());
}

// An unsafe port dir is refused for new local ports and for remote ports,
// even to a port that is live in it.
TEST_F(MessagePortTest, UnsafePortDirIsRefused) {
  struct Case {
    const char* what;
    // Damages the directory after a live port was made in it; the lambdas capture nothing, so they
    // convert to this plain pointer.
    void (*spoil)(const std::string& portDir);
    int error;
  };
  const Case cases[] = {
      {"group and others may enter", [](const std::string& dir) { chmod(dir.c_str(), 0755); }, EPERM},
      {"group may write", [](const std::string& dir) { chmod(dir.c_str(), 0720); }, EPERM},
      {"not a directory",
       [](const std::string& dir) {
         std::filesystem::rename(dir, dir + ".old");
         std::ofstream(dir) << "x";
       },
       ENOTDIR},
      {"a symbolic link",
       [](const std::string& dir) {
         // The live socket can still be reached through the link, so the refusal has to come from
         // examining the directory itself, not from a failed connect.
         std::filesystem::rename(dir, dir + ".old");
         std::filesystem::create_directory_symlink(dir + ".old", dir);
       },
       ENOTDIR},
  };
  for (const Case& c : cases) {
    // Clears what the last round left. For a link, remove_all deletes the link and not its target,
    // so the ".old" directory needs its own call; the live port then makes a fresh directory.
    std::filesystem::remove_all(PortDir());
    std::filesystem::remove_all(PortDir() + ".old");
    Inbox inbox;
    LocalPort live("engine", inbox);
    ASSERT_NE(live.get(), nullptr) << c.what;
    c.spoil(PortDir());
    errno = 0;
    EXPECT_EQ(CFMessagePortCreateRemote("engine"), nullptr) << c.what;
    EXPECT_EQ(errno, c.error) << c.what;
    errno = 0;
    EXPECT_EQ(CFMessagePortCreateLocal("other", RecordMessage, nullptr), nullptr) << c.what;
    EXPECT_EQ(errno, c.error) << c.what;
  }
}

TEST_F(MessagePortTest, PortDirOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a directory owned by another user; only root can make one";
  MakePortDir();
  // The mode stays 0700, so the owner is the only thing wrong with the directory.
  ASSERT_EQ(chown(PortDir().c_str(), 65534, 65534), 0);
  errno = 0;
  EXPECT_EQ(CFMessagePortCreateLocal("engine", RecordMessage, nullptr), nullptr);
  EXPECT_EQ(errno, EPERM);
  errno = 0;
  EXPECT_EQ(CFMessagePortCreateRemote("engine"), nullptr);
  EXPECT_EQ(errno, EPERM);
}

// Goes through three states in turn: no directory, a directory without the socket, and a socket
// without a listener. The first must not create the directory, or MakePortDir would fail on its
// mkdir.
TEST_F(MessagePortTest, RemoteToMissingPortIsNull) {
  EXPECT_EQ(CFMessagePortCreateRemote("engine"), nullptr) << "no port dir";
  EXPECT_NE(access(PortDir().c_str(), F_OK), 0) << "a remote port creates no port dir";
  MakePortDir();
  EXPECT_EQ(CFMessagePortCreateRemote("engine"), nullptr) << "no socket";
  LeaveStaleSocket(SocketPath("engine"));
  EXPECT_EQ(CFMessagePortCreateRemote("engine"), nullptr) << "stale socket";
}

// The owner invalidates its port before or after accepting the connection:
// sends fail at once with a code, without SIGPIPE (which would end the test
// program).
TEST_F(MessagePortTest, SendToInvalidatedPortFails) {
  std::signal(SIGPIPE, SIG_DFL);
  // In the first round the loop never runs, so the connection is still waiting in the listen queue
  // when the port goes. In the second, receiving "hello" proves it was accepted.
  for (const bool accepted : {false, true}) {
    Inbox inbox;
    LocalPort local("engine", inbox);
    ASSERT_NE(local.get(), nullptr);
    RemotePort remote("engine");
    ASSERT_NE(remote.get(), nullptr);
    if (accepted) {
      ASSERT_EQ(remote.Send(0, "hello"), kCFMessagePortSuccess);
      Watchdog watchdog(CFRunLoopGetCurrent());
      CFRunLoopRun();
      ASSERT_EQ(inbox.messages.size(), 1u);
    }
    EXPECT_TRUE(CFMessagePortIsValid(remote.get()));
    CFMessagePortInvalidate(local.get());
    EXPECT_FALSE(CFMessagePortIsValid(local.get()));
    int32_t result = kCFMessagePortSuccess;
    std::thread worker([&] { result = remote.Send(0, "anyone?", 30.0); });
    worker.join();
    // The send that discovers the loss reports that the port became invalid; later sends find the
    // remote port already marked and report that it is invalid.
    EXPECT_EQ(result, kCFMessagePortBecameInvalidError) << "accepted " << accepted;
    EXPECT_FALSE(CFMessagePortIsValid(remote.get()));
    EXPECT_EQ(remote.Send(0, "again"), kCFMessagePortIsInvalid);
  }
}

TEST_F(MessagePortTest, RemoteNoticesItsPortHasGone) {
  Inbox inbox;
  LocalPort local("engine", inbox);
  RemotePort remote("engine");
  ASSERT_TRUE(CFMessagePortIsValid(remote.get()));
  CFMessagePortInvalidate(local.get());
  // No send comes before this, so the validity query itself must detect the closed peer.
  EXPECT_FALSE(CFMessagePortIsValid(remote.get()));
}

// Nobody services the port, so its queue fills; a send then gives up with
// the send time-out instead of blocking.
TEST_F(MessagePortTest, SendToPortThatTakesNothingTimesOut) {
  Inbox inbox;
  const CFMessagePortContext context{&inbox};
  // Made directly, not through LocalPort, which would put a source on the run loop; here nothing
  // takes messages out of the queue.
  CFMessagePortRef local = CFMessagePortCreateLocal("engine", RecordMessage, &context);
  ASSERT_NE(local, nullptr);
  RemotePort remote("engine");
  const std::string kilobyte(1024, 'x');
  int32_t result = kCFMessagePortSuccess;
  // The bound ends the test even if the queue never fills: 100000 sends of 1024 bytes are about
  // 100 MB.
  for (int sends = 0; sends < 100000 && result == kCFMessagePortSuccess; ++sends) {
    result = remote.Send(0, kilobyte, 0.01);
  }
  EXPECT_EQ(result, kCFMessagePortSendTimeout);
  // A time-out means only that the queue is full; unlike a lost peer it must not invalidate the
  // remote port.
  EXPECT_TRUE(CFMessagePortIsValid(remote.get()));
  CFRelease(local);
}

// Takes every descriptor the process may still open, under a lowered
// limit, and gives them back (and the limit) when it goes.
class DescriptorsUsedUp {
 public:
  // Lowers only the soft limit, which can be raised again later without privileges, then
  // duplicates stderr until dup fails. The lower limit keeps the number of duplicates small.
  DescriptorsUsedUp() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    // The soft limit is one more than the highest descriptor allowed. If 9 is the highest open,
    // the limit becomes 25 and descriptors up to 24 can be taken.
    lowered.rlim_cur = static_cast<rlim_t>(HighestOpenDescriptor() + 16);
    setrlimit(RLIMIT_NOFILE, &lowered);
    for (int fd; (fd = dup(STDERR_FILENO)) >= 0;) taken_.push_back(fd);
    // Saved at once, since later calls may overwrite errno; the test uses it to confirm that the
    // limit was what stopped dup.
    error_ = errno;
  }
  ~DescriptorsUsedUp() {
    for (const int fd : taken_) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }
  int error() const { return error_; }

 private:
  // Reads the process's own descriptor list from Linux's /proc. The names are compared as numbers,
  // because as text "9" would sort after "10". The descriptor the iterator itself opens may be
  // counted, which only raises the limit a little.
  static int HighestOpenDescriptor() {
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      highest = std::max(highest, std::stoi(entry.path().filename().string()));
    return highest;
  }

  rlimit saved_{};
  std::vector<int> taken_;
  int error_ = 0;
};

// Counts processor time of the calling thread alone: sleeping in the loop adds nothing, and
// neither does the watchdog's thread.
double ThreadProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Timer callback that ends the run on whichever thread's loop fired it.
void StopLoop(CFRunLoopTimerRef, void*) { CFRunLoopStop(CFRunLoopGetCurrent()); }

// A connection waits to be accepted while the process has no descriptor
// left: the loop must wait for descriptors without spinning, then take it.
TEST_F(MessagePortTest, RunningOutOfDescriptorsDoesNotSpinTheLoop) {
  Inbox inbox;
  LocalPort local("engine", inbox);
  ASSERT_NE(local.get(), nullptr);
  // A timer fires and a first message is taken while descriptors are free,
  // so that every call of the loop has run once: the sanitizers check the
  // types of a call on its first run, with descriptors of their own.
  CFRunLoopTimerRef stop = CFRunLoopTimerCreate(0.01, 0, StopLoop, nullptr);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), stop);
  CFRunLoopRun();
  CFRelease(stop);
  RemotePort first("engine");
  ASSERT_EQ(first.Send(0, "first"), kCFMessagePortSuccess);
  {
    Watchdog watchdog(CFRunLoopGetCurrent());
    CFRunLoopRun();
  }
  // The inbox still holds the first message, so the loop stops when the second brings the total to
  // 2.
  inbox.stopAfter = 2;
  // Connected and sent while descriptors remain, since a new socket needs one. What is left for
  // the loop is the accept, which needs another.
  RemotePort second("engine");
  ASSERT_EQ(second.Send(0, "second"), kCFMessagePortSuccess);
  stop = CFRunLoopTimerCreate(0.5, 0, StopLoop, nullptr);
  {
    DescriptorsUsedUp used_up;
    // EMFILE is the limit of this process; another code would mean that dup stopped for a
    // different reason.
    ASSERT_EQ(used_up.error(), EMFILE);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), stop);
    const double before = ThreadProcessorSeconds();
    CFRunLoopRun();
    const double spent = ThreadProcessorSeconds() - before;
    // A loop woken again and again by the waiting connection would use up processor time until the
    // timer stops it, far beyond this bound.
    EXPECT_LT(spent, 0.1) << "the run loop kept the processor busy";
    // Still 1: the second connection could not be accepted during this run.
    EXPECT_EQ(inbox.messages.size(), 1u);
  }
  CFRelease(stop);
  // The descriptors were given back at the end of the block, so this run must accept the waiting
  // connection and deliver its message, which was not lost.
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(inbox.messages, (std::vector<Message>{{0, "first"}, {0, "second"}}));
}

TEST_F(MessagePortTest, SendRequestRefusesWhatItCannotDo) {
  Inbox inbox;
  LocalPort local("engine", inbox);
  RemotePort remote("engine");
  ASSERT_NE(remote.get(), nullptr);
  EXPECT_EQ(CFMessagePortSendRequest(nullptr, 0, "x", 1, 1.0, 1.0, nullptr), kCFMessagePortIsInvalid);
  // A local port only receives, so sending through it is refused like sending through null.
  EXPECT_EQ(CFMessagePortSendRequest(local.get(), 0, "x", 1, 1.0, 1.0, nullptr), kCFMessagePortIsInvalid);
  // Asking for a reply is refused, and so is a null data pointer with a length of 1. The remote
  // port is valid in both calls, hence a transport error and not an invalid port.
  EXPECT_EQ(CFMessagePortSendRequest(remote.get(), 0, "x", 1, 1.0, 1.0, "reply"), kCFMessagePortTransportError);
  EXPECT_EQ(CFMessagePortSendRequest(remote.get(), 0, nullptr, 1, 1.0, 1.0, nullptr), kCFMessagePortTransportError);
  // Only a valid local port yields a source: a remote port has none, nor has a local port once it
  // is invalidated.
  EXPECT_EQ(CFMessagePortCreateRunLoopSource(remote.get()), nullptr);
  CFMessagePortInvalidate(local.get());
  EXPECT_EQ(CFMessagePortCreateRunLoopSource(local.get()), nullptr);
  EXPECT_EQ(CFMessagePortCreateLocal("cb", nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace cftest
