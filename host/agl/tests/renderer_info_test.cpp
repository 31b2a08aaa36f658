#include <gtest/gtest.h>

#include <vector>

#include "AGLRenderer.h"

namespace {

using displayhost::Display;

class RendererInfoTest : public ::testing::Test {
 protected:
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
      EXPECT_TRUE(aglDescribeRenderer(info, AGL_RENDERER_ID, &id));
      ids.push_back(id);
    }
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
  value = 5;
  EXPECT_FALSE(aglDescribeRenderer(card, 9999, &value));
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(aglDescribeRenderer(nullptr, AGL_ACCELERATED, &value));
  aglDestroyRendererInfo(list);
}

TEST(XServerRenderersTest, TheXServerGivesOneRendererForAllDisplays) {
  const std::vector<aglhost::Renderer> renderers = aglhost::DescribeXServerRenderers();
  ASSERT_EQ(renderers.size(), 1u);
  EXPECT_TRUE(renderers[0].displays.empty());
  if (!renderers[0].accelerated) {
    EXPECT_EQ(renderers[0].rendererID, AGL_RENDERER_GENERIC_ID);  // Xvfb's, or none
  } else {
    EXPECT_GT(renderers[0].videoMemory, 0);
  }
}

}  // namespace
