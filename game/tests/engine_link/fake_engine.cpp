// Small stand-ins for the engine program, built once per behaviour
// (FAKE_ENGINE_MODE), started by the engine link's tests as the engine:
//
// echo     answers each message with "got <length> <bytes>", control bytes
//          written \n, \0, \xHH; obeys "say <bytes>" (sends the bytes, with
//          the same escapes, as one message), "burst <n> <text>" (n lines
//          "<text> <i>"), "exit <status>" and "die" (killed by SIGKILL, its
//          port left behind); "MacQVXK_Quit" is answered, then it exits.
// garbage  the same, and on "xboard" sends lines that read as nothing.
// silent   makes its port and then ignores every message, the quit word too.
// noport   never makes its port.
// exit     ends at once with status 3.
// fatal    on "xboard" reports a fatal error, as the engine does, and ends
//          with status 1.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "CFMessagePort.h"
#include "CFRunLoop.h"

namespace {

constexpr std::string_view kMode = FAKE_ENGINE_MODE;
constexpr CFTimeInterval kSendTimeout = 1.0;

CFMessagePortRef gHost = nullptr;
CFMessagePortRef gOwn = nullptr;

void Send(std::string_view bytes) {
  CFMessagePortSendRequest(gHost, 0, bytes.data(), bytes.size(), kSendTimeout, kSendTimeout, nullptr);
}

[[noreturn]] void Exit(int status) {
  if (gOwn != nullptr) CFMessagePortInvalidate(gOwn);
  std::_Exit(status);
}

[[noreturn]] void WaitToBeKilled() {
  for (;;) pause();
}

std::string Escaped(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\n') {
      text += "\\n";
    } else if (c == '\0') {
      text += "\\0";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == '\\') {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
      text += code;
    } else {
      text += c;
    }
  }
  return text;
}

std::string Unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      bytes += text[i];
    } else if (text[i + 1] == 'n') {
      bytes += '\n';
      ++i;
    } else if (text[i + 1] == '0') {
      bytes += '\0';
      ++i;
    } else if (text[i + 1] == 'x' && i + 3 < text.size()) {
      bytes += static_cast<char>(std::strtol(std::string(text.substr(i + 2, 2)).c_str(), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

void SendGarbage() {
  Send("\x01\x02\xff\xfe garbage \x7f\n");
  Send(std::string(10 * 1024, 'x') + "\n");
  Send("move zz99\n");
  Send("move " + std::string(5000, 'e') + "\n");
  Send("99999999999999999999 -99999999999999999999 1 2 pv\n");
  Send("stat01: 1 2 3\n");
}

bool Obey(std::string_view command) {
  if (command.starts_with("say ")) {
    Send(Unescaped(command.substr(4)));
  } else if (command.starts_with("burst ")) {
    const int count = std::atoi(std::string(command.substr(6)).c_str());
    const std::string_view text = command.substr(command.find(' ', 6) + 1);
    for (int i = 1; i <= count; ++i) Send(std::string(text) + " " + std::to_string(i) + "\n");
  } else if (command.starts_with("exit ")) {
    Exit(std::atoi(std::string(command.substr(5)).c_str()));
  } else if (command == "die") {
    raise(SIGKILL);
  } else {
    return false;
  }
  return true;
}

void Received(CFMessagePortRef, int32_t, const uint8_t* data, size_t length, void*) {
  if (kMode == "silent") return;
  const std::string_view message(reinterpret_cast<const char*>(data), length);
  const std::string_view text = message.substr(0, message.find_first_of(std::string_view("\n\0", 2)));
  if (kMode == "fatal" && text == "xboard") {
    Send(std::string("Engine Error: Test failure\n") + '\0');
    Exit(1);
  }
  if (kMode == "garbage" && text == "xboard") SendGarbage();
  if (Obey(text)) return;
  Send("got " + std::to_string(length) + " " + Escaped(message) + "\n");
  if (message == std::string_view("MacQVXK_Quit", 13)) Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (kMode == "exit" || argc != 2) return 3;
  const std::string name = argv[1];
  gHost = CFMessagePortCreateRemote(name + "_in");
  if (gHost == nullptr) return 1;
  if (kMode == "noport") WaitToBeKilled();
  gOwn = CFMessagePortCreateLocal(name, Received, nullptr);
  if (gOwn == nullptr) return 1;
  CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(gOwn);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source);
  CFRunLoopRun();
  return 0;
}
