// The graphics importer and exporter components, by type and subtype.
#include <algorithm>
#include <new>

#include "qt_internal.h"

namespace {

// Creates and frees the component instances behind graphics importers and exporters, refusing a
// subtype that is not in the list for its component type. The importer list holds the four
// exported types plus GIF and Picture. A new instance carries its type and subtype, which later
// calls rely on, and belongs to the caller until CloseComponent.
constexpr OSType kExportedTypes[] = {kQTFileTypePNG, kQTFileTypeTIFF, kQTFileTypeJPEG, kQTFileTypeBMP};
constexpr OSType kImportedTypes[] = {kQTFileTypePNG, kQTFileTypeTIFF, kQTFileTypeJPEG,
                                     kQTFileTypeBMP, kQTFileTypeGIF,  kQTFileTypePicture};

template <size_t N>
bool Listed(const OSType (&types)[N], OSType type) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

}  // namespace

int16_t OpenADefaultComponent(OSType componentType, OSType componentSubType, ComponentInstance* instance) {
  if (!instance) return paramErr;
  *instance = nullptr;
  const bool known = (componentType == GraphicsExporterComponentType && Listed(kExportedTypes, componentSubType)) ||
                     (componentType == GraphicsImporterComponentType && Listed(kImportedTypes, componentSubType));
  if (!known) return static_cast<int16_t>(badComponentType);
  *instance = new (std::nothrow) OpaqueComponentInstance;
  if (*instance == nullptr) return memFullErr;
  (*instance)->type = componentType;
  (*instance)->subType = componentSubType;
  // The matrix is valid before any image is set, so a draw without further setup uses natural
  // size.
  SetIdentityMatrix(&(*instance)->importer.matrix);
  return 0;
}

int16_t CloseComponent(ComponentInstance instance) {
  // Deleting null does nothing, so closing a null instance also returns 0.
  delete instance;
  return 0;
}
