// A display model of made-up displays whose requests are carried out, the
// caption strings in a resource file, and the CoreGraphics module in use.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AGLRenderer.h"
#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "CGDirectDisplay.h"
#include "Displays.h"
#include "MenuBar.h"
#include "resource_file_builder.h"

namespace displaytest {

using displayhost::Display;
using displayhost::DisplayMode;

// Carries out every request unless told to refuse.
class Controller : public displayhost::DisplayController {
 public:
  // The arguments are ignored. The answer alone tells the display model whether the request is
  // carried out.
  bool SwitchToMode(CGDirectDisplayID, const DisplayMode&) override { return accepts; }
  bool SetTransfer(CGDirectDisplayID, const displayhost::TransferTable&) override { return accepts; }
  bool Fade(float, float, float, float) override { return accepts; }
  // Setting this to false through controller_ makes mode switches, gamma changes and fades all
  // fail.
  bool accepts = true;
};

// The resource is written under this ID and InitialiseDisplayOptions is given the same one, so the
// two must agree.
constexpr short kCaptionStrings = 128;

// The caption strings, in the order InitialiseDisplayOptions takes them.
inline std::vector<std::uint8_t> CaptionStringList() {
  const char* strings[] = {"Desktop", "%d x %d", "%s Hz", "Stretched", "Desktop depth", "Thousands", "Millions"};
  std::vector<std::uint8_t> list;
  // A STR# resource starts with a 16-bit count, followed by strings that each have a length byte
  // in front. The 7 must match the array above.
  rmtest::Put16(list, 7);
  for (const char* text : strings) {
    list.push_back(static_cast<std::uint8_t>(std::string(text).size()));
    list.insert(list.end(), text, text + std::string(text).size());
  }
  return list;
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "captions-" + std::to_string(::getpid()) + ".rsrc";
    rmtest::WriteFile(path_, rmtest::BuildResourceFile({{rmtest::FourCC("STR#"), kCaptionStrings, "", CaptionStringList()}}));
    resources_ = HostOpenResourceFile(path_.c_str());
    displayhost::SetDisplayController(&controller_);
    displayhost::ClearRequests();
    aglhost::SetRenderers({aglhost::Renderer{0x00021000, true, 7864320, 4 << 20, AGL_ARGB8888_BIT}});
  }
  void TearDown() override {
    // The module goes first, while the controller and the displays it works with are still in
    // place. This also runs for tests that added no module.
    CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
    CGReleaseAllDisplays();
    ShowMenuBar();
    // The model must let go of controller_ before the fixture that holds it is destroyed.
    displayhost::SetDisplayController(nullptr);
    displayhost::ClearRequests();
    displayhost::SetDisplays({Display{1, CGRect{{0, 0}, {1024, 768}}}});
    aglhost::SetRenderers({});
    CloseResFile(resources_);
    std::remove(path_.c_str());
  }

  // Made-up displays, then the CoreGraphics module on the first.
  CDMModuleCG* UseDisplays(const std::vector<Display>& displays) {
    // The displays must be in place before the module is added and GetMainDevice is asked for the
    // first of them.
    displayhost::SetDisplays(displays);
    auto* module = new CDMModuleCG;
    CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, module);
    // The numbers 1 to 7 are the positions in the string list, counted from 1, so reordering that
    // list changes the captions.
    CDisplayManager::InitialiseDisplayOptions(CDisplayRef(GetMainDevice()), kCaptionStrings, 1, 2, 3, 4, 5, 6, 7);
    return module;
  }

  // The index follows the order in which the test listed the modes. The dictionary is borrowed
  // from the array and must not be released.
  static CFDictionaryRef ModeAt(CGDirectDisplayID display, CFIndex index) {
    return static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(CGDisplayAvailableModes(display), index));
  }
  // The caption is a Pascal string: byte 0 is the length and the text starts at byte 1.
  static std::string Caption(const ResInfo& resolution) {
    return std::string(reinterpret_cast<const char*>(resolution.caption + 1), resolution.caption[0]);
  }

  Controller controller_;

 private:
  std::string path_;
  ResFileRefNum resources_ = -1;
};

}  // namespace displaytest
