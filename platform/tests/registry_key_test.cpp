// Registry keys and values: typed values, the order and case rules of names,
// paths, deep copies and merges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CRegistryKey.h"
#include "string_test_support.h"

namespace {

CString N(const char* text) { return CString(text); }

std::vector<std::string> SubKeyNames(const CRegistryKey& key) {
  std::vector<std::string> names;
  for (unsigned long i = 0; i < key.GetSubKeyCount(); ++i) names.emplace_back(key.GetSubKeyByIndex(i)->GetName().GetUTF8());
  return names;
}

std::vector<std::string> ValueNames(const CRegistryKey& key) {
  std::vector<std::string> names;
  for (unsigned long i = 0; i < key.GetValueCount(); ++i) names.emplace_back(key.GetValueNameByIndex(i).GetUTF8());
  return names;
}

TEST(RegistryValue, HoldsEachTypeAndCopiesItsPayload) {
  const unsigned char bytes[] = {1, 0xAB, 0};
  const CRegistryValue binary(sizeof bytes, bytes);
  CRegistryValue copy(binary);
  unsigned long size = 0;
  const void* held = copy.GetBinary(size);
  ASSERT_EQ(size, 3u);
  EXPECT_NE(held, binary.GetBinary(size));
  EXPECT_EQ(std::memcmp(held, bytes, 3), 0);

  copy = CRegistryValue(N("text"));
  EXPECT_EQ(copy.GetType(), CRegistryValue::kTypeString);
  EXPECT_EQ(copy.GetString(), N("text"));
  EXPECT_EQ(copy.GetBinary(size), nullptr);
  EXPECT_EQ(size, 0u);
  copy = CRegistryValue(2.5);
  EXPECT_EQ(copy.GetType(), CRegistryValue::kTypeDouble);
  EXPECT_EQ(copy.GetString(), N(""));
  EXPECT_EQ(CRegistryValue(static_cast<unsigned char>(7)).GetBoolean(), 7);
  EXPECT_EQ(CRegistryValue(-7L).GetInteger(), -7);
  EXPECT_EQ(CRegistryValue(0x1'0000'0005L).GetInteger(), 5) << "integers are 32 bits";
}

TEST(RegistryValue, BinaryWithoutBytesIsEmptyAndMissingBytesGiveNoValue) {
  const CRegistryValue empty(0UL, nullptr);
  EXPECT_EQ(empty.GetType(), CRegistryValue::kTypeBinary);
  EXPECT_EQ(CRegistryValue(4UL, nullptr).GetType(), CRegistryValue::kTypeNone);
  const char byte = 1;
  EXPECT_EQ(CRegistryValue(0x1'0000'0000UL, &byte).GetType(), CRegistryValue::kTypeNone);
}

TEST(RegistryKey, SettingAValueReplacesOneWhoseNameDiffersInCase) {
  CRegistryKey key(nullptr, N("k"));
  key.SetInteger(N("Volume"), 3);
  key.SetInteger(N("VOLUME"), 5);
  EXPECT_EQ(ValueNames(key), std::vector<std::string>{"VOLUME"});
  EXPECT_EQ(key.GetInteger(N("volume"), 0), 5);
}

TEST(RegistryKey, TypedGettersNeverConvert) {
  CRegistryKey key(nullptr, N("k"));
  key.SetString(N("s"), N("12"));
  key.SetBoolean(N("b"), 1);
  EXPECT_EQ(key.GetInteger(N("s"), -1), -1);
  EXPECT_EQ(key.GetString(N("b"), N("none")), N("none"));
  EXPECT_EQ(key.GetDouble(N("s"), 0.5), 0.5);
  EXPECT_EQ(key.GetBoolean(N("s"), 9), 9);
  unsigned long size = 99;
  EXPECT_EQ(key.GetBinary(N("s"), size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(key.GetValueType(N("missing")), 0u);
  EXPECT_EQ(key.GetValueType(N("S")), CRegistryValue::kTypeString);
}

TEST(RegistryKey, ByIndexFollowsCaseSensitiveCharacterOrder) {
  CRegistryKey key(nullptr, N("k"));
  for (const char* name : {"beta", "Gamma", "Alpha"}) key.SetBoolean(N(name), 0);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Alpha", "Gamma", "beta"}));
  EXPECT_EQ(key.GetValueNameByIndex(3), N(""));
  EXPECT_EQ(key.GetValueTypeByIndex(3), 0u);
  CRegistryValue* value = reinterpret_cast<CRegistryValue*>(1);
  EXPECT_FALSE(key.FindValue(3UL, &value));
  EXPECT_EQ(value, nullptr);
  ASSERT_TRUE(key.FindValue(1UL, &value));
  EXPECT_EQ(value->GetType(), CRegistryValue::kTypeBoolean);
  EXPECT_EQ(key.GetSubKeyByIndex(0), nullptr);
}

TEST(RegistryKey, BinaryValuesCopyTheirBytes) {
  CRegistryKey key(nullptr, N("k"));
  unsigned char bytes[] = {1, 2, 3};
  key.SetBinary(N("Id"), sizeof bytes, bytes);
  bytes[0] = 9;
  unsigned long size = 0;
  const auto* held = static_cast<const unsigned char*>(key.GetBinaryByIndex(0, size));
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(held[0], 1);
  key.SetBinary(N("Id"), 0, bytes);
  EXPECT_EQ(key.GetValueType(N("Id")), CRegistryValue::kTypeBinary);
  key.GetBinary(N("id"), size);
  EXPECT_EQ(size, 0u);
}

TEST(RegistryKey, SubKeysMayDifferOnlyInCaseAndLookupsFindTheFirstInOrder) {
  CRegistryKey root(nullptr, N("registry"));
  CRegistryKey* software = root.CreateSubKey(N("Software"));
  CRegistryKey* upper = root.CreateSubKey(N("SOFTWARE"));
  EXPECT_NE(software, upper);
  EXPECT_EQ(root.GetSubKeyCount(), 2u);
  EXPECT_EQ(root.GetSubKey(N("software")), upper);
  EXPECT_EQ(upper->GetParent(), &root);
  root.DeleteSubKey(N("software"));
  EXPECT_EQ(SubKeyNames(root), std::vector<std::string>{"Software"});
}

TEST(RegistryKey, CreatingAnExistingNameReturnsThatKeyUntouched) {
  CRegistryKey root(nullptr, N("registry"));
  CRegistryKey* software = root.CreateSubKey(N("Software"));
  software->SetInteger(N("Count"), 3);
  software->CreateSubKey(N("Vendor"));
  EXPECT_EQ(root.CreateSubKey(N("Software")), software);
  EXPECT_EQ(root.GetSubKeyCount(), 1u);
  EXPECT_EQ(software->GetInteger(N("Count"), 0), 3);
  EXPECT_TRUE(software->HasSubKey(N("vendor")));
}

struct PathCase {
  const char* name;
  const char* path;
  const char* found;  // the found key's name, or null
};

class RegistryKeyPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(RegistryKeyPath, FindsTheKeyAtThePath) {
  CRegistryKey root(nullptr, N("registry"));
  CRegistryKey* a = root.CreateSubKey(N("A"));
  a->CreateSubKey(N("B"))->CreateSubKey(N("Direct3D"));
  root.CreateSubKey(N("E"))->CreateSubKey(N(""))->CreateSubKey(N("F"));
  const CRegistryKey* found = root.FindSubKey(N(GetParam().path), '\\');
  if (GetParam().found == nullptr) {
    EXPECT_EQ(found, nullptr);
  } else {
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), N(GetParam().found));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RegistryKeyPath,
    ::testing::Values(PathCase{"OneLevel", "a", "A"}, PathCase{"ThreeLevelsIgnoringCase", "a\\b\\direct3d", "Direct3D"},
                      PathCase{"TrailingSeparator", "A\\B\\", "B"}, PathCase{"Missing", "A\\C", nullptr},
                      PathCase{"DoubledSeparatorWithoutEmptyName", "A\\\\B", nullptr},
                      PathCase{"DoubledSeparatorWithEmptyName", "E\\\\F", "F"},
                      PathCase{"LeadingSeparator", "\\A", nullptr}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

// A small tree: Defaults{Volume=3, Name="x", Video{Depth=32}}.
void FillDefaults(CRegistryKey& key) {
  key.SetInteger(N("Volume"), 3);
  key.SetString(N("Name"), N("x"));
  key.CreateSubKey(N("Video"))->SetInteger(N("Depth"), 32);
}

TEST(RegistryKey, MergeWithoutOverwriteKeepsExistingValuesAndAddsTheRest) {
  CRegistryKey defaults(nullptr, N("defaults"));
  FillDefaults(defaults);
  CRegistryKey user(nullptr, N("user"));
  user.SetInteger(N("VOLUME"), 7);
  user.CreateSubKey(N("video"))->SetInteger(N("Width"), 800);
  user.SetBoolean(N("Own"), 1);
  user.CopyFromKey(&defaults, false);
  EXPECT_EQ(ValueNames(user), (std::vector<std::string>{"Name", "Own", "VOLUME"}));
  EXPECT_EQ(user.GetInteger(N("Volume"), 0), 7);
  EXPECT_EQ(SubKeyNames(user), std::vector<std::string>{"video"});
  EXPECT_EQ(user.GetSubKey(N("Video"))->GetInteger(N("Depth"), 0), 32);
  EXPECT_EQ(user.GetSubKey(N("Video"))->GetInteger(N("Width"), 0), 800);
}

TEST(RegistryKey, MergeWithOverwriteReplacesValues) {
  CRegistryKey defaults(nullptr, N("defaults"));
  FillDefaults(defaults);
  CRegistryKey user(nullptr, N("user"));
  user.SetInteger(N("VOLUME"), 7);
  user.CopyFromKey(&defaults, true);
  EXPECT_EQ(ValueNames(user), (std::vector<std::string>{"Name", "Volume"}));
  EXPECT_EQ(user.GetInteger(N("volume"), 0), 3);
}

TEST(RegistryKey, InsertReplacesTheKeyOfThatNameWithAnIndependentCopy) {
  CRegistryKey source(nullptr, N("Video"));
  FillDefaults(source);
  CRegistryKey target(nullptr, N("target"));
  target.CreateSubKey(N("VIDEO"))->SetBoolean(N("Old"), 1);
  CRegistryKey* copy = target.InsertSubKey(&source);
  EXPECT_EQ(SubKeyNames(target), std::vector<std::string>{"Video"});
  EXPECT_EQ(copy->GetParent(), &target);
  EXPECT_FALSE(copy->HasValue(N("Old")));
  copy->GetSubKey(N("Video"))->SetInteger(N("Depth"), 16);
  copy->SetInteger(N("Volume"), 1);
  EXPECT_EQ(source.GetSubKey(N("Video"))->GetInteger(N("Depth"), 0), 32);
  EXPECT_EQ(source.GetInteger(N("Volume"), 0), 3);
}

TEST(RegistryKey, InsertingAKeysOwnSubKeyReplacesItWithACopy) {
  CRegistryKey root(nullptr, N("registry"));
  CRegistryKey* video = root.CreateSubKey(N("Video"));
  FillDefaults(*video);
  CRegistryKey* copy = root.InsertSubKey(video);
  EXPECT_EQ(root.GetSubKeyCount(), 1u);
  EXPECT_EQ(copy->GetInteger(N("Volume"), 0), 3);
  EXPECT_EQ(copy->GetSubKey(N("video"))->GetInteger(N("Depth"), 0), 32);
}

TEST(RegistryKey, DeletingAKeyFreesItsWholeSubTree) {
  CRegistryKey root(nullptr, N("registry"));
  CRegistryKey* key = root.CreateSubKey(N("A"));
  for (const char* name : {"B", "C", "D"}) {
    key = key->CreateSubKey(N(name));
    key->SetString(N("s"), N(name));
    key->SetBinary(N("b"), 2, "xy");
  }
  root.DeleteSubKey(N("a"));
  EXPECT_EQ(root.GetSubKeyCount(), 0u);
  root.DeleteSubKey(N("a"));
  root.DeleteValue(N("missing"));
}

}  // namespace
