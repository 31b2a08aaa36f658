// The types of Authorization Services (Security.framework). The framework
// itself is not among this host's frameworks: nothing here runs a tool with
// administrator rights.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

using AuthorizationRef = struct AuthorizationOpaqueRef*;
using AuthorizationFlags = std::uint32_t;

struct AuthorizationItem {
  const char* name;
  std::size_t valueLength;
  void* value;
  std::uint32_t flags;
};

struct AuthorizationItemSet {
  std::uint32_t count;
  AuthorizationItem* items;
};

enum : std::int32_t { errAuthorizationInternal = -60008 };
