// The registry reader's XML tree view: selecting children, walking the
// tree, element text and decoding references.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CCFXMLTree.h"
#include "string_test_support.h"

using stringtest::S;

namespace {

// Returns a value, so it can only use EXPECT: a fatal ASSERT needs a void function. A text that
// fails to parse is therefore reported here, and the caller goes on with whatever the tree holds.
CCFXMLTree Parsed(const std::string& text) {
  CCFXMLTree tree;
  EXPECT_EQ(tree.ParseTree(reinterpret_cast<const unsigned char*>(text.data()), text.size()), noErr);
  return tree;
}

// The attribute n tells apart elements whose names differ only in case. The first two keys also
// differ in the case of the name value, and the third mixes text, a comment, a reference, CDATA
// and a child element for the text test.
const char* const kDocument =
    "<registry><key name=\"Software\" n=\"1\"/><KEY name=\"software\" n=\"2\"/>"
    "<key name=\"a&amp;b\" n=\"3\">x<!--c-->y&lt;<![CDATA[z]]>&#65;<value/></key></registry>";

struct SelectorCase {
  const char* name;
  const char* selector;
  const char* found;  // attribute n of the element found, or null
};

class XMLTreeSelector : public ::testing::TestWithParam<SelectorCase> {};

// Selection starts at the registry element, so a selector sees that element's direct children. The
// attribute n then proves which of several possible matches came back.
TEST_P(XMLTreeSelector, SelectsTheFirstMatchingChild) {
  const CCFXMLTree registry = Parsed(kDocument).GetChildElement(CString("registry"));
  ASSERT_TRUE(registry.IsValid());
  const CCFXMLTree found = registry.GetChildElement(CString(GetParam().selector));
  if (GetParam().found == nullptr) {
    EXPECT_FALSE(found.IsValid());
  } else {
    ASSERT_TRUE(found.IsValid());
    EXPECT_EQ(found.GetElementAttribute(CString("n")), CString(GetParam().found));
  }
}

// Element names match in any case, so "Key" stops at n=1. Attribute values match exactly:
// 'software' passes over "Software" and finds n=2, and 'SOFTWARE' finds nothing. The value is
// compared after decoding, so a&b finds a&amp;b. "value" exists only one level deeper and is not
// found, and a malformed selector gives an invalid tree rather than a looser match.
INSTANTIATE_TEST_SUITE_P(
    Selectors, XMLTreeSelector,
    ::testing::Values(SelectorCase{"NameIgnoresCase", "Key", "1"},
                      SelectorCase{"AttributeTest", "key[@name='software']", "2"},
                      SelectorCase{"AttributeValueIsExact", "key[@name='SOFTWARE']", nullptr},
                      SelectorCase{"AttributeValueDecoded", "key[@name='a&b']", "3"},
                      SelectorCase{"NoSuchElement", "value", nullptr},
                      SelectorCase{"BracketWithoutTest", "key[", nullptr},
                      SelectorCase{"TestWithoutValue", "key[@name=", nullptr},
                      SelectorCase{"NoElementName", "[@name='Software']", nullptr}),
    [](const ::testing::TestParamInfo<SelectorCase>& info) { return info.param.name; });

// The pieces are x, y, the decoded &lt; and the decoded &#65;, which give "xy<A". The comment and
// the CDATA section add nothing, so z is absent.
TEST(XMLTree, EnclosedTextJoinsTheDirectTextChildrenDecoded) {
  const CCFXMLTree key = Parsed(kDocument).GetChildElement(CString("registry")).GetChildElement(CString("key[@name='a&b']"));
  EXPECT_EQ(key.GetElementEnclosedText(), CString("xy<A"));
  EXPECT_EQ(key.GetType(), CCFXMLTree::kNodeElement);
  EXPECT_EQ(key.GetData(), CString("key"));
  // Attribute names keep their case, unlike element names: NAME does not find name, and a missing
  // attribute reads as an empty string.
  EXPECT_EQ(key.GetElementAttribute(CString("NAME")), CString(""));
}

using Visits = std::vector<std::pair<std::string, unsigned long>>;

// The context pointer must be a Visits, since the cast is unchecked. For a text node GetData is
// the text itself, which is how "t" gets into the list.
void Record(CCFXMLTree& node, unsigned long depth, void* context) {
  static_cast<Visits*>(context)->emplace_back(node.GetData().GetUTF8(), depth);
}

// The starting node is not visited and its children have depth 1. A recursive walk reports a node
// before its own children, so b and t come between a and c.
TEST(XMLTree, ProcessTreeVisitsChildrenInOrderAndDescendsWhenRecursive) {
  CCFXMLTree document = Parsed("<r><a><b>t</b></a><c/></r>");
  CCFXMLTree root = document.GetChildElement(CString("r"));
  Visits flat;
  root.ProcessTree(&Record, false, &flat);
  EXPECT_EQ(flat, (Visits{{"a", 1}, {"c", 1}}));
  Visits deep;
  root.ProcessTree(&Record, true, &deep);
  EXPECT_EQ(deep, (Visits{{"a", 1}, {"b", 2}, {"t", 3}, {"c", 1}}));
  Visits none;
  CCFXMLTree().ProcessTree(&Record, true, &none);
  EXPECT_TRUE(none.empty());
}

// "<r>" is never closed, so the second parse fails and the tree from the first one stays.
// Assigning an empty tree to one variable then leaves the copy's tree alive.
TEST(XMLTree, AFailedParseKeepsTheTreeAndCopiesShareIt) {
  CCFXMLTree tree = Parsed("<r/>");
  const std::string broken = "<r>";
  EXPECT_EQ(tree.ParseTree(reinterpret_cast<const unsigned char*>(broken.data()), broken.size()), paramErr);
  CCFXMLTree copy;
  copy = tree;
  tree = CCFXMLTree();
  EXPECT_FALSE(tree.IsValid());
  EXPECT_EQ(tree.GetType(), 0);
  EXPECT_TRUE(copy.GetChildElement(CString("r")).IsValid());
}

// Texts are UTF-16 units, so a case can spell out a surrogate pair.
struct DecodeCase {
  const char* name;
  std::u16string text;
  std::u16string decoded;
};

class XMLTreeDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(XMLTreeDecoding, DecodesEachReferenceOnce) {
  EXPECT_EQ(stringtest::Units(CCFXMLTree::DecodeReferences(S(GetParam().text))), GetParam().decoded);
}

// Decoding is a single pass: &amp;lt; becomes &lt; and stops there. Only a lower-case x starts a
// hexadecimal reference. For 1F600, taking off 10000 leaves F600, whose upper ten bits 3D give
// D83D and lower ten bits 200 give DE00. Zero, a lone surrogate, values above 10FFFF, numbers too
// long for 32 bits and unfinished references stay as they were written.
INSTANTIATE_TEST_SUITE_P(
    References, XMLTreeDecoding,
    ::testing::Values(DecodeCase{"Named", u"&amp;&lt;&gt;&apos;&quot;", u"&<>'\""},
                      DecodeCase{"DecodedAmpersandStartsNothing", u"&amp;lt;", u"&lt;"},
                      DecodeCase{"Decimal", u"&#60;&#13;", u"<\r"}, DecodeCase{"Hex", u"&#x3c;&#X3C;", u"<&#X3C;"},
                      DecodeCase{"BeyondTheBasicPlane", u"&#x1F600;", u"\xD83D\xDE00"},
                      DecodeCase{"NotCharacters", u"&#0;&#xD800;&#x110000;&#99999999999;", u"&#0;&#xD800;&#x110000;&#99999999999;"},
                      DecodeCase{"Unfinished", u"&#65 &#; &#x; &bogus; & &amp", u"&#65 &#; &#x; &bogus; & &amp"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

}  // namespace
