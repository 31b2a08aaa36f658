// The reference scene of the 3D layer, drawn from textures it writes
// itself: a gradient of clears, a DDS-textured quad, GDI surfaces with
// keyed and antialiased text, and a tessellated plane lit by an ambient
// light and two point lights.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Display3D.h"

namespace scene {

// An uncompressed A8R8G8B8 DDS file of the picture (rows top first, each
// pixel 0xAARRGGBB).
std::vector<unsigned char> MakeDDS(int width, int height, const std::vector<std::uint32_t>& pixels);

// Writes the scene's texture files into "QVSets\Textures" of the folder
// (made as needed); false when a file cannot be written.
bool WriteSceneTextures(const std::string& folder);

// The camera looking straight down at the plane y = 0 from height 2.
void SetPlaneCamera(float aspect);
// The plane from (-1, 0, -1) to (1, 0, 1) in side x side squares of two
// triangles, white, lit by whatever lights are active.
void DrawLitPlane(int side);

// Draws the whole scene into the device's back buffer (one frame, not
// presented); false when the frame could not begin.
bool DrawReferenceScene(HWND window, int width, int height);

}  // namespace scene
