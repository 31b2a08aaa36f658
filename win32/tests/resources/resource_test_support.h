// Helpers of the resource tests: modules built at test time from resource
// scripts by MinGW's windres and ld, loaded as modules, and their
// resources extracted independently by wrestool.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CHModule.h"
#include "file_test_support.h"
#include "pe_test_support.h"

namespace restest {

#ifndef QUORVIN_RESOURCE_MODULE_SOURCES
#error "the resource tests define QUORVIN_RESOURCE_MODULE_SOURCES"
#endif
inline std::string ModuleSources() { return QUORVIN_RESOURCE_MODULE_SOURCES; }

// A scratch folder where modules are built and loaded.
class ModuleTest : public filetest::ScratchTest {
 protected:
  void TearDown() override {
    for (CHModule* module : modules_) module->Release();
    modules_.clear();
    ScratchTest::TearDown();
  }

  // Builds the script (in `folder`, files it names found beside it) into
  // a module in the scratch folder: its path, or "" when a tool failed.
  std::string Build(const std::string& folder, const std::string& name) {
    const std::string object = Path(name + ".o");
    const std::string module = Path(name + ".dll");
    if (petest::Run({"i686-w64-mingw32-windres", "--preprocessor=cpp", "--include-dir=" + folder,
                     folder + "/" + name + ".rc", "-O", "coff", "-o", object}) != 0) {
      return "";
    }
    if (petest::Run({"i686-w64-mingw32-ld", "--dll", "-e", "0", "-s", "-o", module, object}) != 0) return "";
    return module;
  }

  // The script written into the scratch folder, built and loaded.
  HMODULE LoadScript(const std::string& name, const std::string& script) {
    Write(name + ".rc", script);
    return LoadBuilt(Build(Path(), name));
  }
  // A committed fixture script, built and loaded.
  HMODULE LoadFixture(const std::string& name) { return LoadBuilt(Build(ModuleSources(), name)); }

  HMODULE LoadBuilt(const std::string& built) {
    EXPECT_FALSE(built.empty()) << "the MinGW tools (binutils-mingw-w64-i686) could not build the module";
    if (built.empty()) return nullptr;
    auto* module = new CHModule(CFile(CString(built.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle), true);
    modules_.push_back(module);
    lastBuilt_ = built;
    return static_cast<HMODULE>(module->GetHandle());
  }

  // The resource's bytes as wrestool extracts them from the last module
  // built; "" when it finds none.
  std::string Extract(const std::string& type, const std::string& name) const {
    std::string bytes;
    petest::Run({"wrestool", "-x", "-R", "--type=" + type, "--name=" + name, lastBuilt_}, &bytes);
    return bytes;
  }

  std::string lastBuilt_;

 private:
  std::vector<CHModule*> modules_;
};

}  // namespace restest
