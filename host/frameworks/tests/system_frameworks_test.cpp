/*
 * Checks the two lookup steps together: a framework by its name, then a function by its name, with
 * null for whatever is missing.
 */
#include <gtest/gtest.h>

#include "CoreServices.h"
#include "SystemFrameworks.h"

namespace {

TEST(SystemFrameworksTest, FunctionsByName) {
  CFBundleRef coreServices = HostLoadSystemFramework("CoreServices.framework");
  ASSERT_NE(coreServices, nullptr);
  // A second load must give the same record, not a copy.
  EXPECT_EQ(HostLoadSystemFramework("CoreServices.framework"), coreServices);
  // Calling through the cast pointer shows that the address is a working function, not just
  // non-null.
  auto update = reinterpret_cast<OSErr (*)(std::uint8_t)>(HostFrameworkFunction(coreServices, "UpdateSystemActivity"));
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(update(UsrActivity), 0);
  EXPECT_EQ(HostFrameworkFunction(coreServices, "NoSuchFunction"), nullptr);
  EXPECT_EQ(HostLoadSystemFramework("Security.framework"), nullptr);
  // The match is case-sensitive.
  EXPECT_EQ(HostLoadSystemFramework("coreservices.framework"), nullptr);
  EXPECT_EQ(HostLoadSystemFramework(nullptr), nullptr);
}

}  // namespace

namespace {

TEST(SystemFrameworksTest, OpenGLFunctionsAreThoseOfTheSystemLibrary) {
  CFBundleRef openGL = HostLoadSystemFramework("OpenGL.framework");
  ASSERT_NE(openGL, nullptr);
  // Needs a libGL.so.1 on the machine that exports the ARB names; no OpenGL context is made.
  EXPECT_NE(HostFrameworkFunction(openGL, "glBindBufferARB"), nullptr);
  EXPECT_NE(HostFrameworkFunction(openGL, "glMapBufferARB"), nullptr);
  EXPECT_EQ(HostFrameworkFunction(openGL, "glNoSuchFunctionARB"), nullptr);
}

}  // namespace
