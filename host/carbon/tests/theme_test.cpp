// Collections and the theme's items.
#include <gtest/gtest.h>

#include "Appearance.h"

namespace {

constexpr FourCharCode kTag = 0x74657374;  // 'test'

class CollectionTest : public ::testing::Test {
 protected:
  void TearDown() override { DisposeCollection(collection_); }
  // GoogleTest builds a new fixture for each test, so each one starts with its own empty
  // collection.
  Collection collection_ = NewCollection();
};

TEST_F(CollectionTest, FindsItemsByTagInOrder) {
  const SInt32 first = 1, second = 2, replaced = 3;
  ASSERT_EQ(AddCollectionItem(collection_, kTag, 10, sizeof first, &first), noErr);
  ASSERT_EQ(AddCollectionItem(collection_, kTag, 20, sizeof second, &second), noErr);
  // Same tag and id as the first item, so it replaces that value in place: position 1 reads 3,
  // position 2 still reads 2, and there is no position 3.
  ASSERT_EQ(AddCollectionItem(collection_, kTag, 10, sizeof replaced, &replaced), noErr);
  SInt32 size = 0, value = 0;
  // The 1 is the position among the items of this tag, counted from 1, not the id 10 given when
  // adding.
  ASSERT_EQ(GetTaggedCollectionItem(collection_, kTag, 1, &size, &value), noErr);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(value, 3);
  ASSERT_EQ(GetTaggedCollectionItem(collection_, kTag, 2, &size, &value), noErr);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(GetTaggedCollectionItem(collection_, kTag, 3, &size, &value), collectionItemNotFoundErr);
  EXPECT_EQ(GetTaggedCollectionItem(collection_, kThemeHighlightColorTag, 1, &size, &value),
            collectionItemNotFoundErr);
}

TEST_F(CollectionTest, ThemeHoldsTheHighlightColour) {
  // GetTheme fills a collection that the caller already owns; a null one is refused below.
  ASSERT_EQ(GetTheme(collection_), noErr);
  SInt32 size = 0;
  RGBColor colour{};
  ASSERT_EQ(GetTaggedCollectionItem(collection_, kThemeHighlightColorTag, 1, &size, &colour), noErr);
  EXPECT_EQ(size, static_cast<SInt32>(sizeof colour));
  EXPECT_EQ(colour.blue, 0xFFFF);
  EXPECT_EQ(GetTheme(nullptr), paramErr);
}

}  // namespace
