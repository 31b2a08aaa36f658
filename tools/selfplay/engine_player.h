// The engine program as an xboard player, through its host.
#pragma once

#include "engine_host.h"
#include "xboard_game.h"

class EnginePlayer : public XboardPlayer {
 public:
  explicit EnginePlayer(EngineHost& host) : host_(host) {}
  bool SendLine(const std::string& line) override { return host_.SendLine(line) == kCFMessagePortSuccess; }
  std::optional<std::string> ReadLine(double timeout) override { return host_.ReadLine(timeout); }

 private:
  EngineHost& host_;
};
