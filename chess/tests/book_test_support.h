// Opening books for the tests, written as trees of coordinate moves
// ("e2e4") with weight classes and texts, and move sequences from the
// initial position.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chess_rules_test_support.h"
#include "opening_book_file.h"

inline BOOKMOVE bookWord(const std::string& coordinate, int weightClass = 3) {
  return makeBookMove(squareFromName(coordinate.c_str()), squareFromName(coordinate.c_str() + 2), 0, weightClass);
}

// A first move with no reply and no alternative.
inline BOOKMOVE bookLeaf(const std::string& coordinate, int weightClass = 3) {
  return static_cast<BOOKMOVE>(bookWord(coordinate, weightClass) | OBK_NO_CONTINUATION | OBK_LAST_ALTERNATIVE);
}

// A book tree built node by node; node 0 is the root.
class TestBook {
 public:
  struct Texts {
    std::string code;
    std::string name;
    std::string comment;
  };

  TestBook() : nodes_(1) {}

  int add(int parent, const std::string& coordinate, int weightClass = 3) {
    nodes_.push_back({bookWord(coordinate, weightClass), {}, {}});
    const int node = static_cast<int>(nodes_.size()) - 1;
    nodes_[static_cast<std::size_t>(parent)].replies.push_back(node);
    return node;
  }
  // Adds a line of moves below parent, each the last reply so far; returns the last node.
  int line(int parent, const std::vector<std::string>& coordinates, int weightClass = 3) {
    for (const std::string& coordinate : coordinates) parent = add(parent, coordinate, weightClass);
    return parent;
  }
  TestBook& code(int node, const std::string& text) { return texts(node).code = text, *this; }
  TestBook& name(int node, const std::string& text) { return texts(node).name = text, *this; }
  TestBook& comment(int node, const std::string& text) { return texts(node).comment = text, *this; }

  // The move words in pre-order with their link bits, and the records of
  // each move in move order: code, name, comment.
  std::vector<BOOKMOVE> words() const {
    std::vector<BOOKMOVE> out;
    write(0, out, nullptr);
    return out;
  }
  std::vector<std::uint8_t> comments() const {
    std::vector<BOOKMOVE> out;
    std::vector<std::uint8_t> block;
    write(0, out, &block);
    return block;
  }
  std::vector<std::uint8_t> image() const { return encodeOpeningBook(words(), comments()); }
  // The book index of a node.
  int indexOf(int node) const {
    std::vector<int> order;
    preorder(0, order);
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i] == node) return static_cast<int>(i);
    return -1;
  }

 private:
  struct Node {
    BOOKMOVE word;
    std::vector<int> replies;
    Texts texts;
  };

  Texts& texts(int node) { return nodes_[static_cast<std::size_t>(node)].texts; }

  void preorder(int node, std::vector<int>& order) const {
    for (int reply : nodes_[static_cast<std::size_t>(node)].replies) {
      order.push_back(reply);
      preorder(reply, order);
    }
  }

  void write(int node, std::vector<BOOKMOVE>& out, std::vector<std::uint8_t>* block) const {
    const std::vector<int>& replies = nodes_[static_cast<std::size_t>(node)].replies;
    for (std::size_t i = 0; i < replies.size(); ++i) {
      const Node& reply = nodes_[static_cast<std::size_t>(replies[i])];
      BOOKMOVE word = reply.word;
      if (reply.replies.empty()) word |= OBK_NO_CONTINUATION;
      if (i + 1 == replies.size()) word |= OBK_LAST_ALTERNATIVE;
      const auto index = static_cast<std::uint32_t>(out.size());
      out.push_back(word);
      if (block) {
        appendBookComment(*block, index, OBK_COMMENT_CODE, reply.texts.code);
        appendBookComment(*block, index, OBK_COMMENT_NAME, reply.texts.name);
        appendBookComment(*block, index, OBK_COMMENT_TEXT, reply.texts.comment);
      }
      write(replies[i], out, block);
    }
  }

  std::vector<Node> nodes_;
};

// The legal moves of a line of coordinate texts from the initial position.
inline std::vector<CHESSMOVE> sequence(const std::vector<std::string>& coordinates) {
  TestPosition position;
  eSetupInitialBoard(position.board);
  return legalLine(position, coordinates);
}

inline std::vector<std::string> coordinateTexts(const std::vector<CHESSMOVE>& moves) {
  std::vector<std::string> texts;
  for (const CHESSMOVE& move : moves) texts.push_back(coordinateText(move));
  return texts;
}

// A folder of its own for one test's files, removed afterwards.
class BookFolder {
 public:
  BookFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "quorvin-books-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                       std::to_string(::getpid());
    std::replace(name.begin(), name.end(), '/', '_');
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~BookFolder() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::filesystem::path path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A FIFO at path; the test fails when it cannot be made.
inline void makeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

// Runs call, which is to come back at once although nobody ever writes to
// the FIFO at fifo. Should it wait for a writer anyway, a writer comes after
// a generous deadline and leaves again, so that the call ends (with the
// test failed) instead of hanging. True when no writer was needed.
inline bool returnsWithoutAWriter(const std::string& fifo, const std::function<void()>& call) {
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  bool writerCame = false;
  std::thread writer([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (returned.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) return;
    writerCame = true;
    while (!done) {
      // A reader waiting in its open, or blocked reading, lets this open
      // succeed; closing at once gives it the end of the file.
      const int descriptor = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (descriptor >= 0) ::close(descriptor);
      returned.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
    }
  });
  call();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  returned.notify_all();
  writer.join();
  return !writerCame;
}
