/*
 * Checks which renderers the AGL calls list for a set of display devices, what they report about
 * each, and how renderers are built from what the X server says. The fixture tests install two
 * displays and two renderers as global state, then go through the C-style calls: query a list,
 * walk it, describe entries, destroy it. The other tests call the aglhost functions directly and
 * need no such setup.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AGLRenderer.h"

namespace {

using displayhost::Display;

class RendererInfoTest : public ::testing::Test {
 protected:
  // The displays sit side by side, the second starting at x = 800. The card names display 2 alone,
  // while the software renderer keeps its defaults and is expected to match any device, so the two
  // give different answers per display.
  void SetUp() override {
    displayhost::SetDisplays({Display{1, CGRect{{0, 0}, {800, 600}}}, Display{2, CGRect{{800, 0}, {800, 600}}}});
    aglhost::Renderer software;
    aglhost::Renderer card{0x00021000, true, 64 << 20, 48 << 20, AGL_ARGB8888_BIT, {2}};
    aglhost::SetRenderers({software, card});
  }
  void TearDown() override { displayhost::SetDisplays({Display{1, CGRect{{0, 0}, {1024, 768}}}}); }

  // The ids of the renderers listed for the devices.
  static std::vector<GLint> IdsFor(const std::vector<AGLDevice>& devices) {
    std::vector<GLint> ids;
    AGLRendererInfo list = aglQueryRendererInfo(devices.data(), static_cast<GLint>(devices.size()));
    for (AGLRendererInfo info = list; info != nullptr; info = aglNextRendererInfo(info)) {
      GLint id = 0;
      // EXPECT, because a fatal ASSERT cannot be used in a function that returns a value. On
      // failure the 0 is still pushed, so the caller's comparison fails too.
      EXPECT_TRUE(aglDescribeRenderer(info, AGL_RENDERER_ID, &id));
      ids.push_back(id);
    }
    // Destroyed once, through the head, and only after the walk has copied the ids out.
    aglDestroyRendererInfo(list);
    return ids;
  }
};

TEST_F(RendererInfoTest, RenderersAreThoseThatDriveEveryDevice) {
  GDHandle first = GetMainDevice();
  GDHandle second = GetNextDevice(first);
  EXPECT_EQ(IdsFor({}), (std::vector<GLint>{AGL_RENDERER_GENERIC_ID, 0x00021000}));
  EXPECT_EQ(IdsFor({first}), (std::vector<GLint>{AGL_RENDERER_GENERIC_ID}));
  EXPECT_EQ(IdsFor({second}), (std::vector<GLint>{AGL_RENDERER_GENERIC_ID, 0x00021000}));
  EXPECT_EQ(IdsFor({first, second}), (std::vector<GLint>{AGL_RENDERER_GENERIC_ID}));
  // A well-formed handle to a device outside the display list yields no list at all, not even the
  // software renderer.
  GDevice stray;
  GDPtr strayPointer = &stray;
  const AGLDevice strayDevice = &strayPointer;
  EXPECT_EQ(aglQueryRendererInfo(&strayDevice, 1), nullptr);
}

TEST_F(RendererInfoTest, DescribesTheFactsOfARenderer) {
  GDHandle second = GetNextDevice(GetMainDevice());
  AGLRendererInfo list = aglQueryRendererInfo(&second, 1);
  AGLRendererInfo card = aglNextRendererInfo(list);
  ASSERT_NE(card, nullptr);
  GLint value = 0;
  ASSERT_TRUE(aglDescribeRenderer(card, AGL_ACCELERATED, &value));
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(aglDescribeRenderer(card, AGL_VIDEO_MEMORY, &value));
  EXPECT_EQ(value, 64 << 20);
  ASSERT_TRUE(aglDescribeRenderer(card, AGL_TEXTURE_MEMORY, &value));
  EXPECT_EQ(value, 48 << 20);
  ASSERT_TRUE(aglDescribeRenderer(list, AGL_ACCELERATED, &value));
  EXPECT_EQ(value, 0);
  // A marker value: a failed describe must leave the output untouched.
  value = 5;
  EXPECT_FALSE(aglDescribeRenderer(card, 9999, &value));
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(aglDescribeRenderer(nullptr, AGL_ACCELERATED, &value));
  aglDestroyRendererInfo(list);
}

TEST(XServerRenderersTest, TheScreenRendererCountsAsAcceleratedBesideTheSoftwareOne) {
  const std::vector<aglhost::Renderer> renderers = aglhost::DescribeXServerRenderers();
  // Fatal, since back() on an empty vector is undefined.
  ASSERT_FALSE(renderers.empty());
  const aglhost::Renderer& software = renderers.back();
  EXPECT_FALSE(software.accelerated);
  EXPECT_EQ(software.rendererID, AGL_RENDERER_GENERIC_ID);
  EXPECT_EQ(software.videoMemory, 0);
  for (const aglhost::Renderer& renderer : renderers) EXPECT_TRUE(renderer.displays.empty());
  if (renderers.size() == 1) GTEST_SKIP() << "the X server does not describe its renderer";
  ASSERT_EQ(renderers.size(), 2u);
  const aglhost::Renderer& screen = renderers.front();
  EXPECT_TRUE(screen.accelerated);  // also Mesa's software rasteriser under Xvfb
  EXPECT_NE(screen.rendererID, AGL_RENDERER_GENERIC_ID);
  EXPECT_GE(screen.videoMemory, 0);  // clamped: never wraps negative
  EXPECT_EQ(screen.textureMemory, screen.videoMemory);
}

TEST(XServerRenderersTest, TheScreenRenderersVideoMemoryIsClampedToASignedCount) {
  struct Case {
    const char* name;
    unsigned int megabytes;
    GLint bytes;
  };
  // 2047 << 20 is 2146435072 and still fits a signed 32-bit count; 2048 << 20 is 2^31, one above
  // the maximum, so it clamps to 0x7FFFFFFF. 65536 MB is 2^36 bytes, which would become 0 if cut
  // to 32 bits.
  const Case cases[] = {{"none", 0, 0},
                        {"64 MB", 64, 64 << 20},
                        {"just below 2 GB", 2047, 2047 << 20},
                        {"2 GB", 2048, 0x7FFFFFFF},
                        {"64 GB of system memory", 65536, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<aglhost::Renderer> renderers =
        aglhost::DescribeRenderers(aglhost::XServerRenderer{false, c.megabytes, 0x10DE});
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_TRUE(renderers[0].accelerated);
    EXPECT_EQ(renderers[0].rendererID, 0x00022000);
    EXPECT_EQ(renderers[0].videoMemory, c.bytes);
    EXPECT_FALSE(renderers[1].accelerated);
  }
  // With no description from the X server, one renderer remains, the case in which the test above
  // skips.
  EXPECT_EQ(aglhost::DescribeRenderers(std::nullopt).size(), 1u);
}

}  // namespace
