// Registry keys and values: typed values, the order and case rules of names,
// paths, deep copies and merges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CRegistryKey.h"
#include "string_test_support.h"

namespace {

// Builds small trees of keys in memory and checks what the keys answer after each change, without
// any file. Each tree starts at a root key that has no parent and lives on the test's stack;
// further keys are made by CreateSubKey or InsertSubKey, whose returned pointers the tests use but
// never delete. Helpers flatten one level of a key into a plain vector, so that one comparison
// covers order as well as content. Two tests apply a long seeded sequence of changes and compare
// the key after each one with a sorted vector that follows the same rules.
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
  // The copy holds a buffer of its own: the address differs while the three bytes, the trailing
  // zero among them, are equal.
  EXPECT_NE(held, binary.GetBinary(size));
  EXPECT_EQ(std::memcmp(held, bytes, 3), 0);

  // Assigning a string over a binary value must drop the old payload, so GetBinary then reports
  // null and size 0 instead of the earlier three bytes.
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
  // Where long has 64 bits, 0x100000005 keeps just its low 32 bits, which are 5.
  EXPECT_EQ(CRegistryValue(0x1'0000'0005L).GetInteger(), 5) << "integers are 32 bits";
}

TEST(RegistryValue, BinaryWithoutBytesIsEmptyAndMissingBytesGiveNoValue) {
  const CRegistryValue empty(0UL, nullptr);
  EXPECT_EQ(empty.GetType(), CRegistryValue::kTypeBinary);
  // Size 0 needs no bytes, so null is accepted above; size 4 with null has nothing to copy from
  // and gives a value of type none.
  EXPECT_EQ(CRegistryValue(4UL, nullptr).GetType(), CRegistryValue::kTypeNone);
  const char byte = 1;
  // Cut to 32 bits this size would be 0 and pass for an empty binary value. It has to be refused
  // by its full width, and before a single byte more than the one at hand is read.
  EXPECT_EQ(CRegistryValue(0x1'0000'0000UL, &byte).GetType(), CRegistryValue::kTypeNone);
}

TEST(RegistryKey, SettingAValueReplacesOneWhoseNameDiffersInCase) {
  CRegistryKey key(nullptr, N("k"));
  key.SetInteger(N("Volume"), 3);
  // The match ignores case, and the new spelling is taken over together with the number: one
  // entry, VOLUME=5, is left.
  key.SetInteger(N("VOLUME"), 5);
  EXPECT_EQ(ValueNames(key), std::vector<std::string>{"VOLUME"});
  EXPECT_EQ(key.GetInteger(N("volume"), 0), 5);
}

TEST(RegistryKey, TypedGettersNeverConvert) {
  CRegistryKey key(nullptr, N("k"));
  key.SetString(N("s"), N("12"));
  key.SetBoolean(N("b"), 1);
  // The text "12" looks like a number, yet the caller's default comes back: a value of another
  // type is treated like a missing one.
  EXPECT_EQ(key.GetInteger(N("s"), -1), -1);
  EXPECT_EQ(key.GetString(N("b"), N("none")), N("none"));
  EXPECT_EQ(key.GetDouble(N("s"), 0.5), 0.5);
  EXPECT_EQ(key.GetBoolean(N("s"), 9), 9);
  // Starts at 99 so that the 0 expected below must have been written by GetBinary.
  unsigned long size = 99;
  EXPECT_EQ(key.GetBinary(N("s"), size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(key.GetValueType(N("missing")), 0u);
  EXPECT_EQ(key.GetValueType(N("S")), CRegistryValue::kTypeString);
}

TEST(RegistryKey, ByIndexFollowsCaseSensitiveCharacterOrder) {
  CRegistryKey key(nullptr, N("k"));
  for (const char* name : {"beta", "Gamma", "Alpha"}) key.SetBoolean(N(name), 0);
  // Upper-case letters have the lower codes (G is 0x47, b is 0x62), so beta comes last although it
  // was set first and would be second if case were ignored.
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Alpha", "Gamma", "beta"}));
  EXPECT_EQ(key.GetValueNameByIndex(3), N(""));
  EXPECT_EQ(key.GetValueTypeByIndex(3), 0u);
  // Any address other than null will do, as it is never followed: it shows that a failed FindValue
  // sets the pointer to null and does not just leave it alone.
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
  // Changed after the call: held[0] stays 1 only if SetBinary took a copy.
  bytes[0] = 9;
  unsigned long size = 0;
  const auto* held = static_cast<const unsigned char*>(key.GetBinaryByIndex(0, size));
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(held[0], 1);
  // Size 0 replaces the three bytes by an empty binary value; it does not delete the entry.
  key.SetBinary(N("Id"), 0, bytes);
  EXPECT_EQ(key.GetValueType(N("Id")), CRegistryValue::kTypeBinary);
  key.GetBinary(N("id"), size);
  EXPECT_EQ(size, 0u);
}

// ASCII letters and É in lower case, for the model of the tests.
std::string Lower(std::string text) {
  // In the C locale, in which a program starts, tolower changes A to Z only and leaves the bytes
  // of UTF-8 sequences alone. The parameter is unsigned because tolower is undefined for negative
  // values other than EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  // É is C3 89 and é is C3 A9, so the second byte alone decides the case. Once it is changed, the
  // search from the same place no longer matches there and moves on.
  for (size_t at = text.find("\xC3\x89"); at != std::string::npos; at = text.find("\xC3\x89", at)) text[at + 1] = '\xA9';
  return text;
}

// Values set and deleted in a random order under names that differ only in
// case, checked after every change against a plain model: lookups by name
// and by position stay right as the key's indexes change.
TEST(RegistryKey, LookupsByNameAndPositionStayRightThroughChanges) {
  // Ignoring case these are five names, so the key never holds more than five values, but ab, aB,
  // Ab and AB each sort to a different position.
  const std::vector<std::string> names = {"a", "A", "ab", "aB", "Ab", "AB", "b", "B", "ba", "\xC3\xA9t\xC3\xA9",
                                          "\xC3\x89T\xC3\x89"};
  std::vector<std::pair<std::string, long>> model;  // in byte order, which is character order here
  CRegistryKey key(nullptr, N("k"));
  // The fixed seed gives the same sequence in every run, so the step number in a failure message
  // is enough to reproduce it.
  std::mt19937 random(91);
  for (int step = 0; step < 400; ++step) {
    const std::string& name = names[random() % names.size()];
    const auto sameName = [&](const auto& entry) { return Lower(entry.first) == Lower(name); };
    // Deleting and setting both begin by dropping the entry whose name matches without case. For a
    // set this matters because the new spelling may belong elsewhere: when AB replaces aB, it
    // moves in front of Ab.
    model.erase(std::remove_if(model.begin(), model.end(), sameName), model.end());
    const CString text(name.c_str(), -1, kCFStringEncodingUTF8);
    if (random() % 3 == 0) {
      key.DeleteValue(text);
    } else {
      key.SetInteger(text, step);
      // Pairs compare by name first, and the erase above left no equal name, so the number never
      // decides the position.
      model.emplace(std::upper_bound(model.begin(), model.end(), std::make_pair(name, long{step})), name, step);
    }
    ASSERT_EQ(key.GetValueCount(), model.size()) << step;
    for (size_t i = 0; i < model.size(); ++i) {
      EXPECT_EQ(key.GetValueNameByIndex(i), CString(model[i].first.c_str(), -1, kCFStringEncodingUTF8)) << step;
      CRegistryValue* value = nullptr;
      ASSERT_TRUE(key.FindValue(static_cast<unsigned long>(i), &value));
      EXPECT_EQ(value->GetInteger(), model[i].second) << step;
    }
    // Every spelling is looked up, not only the one stored, to check the search by name apart from
    // the positions. Steps start at 0, so -1 can only mean a missing value.
    for (const std::string& wanted : names) {
      const auto found = std::find_if(model.begin(), model.end(), [&](const auto& entry) { return Lower(entry.first) == Lower(wanted); });
      EXPECT_EQ(key.GetInteger(CString(wanted.c_str(), -1, kCFStringEncodingUTF8), -1),
                found != model.end() ? found->second : -1)
          << step << " " << wanted;
    }
  }
}

// The same for sub-keys, which may differ only in case: a lookup finds the
// first in character order among those that differ only in case.
TEST(RegistryKey, SubKeyLookupsStayRightThroughChanges) {
  const std::vector<std::string> names = {"Software", "SOFTWARE", "software", "Soft", "SOFT", "x"};
  std::vector<std::string> model;  // sorted
  CRegistryKey root(nullptr, N("registry"));
  std::mt19937 random(91);
  for (int step = 0; step < 300; ++step) {
    const std::string& name = names[random() % names.size()];
    if (random() % 3 == 0) {
      root.DeleteSubKey(N(name.c_str()));
      // The model is sorted, so its first match without case is the key that DeleteSubKey must
      // remove, even when the exact spelling exists too: with SOFTWARE and software held, deleting
      // software removes SOFTWARE.
      const auto first = std::find_if(model.begin(), model.end(), [&](const std::string& held) { return Lower(held) == Lower(name); });
      if (first != model.end()) model.erase(first);
    } else {
      root.CreateSubKey(N(name.c_str()));
      // Only the exact spelling counts as existing here; another spelling adds a key, where a
      // value would have been replaced.
      if (std::find(model.begin(), model.end(), name) == model.end()) model.insert(std::upper_bound(model.begin(), model.end(), name), name);
    }
    ASSERT_EQ(SubKeyNames(root), model) << step;
    for (const std::string& wanted : names) {
      const auto first = std::find_if(model.begin(), model.end(), [&](const std::string& held) { return Lower(held) == Lower(wanted); });
      const CRegistryKey* found = root.GetSubKey(N(wanted.c_str()));
      EXPECT_EQ(found != nullptr ? std::string(found->GetName().GetUTF8()) : std::string("-"),
                first != model.end() ? *first : std::string("-"))
          << step << " " << wanted;
    }
  }
}

// A chain of keys as deep as a key may lie, holding a value at its end.
CRegistryKey* DeepestChain(CRegistryKey& root, unsigned long* depth) {
  CRegistryKey* key = &root;
  *depth = 0;
  // Bounded, so that a tree without a limit does not grow for ever.
  for (CRegistryKey* next = key->CreateSubKey(N("k")); next != nullptr && *depth < 1000; next = key->CreateSubKey(N("k"))) {
    // Moves on only after a successful creation, so when the loop ends key is the deepest one made
    // and depth counts the levels below the root.
    key = next;
    ++*depth;
  }
  return key;
}

TEST(RegistryKey, KeysDeeperThanATreeMayHoldAreRefused) {
  CRegistryKey root(nullptr, N("registry"));
  unsigned long depth = 0;
  CRegistryKey* deepest = DeepestChain(root, &depth);
  EXPECT_EQ(depth, CRegistryKey::kMostDepth);
  EXPECT_EQ(deepest->CreateSubKey(N("k")), nullptr);
  EXPECT_EQ(deepest->GetSubKeyCount(), 0u);
  deepest->SetInteger(N("v"), 1);  // values may still go there

  // A copy that would reach too deep is refused and changes nothing; one
  // that fits is made.
  CRegistryKey source(nullptr, N("Two"));
  source.CreateSubKey(N("Levels"))->SetInteger(N("x"), 2);
  // The parent lies one level above the limit and has room for a single level below it: Two fits
  // there, but Levels inside Two does not.
  CRegistryKey* parent = deepest->GetParent();
  parent->CreateSubKey(N("Two"))->SetInteger(N("kept"), 1);
  EXPECT_EQ(parent->InsertSubKey(&source), nullptr);
  // The refusal must come before the existing Two is removed, or the value kept would be lost.
  EXPECT_EQ(parent->GetSubKey(N("Two"))->GetInteger(N("kept"), 0), 1);
  // One level higher the same source fits exactly, with Levels on the last level allowed.
  EXPECT_EQ(parent->GetParent()->InsertSubKey(&source)->GetSubKey(N("Levels"))->GetInteger(N("x"), 0), 2);
  CRegistryKey merged(nullptr, N("merged"));
  merged.CreateSubKey(N("Two"))->CreateSubKey(N("Levels"))->SetInteger(N("x"), 2);
  merged.SetBoolean(N("flag"), 1);
  // A merge is not refused as a whole: flag arrives, while Levels, which would lie one level too
  // deep, is left out.
  parent->CopyFromKey(&merged, false);
  EXPECT_EQ(parent->GetBoolean(N("flag"), 0), 1);
  EXPECT_FALSE(parent->GetSubKey(N("Two"))->HasSubKey(N("Levels")));
}

TEST(RegistryKey, SubKeysMayDifferOnlyInCaseAndLookupsFindTheFirstInOrder) {
  CRegistryKey root(nullptr, N("registry"));
  CRegistryKey* software = root.CreateSubKey(N("Software"));
  CRegistryKey* upper = root.CreateSubKey(N("SOFTWARE"));
  EXPECT_NE(software, upper);
  EXPECT_EQ(root.GetSubKeyCount(), 2u);
  // SOFTWARE sorts before Software, as O is 0x4F and o is 0x6F, so the key created second is
  // found. The deletion below follows the same rule and leaves Software.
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
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  const char* path;
  const char* found;  // the found key's name, or null
};

class RegistryKeyPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(RegistryKeyPath, FindsTheKeyAtThePath) {
  CRegistryKey root(nullptr, N("registry"));
  CRegistryKey* a = root.CreateSubKey(N("A"));
  a->CreateSubKey(N("B"))->CreateSubKey(N("Direct3D"));
  // The key with the empty name lets a doubled separator succeed below E, since the path splits
  // into E, an empty name and F. Below A there is no such key, and the doubled separator fails.
  root.CreateSubKey(N("E"))->CreateSubKey(N(""))->CreateSubKey(N("F"));
  // The path starts with a sub-key of root, not with root's own name. A leading separator
  // therefore asks for a sub-key with an empty name, while a trailing one adds no level.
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
  // This name and video below differ from the defaults only in case. The merge must match them:
  // VOLUME keeps its 7 and its spelling, and video receives Depth without a second key Video
  // appearing.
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
  // The name is replaced together with the number, VOLUME=7 giving way to Volume=3.
  EXPECT_EQ(ValueNames(user), (std::vector<std::string>{"Name", "Volume"}));
  EXPECT_EQ(user.GetInteger(N("volume"), 0), 3);
}

TEST(RegistryKey, InsertReplacesTheKeyOfThatNameWithAnIndependentCopy) {
  CRegistryKey source(nullptr, N("Video"));
  FillDefaults(source);
  CRegistryKey target(nullptr, N("target"));
  target.CreateSubKey(N("VIDEO"))->SetBoolean(N("Old"), 1);
  // Unlike CreateSubKey, which would put Video beside VIDEO, an insert matches without case and
  // replaces. Nothing is merged, so Old disappears with the former key.
  CRegistryKey* copy = target.InsertSubKey(&source);
  EXPECT_EQ(SubKeyNames(target), std::vector<std::string>{"Video"});
  EXPECT_EQ(copy->GetParent(), &target);
  EXPECT_FALSE(copy->HasValue(N("Old")));
  // Changed one level down and at the top of the copy: a shared sub-key or value would show up in
  // the source.
  copy->GetSubKey(N("Video"))->SetInteger(N("Depth"), 16);
  copy->SetInteger(N("Volume"), 1);
  EXPECT_EQ(source.GetSubKey(N("Video"))->GetInteger(N("Depth"), 0), 32);
  EXPECT_EQ(source.GetInteger(N("Volume"), 0), 3);
}

TEST(RegistryKey, InsertingAKeysOwnSubKeyReplacesItWithACopy) {
  CRegistryKey root(nullptr, N("registry"));
  CRegistryKey* video = root.CreateSubKey(N("Video"));
  FillDefaults(*video);
  // The source is the very key being replaced, so it must be copied completely before it is
  // removed. From here on only the returned pointer is used.
  CRegistryKey* copy = root.InsertSubKey(video);
  EXPECT_EQ(root.GetSubKeyCount(), 1u);
  EXPECT_EQ(copy->GetInteger(N("Volume"), 0), 3);
  EXPECT_EQ(copy->GetSubKey(N("video"))->GetInteger(N("Depth"), 0), 32);
}

TEST(RegistryKey, DeletingAKeyFreesItsWholeSubTree) {
  CRegistryKey root(nullptr, N("registry"));
  CRegistryKey* key = root.CreateSubKey(N("A"));
  for (const char* name : {"B", "C", "D"}) {
    // Each key becomes the parent of the next, which nests D in C in B in A, with payloads that
    // own memory on the three lower levels.
    key = key->CreateSubKey(N(name));
    key->SetString(N("s"), N(name));
    key->SetBinary(N("b"), 2, "xy");
  }
  root.DeleteSubKey(N("a"));
  EXPECT_EQ(root.GetSubKeyCount(), 0u);
  // Deleting a key that is already gone, or a value that never existed, does nothing.
  root.DeleteSubKey(N("a"));
  root.DeleteValue(N("missing"));
}

}  // namespace
