// The multiplayer transport's registry key names: kept as given, cut to
// their buffers.
#include <gtest/gtest.h>

#include <string>

#include "registry_keys.h"

TEST(RegistryKeysTest, TheNamesAreKeptAndCutToTheirBuffers) {
  EXPECT_EQ(regInitKeys("Brevane", "Quorvin"), regSoftwareKey());
  EXPECT_STREQ(regCompanyKey(), "Brevane");
  EXPECT_STREQ(regSoftwareKey(), "Quorvin");
  const std::string longName(400, 'k');
  regInitKeys(longName.c_str(), nullptr);
  EXPECT_EQ(std::string(regCompanyKey()), longName.substr(0, 255));
  EXPECT_STREQ(regSoftwareKey(), "");
}
