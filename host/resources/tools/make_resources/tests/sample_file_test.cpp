// The resource file that the build compiled from sample.r, read back
// through the Resource Manager.
#include <gtest/gtest.h>

#include <string>

#include "Resources.h"

namespace {

constexpr ResType FourCC(const char (&code)[5]) {
  return static_cast<ResType>(code[0]) << 24 | static_cast<ResType>(code[1]) << 16 |
         static_cast<ResType>(code[2]) << 8 | static_cast<ResType>(code[3]);
}

std::string Bytes(Handle handle) { return handle == nullptr ? "<none>" : std::string(*handle, GetHandleSize(handle)); }

TEST(CompiledResourceFile, HoldsTheSourcesResources) {
  const ResFileRefNum file = HostOpenResourceFile(SAMPLE_RESOURCE_FILE);
  ASSERT_GT(file, 0) << ResError();
  // The length is given because the data holds NULs, at which a plain C string would end.
  EXPECT_EQ(Bytes(Get1Resource(FourCC("vers"), 1)),
            std::string("\x01\x23\x80\x00\x00\x00\x05" "1.2.3\x10" "1.2.3, \xA9 Quorvin", 29));
  const Handle languages = Get1Resource(FourCC("STR#"), 1007);
  // The literal is split after its hex escapes, since a following 'E', 'F', 'a' or 'D' would be
  // read as another hex digit.
  EXPECT_EQ(Bytes(languages), std::string("\x00\x03\x07" "English\x08" "Fran\x8D" "ais\x07" "Deutsch", 27));
  unsigned char name[256] = {};
  // The name comes back as a Pascal string: name[0] is its length.
  GetResInfo(languages, nullptr, nullptr, name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Languages");
  EXPECT_EQ(Bytes(Get1Resource(FourCC("Err#"), -4960)), std::string("\xFF\xFF\xFF\xD5" "APPL\x00\xFF", 10));
  EXPECT_EQ(Count1Resources(FourCC("vers")), 1);
  CloseResFile(file);
}

}  // namespace
