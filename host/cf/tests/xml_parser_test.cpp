// The XML parser: the tree of nodes it builds, what it leaves as written,
// and the documents it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFXMLParser.h"

namespace {

// Converts in two passes, first with no buffer to learn the byte count, then into a string of that
// size. A null string becomes "(null)", which keeps a missing attribute apart from an empty one.
std::string Utf8Of(CFStringRef string) {
  if (string == nullptr) return "(null)";
  CFIndex used = 0;
  const CFIndex length = CFStringGetLength(string);
  CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0, &used);
  std::string bytes(static_cast<size_t>(used), '\0');
  CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                   reinterpret_cast<UInt8*>(bytes.data()), used, &used);
  return bytes;
}

// Owns one parsed tree.
class ParsedTree {
 public:
  explicit ParsedTree(const std::string& text, CFOptionFlags options = kCFXMLParserSkipWhitespace,
                      CFIndex version = kCFXMLNodeCurrentVersion) {
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                  static_cast<CFIndex>(text.size()));
    // The tree holds copies of all names and text, so the data can be released at once. The result
    // is null for a refused document.
    tree_ = CFXMLTreeCreateFromData(kCFAllocatorDefault, data, nullptr, options, version);
    CFRelease(data);
  }
  ~ParsedTree() { CFRelease(tree_); }
  // A copy would release the same tree a second time.
  ParsedTree(const ParsedTree&) = delete;
  ParsedTree& operator=(const ParsedTree&) = delete;

  // Borrowed: valid while this object lives. A temporary ParsedTree lasts to the end of the full
  // expression, which is long enough for Outline(ParsedTree(text).get()).
  CFXMLTreeRef get() const { return tree_; }

 private:
  CFXMLTreeRef tree_ = nullptr;
};

// Follows child indexes down from the root: {2, 0} is the first child of the root's third child,
// and an empty path is the root itself. An index out of range ends in a null node.
CFXMLNodeRef NodeAt(CFXMLTreeRef tree, std::vector<CFIndex> path) {
  for (CFIndex index : path) tree = CFTreeGetChildAtIndex(tree, index);
  return CFXMLTreeGetNode(tree);
}

std::string Attribute(CFXMLNodeRef element, const char* name) {
  const auto* info = static_cast<const CFXMLElementInfo*>(CFXMLNodeGetInfoPtr(element));
  // Only elements have info, so this answer shows that the path led to another kind of node.
  if (info == nullptr) return "(no info)";
  return Utf8Of(static_cast<CFStringRef>(CFDictionaryGetValue(info->attributes, CFSTR(name))));
}

// Each node as "kind:string", children in brackets.
std::string Outline(CFXMLTreeRef tree) {
  CFXMLNodeRef node = CFXMLTreeGetNode(tree);
  std::string text = std::to_string(CFXMLNodeGetTypeCode(node));
  // The document node has no string, so it shows as a bare "1" with no colon.
  if (CFXMLNodeGetString(node) != nullptr) text += ":" + Utf8Of(CFXMLNodeGetString(node));
  if (CFTreeGetChildCount(tree) == 0) return text;
  text += "[";
  // Recurses in child order with a space between siblings, so an element r holding k and e reads
  // "2:r[2:k 2:e]".
  for (CFIndex i = 0; i < CFTreeGetChildCount(tree); ++i) text += (i > 0 ? " " : "") + Outline(CFTreeGetChildAtIndex(tree, i));
  return text + "]";
}

TEST(XMLParser, BuildsDocumentNodeWithChildrenInDocumentOrder) {
  ParsedTree tree(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r>\n<!--c-->\n<?style x?>\n"
      "<r a=\"1\">\n  <k>t<![CDATA[<d>]]></k>\n  <e/>\n</r>\n");
  ASSERT_NE(tree.get(), nullptr);
  // The declaration and the document type make no nodes, so the comment is child 0, the processing
  // instruction child 1 and r child 2. The instruction keeps just its target, and the CDATA
  // section stays apart from the text before it.
  EXPECT_EQ(Outline(tree.get()), "1[5:c 4:style 2:r[2:k[6:t 7:<d>] 2:e]]");
  EXPECT_EQ(Attribute(NodeAt(tree.get(), {2}), "a"), "1");
  // This path leads to the text "t", which has no element info.
  EXPECT_EQ(CFXMLNodeGetInfoPtr(NodeAt(tree.get(), {2, 0, 0})), nullptr);
  const auto* empty = static_cast<const CFXMLElementInfo*>(CFXMLNodeGetInfoPtr(NodeAt(tree.get(), {2, 1})));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isEmpty);
  // An element without attributes has a null dictionary, not an empty one.
  EXPECT_EQ(empty->attributes, nullptr);
}

TEST(XMLParser, KeepsWhitespaceTextUnlessAskedToSkipIt) {
  const std::string text = "<r> <k> x </k>\n</r>";
  // Skipping drops text made up of whitespace alone; " x " keeps its spaces because it holds
  // another character.
  EXPECT_EQ(Outline(ParsedTree(text).get()), "1[2:r[2:k[6: x ]]]");
  EXPECT_EQ(Outline(ParsedTree(text, kCFXMLParserNoOptions).get()), "1[2:r[6:  2:k[6: x ] 6:\n]]");
}

TEST(XMLParser, LeavesReferencesAsWrittenAndNormalisesLineEnds) {
  ParsedTree tree("<r n=\"a&amp;lt;b&#10;\tc\r\nd\">x&lt;y&#13;\r\nz\rw</r>");
  ASSERT_NE(tree.get(), nullptr);
  // In an attribute a tab becomes a space and a CR LF pair a single one, while the written
  // reference &#10; is left as it is.
  EXPECT_EQ(Attribute(NodeAt(tree.get(), {0}), "n"), "a&amp;lt;b&#10; c d");
  // In text, CR LF and a lone CR each become one LF; &#13; is not expanded.
  EXPECT_EQ(Utf8Of(CFXMLNodeGetString(NodeAt(tree.get(), {0, 0}))), "x&lt;y&#13;\nz\nw");
}

TEST(XMLParser, AttributeLookupIsExactAndKeepsTheFirstOfRepeats) {
  ParsedTree tree("<r Name=\"upper\" name=\"lower\" name=\"again\"/>");
  ASSERT_NE(tree.get(), nullptr);
  CFXMLNodeRef element = NodeAt(tree.get(), {0});
  EXPECT_EQ(Attribute(element, "name"), "lower");
  EXPECT_EQ(Attribute(element, "Name"), "upper");
  EXPECT_EQ(Attribute(element, "NAME"), "(null)");
}

TEST(XMLParser, AcceptsAByteOrderMark) {
  // The three bytes of the mark are passed over and leave no text node.
  EXPECT_EQ(Outline(ParsedTree("\xEF\xBB\xBF<r/>").get()), "1[2:r]");
}

struct RefusedCase {
  // Becomes part of the generated test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  std::string text;
};

class XMLParserRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(XMLParserRefuses, GivesNoTree) { EXPECT_EQ(ParsedTree(GetParam().text).get(), nullptr); }

// The last two are well-formed markup and fail later, when strings are converted: 0xC3 needs a
// continuation byte, which 0x28 is not, and 0xFF cannot occur in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Documents, XMLParserRefuses,
    ::testing::Values(RefusedCase{"Empty", ""}, RefusedCase{"OnlyADeclaration", "<?xml version=\"1.0\"?>"},
                      RefusedCase{"UnclosedElement", "<r><k></r>"}, RefusedCase{"BrokenTag", "<r <k/></r>"},
                      RefusedCase{"UnquotedAttribute", "<r a=1/>"},
                      RefusedCase{"TextNotUtf8", "<r>\xC3\x28</r>"},
                      RefusedCase{"AttributeNotUtf8", "<r a=\"\xFF\"/>"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// Gives depth elements one inside the other: 2 makes "<a><a></a></a>".
std::string Nested(size_t depth) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "<a>";
  for (size_t i = 0; i < depth; ++i) text += "</a>";
  return text;
}

TEST(XMLParser, AllowsElementsNestedToTheLimitAndRefusesDeeper) {
  // The outermost element has depth 0, so the innermost here sits at the limit less one and
  // passes; one more reaches the limit and is refused.
  EXPECT_NE(ParsedTree(Nested(kCFXMLParserMostElementDepth)).get(), nullptr);
  EXPECT_EQ(ParsedTree(Nested(kCFXMLParserMostElementDepth + 1)).get(), nullptr);
  // Tree building recurses once a level, so the limit is also what keeps such a document from
  // using up the stack.
  EXPECT_EQ(ParsedTree(Nested(200000)).get(), nullptr);
}

TEST(XMLParser, RefusesOtherNodeVersionsAndNullData) {
  // Any node version but the current one is refused before parsing.
  EXPECT_EQ(ParsedTree("<r/>", kCFXMLParserSkipWhitespace, 2).get(), nullptr);
  EXPECT_EQ(CFXMLTreeCreateFromData(kCFAllocatorDefault, nullptr, nullptr, 0, kCFXMLNodeCurrentVersion), nullptr);
}

TEST(XMLParser, NullQueriesGiveNothing) {
  EXPECT_EQ(CFTreeGetChildCount(nullptr), 0);
  EXPECT_EQ(CFTreeGetChildAtIndex(nullptr, 0), nullptr);
  EXPECT_EQ(CFXMLTreeGetNode(nullptr), nullptr);
  EXPECT_EQ(CFXMLNodeGetTypeCode(nullptr), 0);
  EXPECT_EQ(CFXMLNodeGetString(nullptr), nullptr);
  EXPECT_EQ(CFDictionaryGetCount(nullptr), 0);
  ParsedTree tree("<r/>");
  // r is the document's only child, at index 0, so 1 is just past the end.
  EXPECT_EQ(CFTreeGetChildAtIndex(tree.get(), 1), nullptr);
  EXPECT_EQ(CFTreeGetChildAtIndex(tree.get(), -1), nullptr);
}

}  // namespace
