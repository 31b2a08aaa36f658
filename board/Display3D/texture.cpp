// Textures loaded once per name and shared through the cache.
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "D3DXLoaders.h"
#include "Display3DInternal.h"
#include "DirectXResults.h"
#include "WinServices.h"
#include "chess_set_files.h"
#include "game_memory.h"

namespace Display3D {
namespace {

using Vexilon::IDirect3DDevice8;
using Vexilon::IDirect3DTexture8;

constexpr unsigned kTextureNameTag = 66;
// The longest name with its terminator, as the ".dds" variant is built.
constexpr std::size_t kMaxPath = 260;

struct CacheEntry {
  char* name;
  IDirect3DTexture8* texture;
  int references;
  CacheEntry* next;
};

CacheEntry* gTextureList = nullptr;

// lstrcmpiA's equality; two plain ASCII names (nearly every texture name)
// are compared here without the system's text conversion.
bool SameName(const char* a, const char* b) {
  const char* x = a;
  const char* y = b;
  for (; *x != '\0' && *y != '\0'; ++x, ++y) {
    const auto cx = static_cast<unsigned char>(*x), cy = static_cast<unsigned char>(*y);
    if (cx >= 0x80 || cy >= 0x80) return lstrcmpiA(a, b) == 0;
    if (std::tolower(cx) != std::tolower(cy)) return false;
  }
  return *x == *y;
}

IDirect3DTexture8* TextureFromFile(const char* name) {
  std::unique_ptr<tRawData> data(loadTextureData(name));
  IDirect3DDevice8* device = CurrentDevice();
  if (data == nullptr || device == nullptr || data->GetSize() > 0xFFFFFFFFu) return nullptr;
  IDirect3DTexture8* texture = nullptr;
  if (Vexilon::D3DXCreateTextureFromFileInMemory(device, data->GetData(), static_cast<UINT>(data->GetSize()),
                                                 &texture) != Vexilon::D3D_OK)
    return nullptr;
  return texture;
}

void Unlink(CacheEntry* entry) {
  for (CacheEntry** link = &gTextureList; *link != nullptr; link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      return;
    }
  }
}

// The cached texture of the name with one more reference for the caller,
// or the loader's new texture put at the head of the cache.
IDirect3DTexture8* Shared(const char* name, IDirect3DTexture8* (*load)(const char*)) {
  for (CacheEntry* entry = gTextureList; entry != nullptr; entry = entry->next) {
    if (entry->name == nullptr || !SameName(entry->name, name)) continue;
    ++entry->references;
    entry->texture->AddRef();
    return entry->texture;
  }
  IDirect3DTexture8* texture = load(name);
  if (texture == nullptr) return nullptr;
  auto* entry = new (std::nothrow) CacheEntry{memStrdup_rel(name, kTextureNameTag), texture, 1, gTextureList};
  if (entry == nullptr) return texture;
  gTextureList = entry;
  texture->AddRef();
  return texture;
}

IDirect3DTexture8* PictureFromFile(const char* file) {
  IDirect3DTexture8* texture = nullptr;
  if (CurrentDevice() == nullptr ||
      Vexilon::D3DXCreateTextureFromFileA(CurrentDevice(), file, &texture) != Vexilon::D3D_OK)
    return nullptr;
  return texture;
}

}  // namespace

Texture_IMP::Texture_IMP(const char* name) {
  if (name != nullptr) texture_ = Shared(name, &Texture_IMP::LoadTexture);
}

IDirect3DTexture8* Texture_IMP::SharedFromFile(const char* file) {
  return file != nullptr ? Shared(file, &PictureFromFile) : nullptr;
}

Texture_IMP::Texture_IMP(IDirect3DTexture8* texture) : texture_(texture) {
  if (texture_ != nullptr) texture_->AddRef();
}

Texture_IMP::~Texture_IMP() { ReleaseShared(texture_); }

void Texture_IMP::ReleaseShared(IDirect3DTexture8* texture) {
  if (texture == nullptr) return;
  for (CacheEntry* entry = gTextureList; entry != nullptr; entry = entry->next) {
    if (entry->texture != texture) continue;
    if (--entry->references == 0) {
      memFree_rel(entry->name);
      entry->texture->Release();
      Unlink(entry);
      delete entry;
    }
    break;
  }
  texture->Release();
}

IDirect3DTexture8* Texture_IMP::LoadTexture(const char* name) {
  // Names from meshes and set descriptions can be of any length: one that
  // does not fit a path is no texture.
  if (std::strlen(name) >= kMaxPath) return nullptr;
  const char* dot = std::strrchr(name, '.');
  const bool triedAsIs = dot == nullptr || std::strncmp(dot, ".dds", 4) == 0;
  if (!triedAsIs) {
    const std::string dds = std::string(name, dot) + ".dds";
    if (dds.size() >= kMaxPath) return nullptr;
    if (IDirect3DTexture8* texture = TextureFromFile(dds.c_str())) return texture;
  }
  return TextureFromFile(name);
}

void Texture_IMP::EmptyCache() {
  while (gTextureList != nullptr) {
    CacheEntry* entry = gTextureList;
    gTextureList = entry->next;
    memFree_rel(entry->name);
    entry->texture->Release();
    delete entry;
  }
}

int Texture_IMP::CachedReferences(const char* name) {
  for (CacheEntry* entry = gTextureList; entry != nullptr; entry = entry->next)
    if (entry->name != nullptr && std::strcmp(entry->name, name) == 0) return entry->references;
  return 0;
}

}  // namespace Display3D
