/*
 * Stores a block as a 16-byte header plus the caller's bytes and keeps a table from data address
 * to owner, so that GetObjectA can resolve either form of handle. The table must follow the
 * buffer: a block is unregistered before its buffer may move or go, and a resized block is
 * registered again under the address it then has.
 */
#include "CHGlobal.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

constexpr char kSignature[4] = {'g', 'l', 'o', 'b'};
// With 8-byte pointers the owner takes bytes 0 to 7 and the signature 8 to 11.
constexpr std::size_t kSignatureOffset = sizeof(void*);

// Every live block by the address of its caller's bytes. Made on first use
// and never destroyed, as blocks may outlive static destruction.
std::unordered_map<const void*, CHGlobal*>& LiveBlocks() {
  static auto* blocks = new std::unordered_map<const void*, CHGlobal*>;
  return *blocks;
}

}  // namespace

CHGlobal::CHGlobal(std::uint32_t flags) : CHObject(kHandleGlobalMemory, CString()), mFlags(flags) {
  if (mBuffer.SetBufferSize(kHeaderSize, true)) {
    WriteHeader();
    Register();
  }
}

// The buffer is still alive here, as members go after this body, so its address can be looked up
// for removal.
CHGlobal::~CHGlobal() { Unregister(); }

std::size_t CHGlobal::GetSize() const {
  const std::size_t buffered = mBuffer.GetBufferSize();
  return buffered > kHeaderSize ? buffered - kHeaderSize : 0;
}

OSStatus CHGlobal::SetSize(std::size_t size, bool zero) {
  // Keeps the sum with the header from wrapping round to a small size.
  if (size > SIZE_MAX - kHeaderSize) return -108;
  Unregister();
  const bool resized = mBuffer.SetBufferSize(static_cast<unsigned long>(size + kHeaderSize), zero);
  // The header too, in case the block had none yet.
  if (resized) WriteHeader();
  // Also runs when resizing failed, which puts the kept buffer back in the table.
  Register();
  return resized ? 0 : -108;
}

void* CHGlobal::Lock() {
  ++mLockCount;
  return GetHandle();
}

void CHGlobal::Unlock() {
  if (mLockCount > 0) --mLockCount;
}

void* CHGlobal::GetHandle() const {
  void* start = mBuffer.GetBufferData(0);
  return start != nullptr ? static_cast<char*>(start) + kHeaderSize : nullptr;
}

CHGlobal* CHGlobal::GetObjectA(const void* handleOrAddress) {
  if (handleOrAddress == nullptr) return nullptr;
  // Found by its own handle, the object is returned without the header test.
  if (CHObject* object = CHObject::FromHandle(handleOrAddress, kHandleGlobalMemory)) {
    return static_cast<CHGlobal*>(object);
  }
  const auto& blocks = LiveBlocks();
  const auto found = blocks.find(handleOrAddress);
  if (found == blocks.end()) return nullptr;
  // A header overwritten by the caller leaves the block unusable rather than
  // its owner misread.
  return found->second->HeaderIsIntact() ? found->second : nullptr;
}

void CHGlobal::WriteHeader() {
  auto* header = static_cast<unsigned char*>(mBuffer.GetBufferData(0));
  const CHGlobal* owner = this;
  std::memcpy(header, &owner, sizeof owner);
  std::memcpy(header + kSignatureOffset, kSignature, sizeof kSignature);
}

bool CHGlobal::HeaderIsIntact() const {
  const auto* header = static_cast<const unsigned char*>(mBuffer.GetBufferData(0));
  const CHGlobal* owner = nullptr;
  std::memcpy(&owner, header, sizeof owner);
  return owner == this && std::memcmp(header + kSignatureOffset, kSignature, sizeof kSignature) == 0;
}

void CHGlobal::Register() {
  if (void* address = GetHandle()) LiveBlocks()[address] = this;
}

void CHGlobal::Unregister() {
  if (void* address = GetHandle()) LiveBlocks().erase(address);
}
