// CoreFoundation XML nodes: one node of a parsed XML document, its kind,
// its string and, for an element, its attributes.
#pragma once

#include "CFBase.h"
#include "CFDictionary.h"
#include "CFString.h"

using CFXMLNodeRef = const struct CFXMLNode*;

// The kinds of node the parser makes.
enum CFXMLNodeTypeCode : CFIndex {
  kCFXMLNodeTypeDocument = 1,
  kCFXMLNodeTypeElement = 2,
  kCFXMLNodeTypeProcessingInstruction = 4,
  kCFXMLNodeTypeComment = 5,
  kCFXMLNodeTypeText = 6,
  kCFXMLNodeTypeCDATASection = 7,
};

// The only layout of nodes this platform makes.
inline constexpr CFIndex kCFXMLNodeCurrentVersion = 1;

// What an element node carries besides its name.
struct CFXMLElementInfo {
  // The attributes by name, their values as the document writes them: entity
  // and character references are left in the text. Null when the element
  // has none.
  CFDictionaryRef attributes;
  // The element was written as an empty-element tag ("<a/>").
  Boolean isEmpty;
};

// The node's kind; 0 for null.
CFXMLNodeTypeCode CFXMLNodeGetTypeCode(CFXMLNodeRef node);
// Owned by the node; null for null and for the document node:
//   element: its name
//   text, CDATA section, comment: the text as the document writes it (for
//     text, entity and character references are left in it)
//   processing instruction: its target
CFStringRef CFXMLNodeGetString(CFXMLNodeRef node);
// For an element, its CFXMLElementInfo (owned by the node); null for other
// nodes.
const void* CFXMLNodeGetInfoPtr(CFXMLNodeRef node);
