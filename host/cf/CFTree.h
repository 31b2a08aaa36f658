// CoreFoundation trees: nodes that own an ordered list of child trees.
//
// The trees of this platform are made by the XML parser (CFXMLParser.h),
// one tree per node of a document. A child handed out by these calls is
// owned by its parent: retain it to keep it beyond the parent's life.
#pragma once

#include "CFBase.h"

using CFTreeRef = struct CFTree*;

// Called once per child with the child tree and the caller's context.
using CFTreeApplierFunction = void (*)(const void* value, void* context);

// The number of direct children; 0 for null.
CFIndex CFTreeGetChildCount(CFTreeRef tree);
// The child at that position (from 0, in order), or null outside the list.
CFTreeRef CFTreeGetChildAtIndex(CFTreeRef tree, CFIndex index);
// Calls the applier once for each direct child, in order.
void CFTreeApplyFunctionToChildren(CFTreeRef tree, CFTreeApplierFunction applier, void* context);
