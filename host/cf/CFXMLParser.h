// The CoreFoundation XML parser: a document's bytes to a tree of nodes.
//
// The tree's top node is the document node; its children are the
// document's top-level comments, processing instructions and elements, and
// each element's children are its content, in document order. The XML
// declaration and the document type declaration make no node (entities
// declared there are not expanded). Line ends are normalised to line feeds
// and white space inside attribute values to spaces, as XML prescribes;
// entity and character references are left in text and attribute values,
// for the reader to decode.
#pragma once

#include "CFBase.h"
#include "CFData.h"
#include "CFTree.h"
#include "CFURL.h"
#include "CFXMLNode.h"

// A tree whose every node carries a CFXMLNodeRef.
using CFXMLTreeRef = CFTreeRef;

using CFOptionFlags = unsigned long;
enum : CFOptionFlags {
  kCFXMLParserNoOptions = 0,
  // Text nodes made only of spaces, tabs, carriage returns and line feeds
  // are dropped.
  kCFXMLParserSkipWhitespace = 8,
};

// A document whose elements nest deeper than this is refused.
inline constexpr CFIndex kCFXMLParserMostElementDepth = 256;

// The tree of the document in `xmlData`, UTF-8 text (a leading byte-order
// mark is allowed); the caller releases it. Null when the parser rejects the
// document (broken or unbalanced markup, no element, text that is not
// UTF-8, elements nested too deep), for a node version other than
// kCFXMLNodeCurrentVersion, or when memory runs out. Options other than kCFXMLParserSkipWhitespace
// are ignored; the source URL is not used.
CFXMLTreeRef CFXMLTreeCreateFromData(CFAllocatorRef allocator, CFDataRef xmlData, CFURLRef dataSource,
                                     CFOptionFlags parseOptions, CFIndex versionOfNodes);
// The node of the tree; owned by the tree. Null for null.
CFXMLNodeRef CFXMLTreeGetNode(CFXMLTreeRef tree);
