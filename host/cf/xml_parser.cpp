// The XML parser: pugixml reads the document, which is then copied into
// CoreFoundation trees of nodes.
#include <new>
#include <optional>
#include <pugixml.hpp>

#include "CFXMLParser.h"
#include "url_object.h"
#include "xml_tree.h"

namespace {

using cfhost::Ref;

std::optional<Ref<CFString>> StringOf(const char* utf8) {
  CFStringRef string = cfhost::Utf8ToString(utf8);
  if (string == nullptr) return std::nullopt;
  return Ref<CFString>::Adopt(const_cast<CFString*>(string));
}

// Null when a name or value is not UTF-8.
Ref<CFDictionary> AttributesOf(const pugi::xml_node& element) {
  if (!element.first_attribute()) return {};
  auto dictionary = Ref<CFDictionary>::Adopt(new CFDictionary(true, true));
  for (const pugi::xml_attribute& attribute : element.attributes()) {
    auto name = StringOf(attribute.name());
    auto value = StringOf(attribute.value());
    if (!name || !value) return {};
    // A repeated attribute keeps its first value.
    if (CFDictionaryGetValue(dictionary.get(), name->get()) == nullptr) {
      dictionary->Set(name->get(), value->get());
    }
  }
  return dictionary;
}

// Declarations and document types make no node.
bool MakesNode(const pugi::xml_node& source) {
  return source.type() != pugi::node_declaration && source.type() != pugi::node_doctype;
}

// The node of one pugixml node; null when a string is not UTF-8.
Ref<CFXMLNode> NodeOf(const pugi::xml_node& source) {
  auto node = Ref<CFXMLNode>::Adopt(new CFXMLNode);
  const char* text = nullptr;
  switch (source.type()) {
    case pugi::node_element:
      node->type = kCFXMLNodeTypeElement;
      text = source.name();
      node->attributes = AttributesOf(source);
      if (source.first_attribute() && !node->attributes) return {};
      node->elementInfo.attributes = node->attributes.get();
      node->elementInfo.isEmpty = !source.first_child();
      break;
    case pugi::node_pcdata: node->type = kCFXMLNodeTypeText; text = source.value(); break;
    case pugi::node_cdata: node->type = kCFXMLNodeTypeCDATASection; text = source.value(); break;
    case pugi::node_comment: node->type = kCFXMLNodeTypeComment; text = source.value(); break;
    case pugi::node_pi: node->type = kCFXMLNodeTypeProcessingInstruction; text = source.name(); break;
    default: return node;  // the document
  }
  auto string = StringOf(text);
  if (!string) return {};
  node->string = std::move(*string);
  return node;
}

// The tree of the node and its content; null when a string is not UTF-8 or
// elements nest deeper than the parser allows. `depth` counts the elements
// that enclose the node.
Ref<CFTree> TreeOf(const pugi::xml_node& source, CFIndex depth) {
  if (source.type() == pugi::node_element && depth >= kCFXMLParserMostElementDepth) return {};
  auto tree = Ref<CFTree>::Adopt(new CFTree);
  tree->node = NodeOf(source);
  if (!tree->node) return {};
  const CFIndex childDepth = source.type() == pugi::node_element ? depth + 1 : depth;
  for (const pugi::xml_node& child : source.children()) {
    if (!MakesNode(child)) continue;
    Ref<CFTree> childTree = TreeOf(child, childDepth);
    if (!childTree) return {};
    tree->children.push_back(std::move(childTree));
  }
  return tree;
}

}  // namespace

CFXMLTreeRef CFXMLTreeCreateFromData(CFAllocatorRef, CFDataRef xmlData, CFURLRef, CFOptionFlags parseOptions,
                                     CFIndex versionOfNodes) {
  if (xmlData == nullptr || versionOfNodes != kCFXMLNodeCurrentVersion) return nullptr;
  unsigned int flags = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_eol |
                       pugi::parse_wconv_attribute;
  if ((parseOptions & kCFXMLParserSkipWhitespace) == 0) flags |= pugi::parse_ws_pcdata;
  try {
    pugi::xml_document document;
    const CFIndex length = CFDataGetLength(xmlData);
    if (!document.load_buffer(CFDataGetBytePtr(xmlData), static_cast<size_t>(length), flags, pugi::encoding_utf8)) {
      return nullptr;
    }
    return TreeOf(document, 0).Leak();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
