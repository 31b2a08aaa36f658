/*
 * Checks how dictionaries find and hold their entries and how numbers convert between types. With
 * the CFType callbacks a dictionary matches keys by content and keeps its own references, while
 * with null callbacks it compares bare pointers. Number reads deliver the nearest value the target
 * type can hold, and the return value tells whether it is exact.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "CFDictionary.h"
#include "CFNumber.h"
#include "CFString.h"

namespace {

TEST(DictionaryTest, StringKeysAreFoundByTheirText) {
  CFStringRef key = CFStringCreateWithCString("Width", kCFStringEncodingASCII);
  std::int32_t width = 1024;
  CFNumberRef value = CFNumberCreate(kCFNumberSInt32Type, &width);
  const void* keys[] = {key};
  const void* values[] = {value};
  CFDictionaryRef dictionary =
      CFDictionaryCreate(keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFRelease(key);  // the dictionary holds its own references
  CFRelease(value);
  ASSERT_EQ(CFDictionaryGetCount(dictionary), 1);
  // Compares pointers: the lookup yields the stored object itself, still alive through the
  // dictionary's reference after the release above.
  EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("Width")), value);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("width")), nullptr);
  std::int32_t read = 0;
  EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dictionary, CFSTR("Width"))),
                               kCFNumberSInt32Type, &read));
  EXPECT_EQ(read, 1024);
  CFRelease(dictionary);
}

TEST(DictionaryTest, SettingAKeyAgainReplacesItsValue) {
  CFMutableDictionaryRef dictionary =
      CFDictionaryCreateMutable(0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(dictionary, CFSTR("IOProviderClass"), kCFBooleanTrue);
  // The same text again must overwrite, so the count stays 1 and the later value wins.
  CFDictionarySetValue(dictionary, CFSTR("IOProviderClass"), kCFBooleanFalse);
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("IOProviderClass")), kCFBooleanFalse);
  EXPECT_EQ(CFDictionaryGetValue(nullptr, CFSTR("IOProviderClass")), nullptr);
  CFRelease(dictionary);
}

TEST(DictionaryTest, WithoutCallBacksKeysArePointers) {
  // Two named arrays have different addresses, whereas two equal string literals could be merged
  // into one and make the second lookup succeed.
  static const char first[] = "a";
  static const char same[] = "a";
  CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(0, nullptr, nullptr);
  CFDictionarySetValue(dictionary, first, same);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, first), same);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, same), nullptr);
  CFRelease(dictionary);
}

// One double, the int32 it must read as, and whether the read must report an unchanged value.
struct NumberCase {
  const char* name;
  double made;
  std::int32_t asInt32;
  bool exact;
};
// GoogleTest finds this by its name and prints the case's name in failures, not its raw bytes.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class NumberReadAsInt32 : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberReadAsInt32, TruncatesAndSaysWhetherTheValueChanged) {
  const NumberCase& c = GetParam();
  CFNumberRef number = CFNumberCreate(kCFNumberDoubleType, &c.made);
  // No case expects -7, so a read that left the output untouched would fail, even for NaN, which
  // must give 0.
  std::int32_t read = -7;
  EXPECT_EQ(CFNumberGetValue(number, kCFNumberSInt32Type, &read), c.exact);
  EXPECT_EQ(read, c.asInt32);
  EXPECT_TRUE(CFNumberIsFloatType(number));
  CFRelease(number);
}

// Fractions are cut toward zero, so 59.94 gives 59 and -2.5 gives -2, not -3. 1e12 lies above
// 2147483647 and is held at that maximum.
INSTANTIATE_TEST_SUITE_P(Cases, NumberReadAsInt32,
                         ::testing::Values(NumberCase{"Whole", 75.0, 75, true}, NumberCase{"Fraction", 59.94, 59, false},
                                           NumberCase{"Negative", -2.5, -2, false},
                                           NumberCase{"TooLarge", 1e12, std::numeric_limits<std::int32_t>::max(), false},
                                           NumberCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NumberTest, IntegersReadAsOtherTypes) {
  std::int64_t big = 5'000'000'000;
  CFNumberRef number = CFNumberCreate(kCFNumberSInt64Type, &big);
  std::int32_t small = 0;
  // 5000000000 exceeds the int32 maximum, so the read is clamped and returns false; a double holds
  // it exactly, so the later read returns true.
  EXPECT_FALSE(CFNumberGetValue(number, kCFNumberSInt32Type, &small));
  EXPECT_EQ(small, std::numeric_limits<std::int32_t>::max());
  double real = 0;
  EXPECT_TRUE(CFNumberGetValue(number, kCFNumberDoubleType, &real));
  EXPECT_EQ(real, 5e9);
  // An unknown type code is refused both for reading and for creating.
  EXPECT_FALSE(CFNumberGetValue(number, 99, &real));
  EXPECT_EQ(CFNumberCreate(99, &big), nullptr);
  CFRelease(number);
}

TEST(BooleanTest, TheTwoConstantsHaveTheirValues) {
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
}

}  // namespace
