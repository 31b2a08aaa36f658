// The registry reader's view of one node of a parsed XML document: its kind,
// its string, its attributes, its text and its child elements, over the
// platform's XML tree parser.
//
// A CCFXMLTree holds the platform tree of its node and the node, retained;
// one without a tree is invalid. Copies share the platform objects.
#pragma once

#include "CFXMLParser.h"
#include "CFile.h"
#include "CString.h"

class CCFXMLTree {
 public:
  // Called for each node that ProcessTree visits: the node, its depth below
  // the tree visited (1 for direct children) and the caller's context.
  using VisitFunction = void (*)(CCFXMLTree& node, unsigned long depth, void* context);

  // The node kinds the reader looks at.
  static constexpr CFIndex kNodeElement = kCFXMLNodeTypeElement;
  static constexpr CFIndex kNodeText = kCFXMLNodeTypeText;

  // Invalid.
  CCFXMLTree();
  CCFXMLTree(CCFXMLTree const& other);
  CCFXMLTree& operator=(CCFXMLTree const& other);
  virtual ~CCFXMLTree();

  // The largest file read: the documents read are registry files, whose
  // largest sensible size is far below it.
  static constexpr unsigned long long kLargestFile = 64ULL << 20;

  // Reads the file's data fork as UTF-8 text and parses it; the result of
  // ParseTree(data, length). A file larger than kLargestFile is not read and
  // parses as nothing (-50).
  OSStatus ParseTree(CFile& file);
  // Parses the bytes (whitespace-only text dropped) and holds the document
  // node; 0, or -50 when no tree can be made, keeping what was held.
  OSStatus ParseTree(const unsigned char* data, unsigned long length);

  bool IsValid() const { return mTree != nullptr; }
  // The node's kind (kNodeElement, kNodeText, ...); 0 when invalid.
  CFIndex GetType() const;
  // The node's string: an element's name, a text node's text as written
  // (references not decoded); empty for the document.
  CString GetData() const;
  // The value of the element's attribute of exactly that name, with its
  // entity and character references decoded; empty when there is none.
  CString GetElementAttribute(CString const& name) const;
  // The texts of the node's direct text children joined in order, with
  // their entity and character references decoded.
  CString GetElementEnclosedText() const;
  // The first direct child element that the selector names: an element name
  // (matched ignoring case), optionally followed by an attribute test
  // "[@attribute='value']" (the value matched exactly). Invalid when none
  // does or the selector is malformed.
  CCFXMLTree GetChildElement(CString const& selector) const;
  // Calls visit for each direct child in document order, with depth 1; with
  // recursive, each child's own children are visited right after it
  // (pre-order), at depth 2, and so on. Nothing on an invalid tree.
  void ProcessTree(VisitFunction visit, bool recursive, void* context);

  // Entity references ("&amp;" "&lt;" "&gt;" "&apos;" "&quot;") and
  // character references ("&#60;" "&#x3C;") replaced by their characters,
  // each once: a "&" that results never starts a further reference.
  // Anything else after a "&" is left as it stands.
  static CString DecodeReferences(CString const& text);

 private:
  // The state of one ProcessTree walk.
  struct VisitState {
    CCFXMLTree* tree;
    unsigned long depth;
    bool recursive;
    VisitFunction visit;
    void* context;
  };

  CCFXMLTree(CFXMLTreeRef tree, bool retain);
  // The child iteration's function: visits one child and, when recursive,
  // its children one level deeper.
  static void ProcessNodes(void const* childTree, void* visitState);
  void Hold(CFXMLTreeRef tree, bool retain);
  void Release();

  // ProcessNodes as the platform's child iteration takes it, set on first
  // use.
  static inline CFTreeApplierFunction mProcessNodes = nullptr;

  CFXMLTreeRef mTree = nullptr;
  CFXMLNodeRef mNode = nullptr;
};
