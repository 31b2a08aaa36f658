// What lies behind the refs of the XML parser: its nodes, the trees that
// carry them, and the attribute dictionaries of elements.
#pragma once

#include <utility>
#include <vector>

#include "CFTree.h"
#include "CFXMLNode.h"
#include "cf_object.h"
#include "cf_string.h"
#include "dictionary_object.h"

struct CFXMLNode final : cfhost::Object {
  CFXMLNodeTypeCode type = kCFXMLNodeTypeDocument;
  cfhost::Ref<CFString> string;
  cfhost::Ref<CFDictionary> attributes;
  CFXMLElementInfo elementInfo{};
};

struct CFTree final : cfhost::Object {
  cfhost::Ref<CFXMLNode> node;
  std::vector<cfhost::Ref<CFTree>> children;
};
