/*
 * Checks the debug log, the error reports and the reference count of value transforms. Log lines
 * and reports are caught from stderr and compared as text. The log switch and the indent are
 * class-wide, so the log tests share a fixture that resets both, while the other tests need no
 * fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CBDebugObject.h"
#include "CBReport.h"
#include "CBValueTransform.h"
#include "cb_test_support.h"

namespace {

using cbtest::StderrCapture;

// Leaves the class-wide log state as it found it.
class CBDebugLog : public testing::Test {
 protected:
  void TearDown() override {
    // The loop below stops at zero, since lowering the indent once more would itself be reported.
    CBDebugObject::SetLogging(false);
    while (CBDebugObject::GetIndent() > 0) CBDebugObject::RemoveIndent();
  }
};

struct IndentCase {
  const char* name;
  int indent;
  const char* expected;
};

class CBDebugLogIndent : public CBDebugLog, public testing::WithParamInterface<IndentCase> {};

// The first level adds nothing, so levels 0 and 1 print alike. From there on, level n puts 4 * (n
// - 1) spaces after the usual "CB: ", for example eight at level 3.
TEST_P(CBDebugLogIndent, WritesFourSpacesPerLevelAboveOne) {
  const IndentCase& c = GetParam();
  CBDebugObject::SetLogging(true);
  for (int level = 0; level < c.indent; ++level) CBDebugObject::AddIndent();
  StderrCapture errors;
  CBDebugObject::LogString("%s %d", "text", 5);
  EXPECT_EQ(errors.Lines(), std::vector<std::string>{c.expected});
}

INSTANTIATE_TEST_SUITE_P(Cases, CBDebugLogIndent,
                         testing::Values(IndentCase{"Level0", 0, "CB: text 5"},
                                         IndentCase{"Level1", 1, "CB: text 5"},
                                         IndentCase{"Level2", 2, "CB:     text 5"},
                                         IndentCase{"Level3", 3, "CB:         text 5"}),
                         [](const testing::TestParamInfo<IndentCase>& info) { return info.param.name; });

TEST_F(CBDebugLog, IsSilentWhenOff) {
  EXPECT_FALSE(CBDebugObject::IsLogging());
  StderrCapture errors;
  CBDebugObject::LogString("nothing");
  EXPECT_TRUE(errors.Lines().empty());
}

TEST_F(CBDebugLog, LoweringTheIndentAtZeroIsReportedAndStaysAtZero) {
  CBDebugObject::SetLogging(true);
  StderrCapture errors;
  CBDebugObject::RemoveIndent();
  // The count is unsigned, so lowering it past zero would wrap to a huge indent.
  EXPECT_EQ(CBDebugObject::GetIndent(), 0U);
  CBDebugObject::LogString("after");
  // Reports() marks a line that does not have the form of a report, which is how the ordinary log
  // line shows up here.
  EXPECT_EQ(errors.Reports(), (std::vector<std::string>{"mIndent >= 1", "not a report: CB: after"}));
}

TEST(CBDebugObject, DescribesItselfByAddress) {
  const CBDebugObject object;
  char expected[32];
  std::snprintf(expected, sizeof expected, "0x%.8lX",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&object)));
  EXPECT_STREQ(object.GetDebugInfo().GetUTF8(), expected);
}

TEST(CBReport, NamesTheSourceFileAndLine) {
  StderrCapture errors;
  EXPECT_TRUE(CBRequire(true, "holds"));
  // Has to stay directly above the failing call, as the expected line numbers are counted from
  // here.
  const int line = __LINE__ + 1;
  EXPECT_FALSE(CBRequire(false, "theKeyPath.IsNotEmpty()"));
  CBReportError(-50);
  // Zero is no error and prints nothing, but it still takes up a source line. That is why the
  // reports expected below are at line, line + 1 and line + 3.
  CBReportIfError(0);
  CBReportUnknownType(13);
  const std::string prefix = std::string(__FILE__) + ", line ";
  const std::vector<std::string> lines = errors.Lines();
  // Stops the test on a wrong count, so the indexing below stays in range.
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[0], prefix + std::to_string(line) + ": theKeyPath.IsNotEmpty()");
  EXPECT_EQ(lines[1], prefix + std::to_string(line + 1) + ": Error -50");
  EXPECT_EQ(lines[2], prefix + std::to_string(line + 3) + ": Unknown type: 13");
}

class CountedTransform : public CBValueTransform {
 public:
  explicit CountedTransform(bool& destroyed) : mDestroyed(destroyed) {}
  CBValue TransformValue(const CBValue& value) const override { return value; }

 private:
  // Private, so code outside the class cannot delete a transform directly and has to go through
  // Release.
  ~CountedTransform() override { mDestroyed = true; }
  bool& mDestroyed;
};

TEST(CBValueTransform, DeletesItselfAtTheLastRelease) {
  bool destroyed = false;
  auto* transform = new CountedTransform(destroyed);
  // The creator starts with one reference. Retain makes it two, the first Release brings it back
  // to one, and the second deletes the object, so the pointer is dead from then on.
  EXPECT_EQ(transform->GetRefCount(), 1U);
  transform->Retain();
  transform->Release();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(transform->GetRefCount(), 1U);
  transform->Release();
  EXPECT_TRUE(destroyed);
}

}  // namespace
