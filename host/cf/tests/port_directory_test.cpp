/*
 * Checks that the message port directory is looked up anew on each call, so a change to
 * XDG_RUNTIME_DIR takes effect at once.
 */
#include "port_directory.h"

#include <unistd.h>

#include "cf_test_support.h"

namespace cftest {
namespace {

using PortDirectoryTest = RuntimeDirTest;

TEST_F(PortDirectoryTest, FollowsXdgRuntimeDirElseTmp) {
  EXPECT_EQ(cfhost::MessagePortDirectory(), runtimeDir_ + "/msgports");
  const std::string fallback = "/tmp/msgports-" + std::to_string(geteuid());
  // An empty value counts as unset.
  setenv("XDG_RUNTIME_DIR", "", 1);
  EXPECT_EQ(cfhost::MessagePortDirectory(), fallback);
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(cfhost::MessagePortDirectory(), fallback);
}

}  // namespace
}  // namespace cftest
