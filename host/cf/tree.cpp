// Trees of XML nodes.
#include "CFTree.h"
#include "CFXMLParser.h"
#include "xml_tree.h"

CFIndex CFTreeGetChildCount(CFTreeRef tree) {
  return tree != nullptr ? static_cast<CFIndex>(tree->children.size()) : 0;
}

// The child is borrowed: the parent's list holds the reference, so a caller that needs it after
// the tree is gone must retain it.
CFTreeRef CFTreeGetChildAtIndex(CFTreeRef tree, CFIndex index) {
  if (tree == nullptr || index < 0 || static_cast<size_t>(index) >= tree->children.size()) return nullptr;
  return tree->children[static_cast<size_t>(index)].get();
}

void CFTreeApplyFunctionToChildren(CFTreeRef tree, CFTreeApplierFunction applier, void* context) {
  if (tree == nullptr || applier == nullptr) return;
  // Goes through the direct children only, in document order, lending each one to the applier.
  for (const cfhost::Ref<CFTree>& child : tree->children) applier(child.get(), context);
}

CFXMLNodeRef CFXMLTreeGetNode(CFXMLTreeRef tree) { return tree != nullptr ? tree->node.get() : nullptr; }

CFXMLNodeTypeCode CFXMLNodeGetTypeCode(CFXMLNodeRef node) {
  // 0 stands for no node, since a document already has a code of its own, 1.
  return node != nullptr ? node->type : static_cast<CFXMLNodeTypeCode>(0);
}

CFStringRef CFXMLNodeGetString(CFXMLNodeRef node) { return node != nullptr ? node->string.get() : nullptr; }

// Points into the node itself, so it is valid only as long as the node; nodes other than elements
// give null.
const void* CFXMLNodeGetInfoPtr(CFXMLNodeRef node) {
  return node != nullptr && node->type == kCFXMLNodeTypeElement ? &node->elementInfo : nullptr;
}
