// What lies behind the refs of the XML parser: its nodes, the trees that
// carry them, and the attribute dictionaries of elements.
#pragma once

#include <utility>
#include <vector>

#include "CFDictionary.h"
#include "CFTree.h"
#include "CFXMLNode.h"
#include "cf_object.h"
#include "cf_string.h"

struct CFDictionary final : cfhost::Object {
  std::vector<std::pair<cfhost::Ref<CFString>, cfhost::Ref<CFString>>> entries;
};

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
