/*
 * Parses XML with Core Foundation's tree parser and gives access to single nodes through objects
 * that hold counted references. ParseTree builds a tree and hands it to Hold, which pairs the tree
 * with its node; child lookups and ProcessTree wrap each child the same way. Attribute values and
 * enclosed text pass through DecodeReferences, while GetData returns the node's string undecoded.
 * The walk's callback pointer is shared by all objects, and the state of a walk lives on the stack
 * of the ProcessTree call.
 */
#include "CCFXMLTree.h"

#include <string>
#include <string_view>

#include "CFileUtilities.h"
#include "CSystemUtilities.h"

namespace {

constexpr char16_t kAmpersand = u'&';

// GetLength is taken as a count of 16-bit units, so a character outside the basic plane counts as
// two.
std::u16string UnitsOf(CString const& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.GetWide()), text.GetLength());
}

CString StringOf(std::u16string_view units) {
  return CString(reinterpret_cast<const unsigned short*>(units.data()), static_cast<long>(units.size()));
}

struct NamedEntity {
  std::u16string_view name;
  char16_t character;
};

// The names leave out the ampersand, which the caller has already passed, and include the
// semicolon, so that only a finished reference matches: "&amp" without its semicolon stays as
// text.
constexpr NamedEntity kNamedEntities[] = {
    {u"amp;", u'&'}, {u"lt;", u'<'}, {u"gt;", u'>'}, {u"apos;", u'\''}, {u"quot;", u'"'},
};

bool IsDigitIn(char16_t unit, unsigned base) {
  if (unit >= u'0' && unit <= u'9') return true;
  return base == 16 && ((unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F'));
}

// Valid only for a unit that IsDigitIn accepted. Setting bit 0x20 folds upper case to lower, so
// 'C' (0x43) becomes 'c' and gives 12.
unsigned DigitValue(char16_t unit) {
  if (unit <= u'9') return unit - u'0';
  return (unit | 0x20) - u'a' + 10;
}

// The character of the reference "&#...;" that begins `text` (after the
// ampersand), appended as UTF-16; the units it takes, or 0 when it is none.
size_t AppendCharacterReference(std::u16string_view text, std::u16string& out) {
  if (text.size() < 3 || text[0] != u'#') return 0;
  // Only a lower-case x marks hexadecimal. "#X3C;" is tried as decimal, finds no digit and is
  // refused.
  const bool hex = text[1] == u'x';
  const unsigned base = hex ? 16 : 10;
  size_t i = hex ? 2 : 1;
  const size_t first = i;
  char32_t code = 0;
  for (; i < text.size() && IsDigitIn(text[i], base); ++i) {
    code = code * base + DigitValue(text[i]);
    // Testing after each digit keeps the product within 32 bits however many digits follow: the
    // largest value carried on is 0x10FFFF, and 0x10FFFF * 16 + 15 still fits.
    if (code > 0x10FFFF) return 0;
  }
  if (i == first || i >= text.size() || text[i] != u';') return 0;
  // Zero and the surrogate range are not characters that may be referenced, so such a reference
  // stays in the text as written.
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
  } else {
    // Splits the code into a surrogate pair. For 0x1F600 the remainder is 0xF600; its upper bits
    // 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  }
  // i stands on the semicolon, so "#60;" ends with i at 3 and reports 4 units.
  return i + 1;
}

// Appends the character of the reference that begins `text` (after the
// ampersand); the units it takes, or 0 when it is none.
size_t AppendReference(std::u16string_view text, std::u16string& out) {
  for (const NamedEntity& entity : kNamedEntities) {
    // substr shortens itself at the end of the text, so a name longer than what is left compares
    // unequal instead of reading past the end.
    if (text.substr(0, entity.name.size()) == entity.name) {
      out.push_back(entity.character);
      return entity.name.size();
    }
  }
  return AppendCharacterReference(text, out);
}

CString StringOfNode(CFXMLNodeRef node) {
  CFStringRef string = CFXMLNodeGetString(node);
  return string != nullptr ? CString(string, false) : CString("");
}

}  // namespace

CCFXMLTree::CCFXMLTree() = default;

CCFXMLTree::CCFXMLTree(CFXMLTreeRef tree, bool retain) { Hold(tree, retain); }

CCFXMLTree::CCFXMLTree(CCFXMLTree const& other) { Hold(other.mTree, true); }

CCFXMLTree& CCFXMLTree::operator=(CCFXMLTree const& other) {
  // On self-assignment, Release would clear mTree before Hold could read it.
  if (this != &other) {
    Release();
    Hold(other.mTree, true);
  }
  return *this;
}

CCFXMLTree::~CCFXMLTree() { Release(); }

// With retain false the object takes over the caller's reference, as with a newly created tree.
// The node is only borrowed from the tree, so it is retained in both cases. Whatever was held
// before is overwritten, so an object that already holds a tree has to call Release first.
void CCFXMLTree::Hold(CFXMLTreeRef tree, bool retain) {
  mTree = tree;
  if (retain) CFRetain(mTree);
  mNode = CFXMLTreeGetNode(mTree);
  CFRetain(mNode);
}

void CCFXMLTree::Release() {
  CFRelease(mNode);
  CFRelease(mTree);
  mNode = nullptr;
  mTree = nullptr;
}

OSStatus CCFXMLTree::ParseTree(CFile& file) {
  const CString text = CFileUtilities::ReadText(file, kCFStringEncodingUTF8, kLargestFile);
  return ParseTree(reinterpret_cast<const unsigned char*>(text.GetUTF8()),
                   text.GetSizeForEncoding(kCFStringEncodingUTF8));
}

OSStatus CCFXMLTree::ParseTree(const unsigned char* data, unsigned long length) {
  // CFDataCreate copies the bytes, so the caller's buffer is needed only during this call.
  CFDataRef bytes = CFDataCreate(kCFAllocatorDefault, data, static_cast<CFIndex>(length));
  if (bytes == nullptr) return paramErr;
  CFXMLTreeRef tree = CFXMLTreeCreateFromData(kCFAllocatorDefault, bytes, nullptr, kCFXMLParserSkipWhitespace,
                                              kCFXMLNodeCurrentVersion);
  CFRelease(bytes);
  if (tree == nullptr) return paramErr;
  // The old tree is given up only once the new one exists. The new tree already carries the
  // reference from its creation, hence retain false.
  Release();
  Hold(tree, false);
  return noErr;
}

CFIndex CCFXMLTree::GetType() const { return CFXMLNodeGetTypeCode(mNode); }

CString CCFXMLTree::GetData() const { return StringOfNode(mNode); }

CString CCFXMLTree::GetElementAttribute(CString const& name) const {
  // The layout behind the info pointer depends on the node's type, and this cast fits elements
  // only. Callers check the type first, as GetChildElement does.
  const auto* info = static_cast<const CFXMLElementInfo*>(CFXMLNodeGetInfoPtr(mNode));
  if (info == nullptr || info->attributes == nullptr) return CString("");
  const auto value = static_cast<CFStringRef>(CFDictionaryGetValue(info->attributes, name.GetCFString()));
  return value != nullptr ? DecodeReferences(CString(value, false)) : CString("");
}

CString CCFXMLTree::GetElementEnclosedText() const {
  CString text("");
  for (CFIndex i = 0; i < CFTreeGetChildCount(mTree); ++i) {
    CFXMLNodeRef child = CFXMLTreeGetNode(CFTreeGetChildAtIndex(mTree, i));
    if (CFXMLNodeGetTypeCode(child) == kNodeText) text += StringOfNode(child);
  }
  // Decoding after joining lets a reference that is split between two text nodes still be
  // recognized.
  return DecodeReferences(text);
}

CCFXMLTree CCFXMLTree::GetChildElement(CString const& selector) const {
  CString element = selector;
  CString attribute;
  CString wanted;
  const int bracket = selector.Find(CString("["));
  if (bracket >= 0) {
    const int equals = selector.Find(CString("="), bracket);
    // A missing "=" gives a negative position and fails the first test. The second requires room
    // after the "=" for two quotes and the closing bracket.
    if (equals < bracket + 2 || selector.GetLength() < static_cast<unsigned long>(equals) + 4) return CCFXMLTree();
    element = selector.Left(static_cast<unsigned long>(bracket));
    // The "@", the quotes and the closing bracket are skipped by position. In "key[@name='x']" the
    // bracket is at 3, the "=" at 9 and the length is 14: the attribute is 4 units from 5, "name",
    // and the value is 1 unit from 11, "x".
    attribute = selector.Mid(static_cast<unsigned long>(bracket) + 2, equals - bracket - 2);
    wanted = selector.Mid(static_cast<unsigned long>(equals) + 2, static_cast<long>(selector.GetLength()) - equals - 4);
  }
  for (CFIndex i = 0; i < CFTreeGetChildCount(mTree); ++i) {
    CCFXMLTree child(CFTreeGetChildAtIndex(mTree, i), true);
    if (child.GetType() != kNodeElement || child.GetData().CompareNoCase(element) != 0) continue;
    // A missing attribute reads as empty, so it also equals an empty wanted value.
    if (bracket < 0 || child.GetElementAttribute(attribute) == wanted) return child;
  }
  return CCFXMLTree();
}

void CCFXMLTree::ProcessTree(VisitFunction visit, bool recursive, void* context) {
  if (!IsValid() || visit == nullptr) return;
  // Has to be set before the walk starts, because ProcessNodes passes the same pointer on for the
  // deeper levels.
  if (mProcessNodes == nullptr) {
    mProcessNodes =
        reinterpret_cast<CFTreeApplierFunction>(CSystemUtilities::GetOSCallback(reinterpret_cast<void*>(&ProcessNodes)));
  }
  VisitState state{this, 1, recursive, visit, context};
  CFTreeApplyFunctionToChildren(mTree, mProcessNodes, &state);
}

void CCFXMLTree::ProcessNodes(void const* childTree, void* visitState) {
  auto& state = *static_cast<VisitState*>(visitState);
  // The wrapper lives only for this visit. A visitor that wants to keep the node has to copy it,
  // which retains the tree.
  CCFXMLTree child(static_cast<CFXMLTreeRef>(const_cast<void*>(childTree)), true);
  state.visit(child, state.depth, state.context);
  if (!state.recursive) return;
  // One state serves the whole walk, so the depth is raised for the children and restored
  // afterwards; otherwise the next sibling would be reported a level too deep.
  ++state.depth;
  CFTreeApplyFunctionToChildren(child.mTree, mProcessNodes, visitState);
  --state.depth;
}

CString CCFXMLTree::DecodeReferences(CString const& text) {
  const std::u16string units = UnitsOf(text);
  if (units.find(kAmpersand) == std::u16string::npos) return text;
  std::u16string decoded;
  decoded.reserve(units.size());
  const std::u16string_view view(units);
  for (size_t i = 0; i < view.size(); ++i) {
    // Output is never scanned again. For "&amp;lt;" the first unit yields "&" with 4 units taken,
    // i moves on to the "l" at index 5, and "lt;" is copied plainly, giving "&lt;".
    const size_t taken = view[i] == kAmpersand ? AppendReference(view.substr(i + 1), decoded) : 0;
    if (taken == 0) {
      decoded.push_back(view[i]);
    } else {
      i += taken;
    }
  }
  return StringOf(decoded);
}
