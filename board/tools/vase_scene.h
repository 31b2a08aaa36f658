// The vase scene of the scene tool: lathed vases and a box standing on a
// polished plate, their reflections in it, the stencil shadows a point light
// casts, highlight decals around their feet and a chosen background.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Display3D.h"

namespace scene {

struct VaseSceneOptions {
  int shadows = 0;  // the shadow kind: 0, 1 or 2
  bool mirror = false;
  enum class Background { kSolid, kGradient, kPicture } background = Background::kGradient;
  std::string picture;  // the picture file (Windows path) for kPicture
  bool decals = false;
};

// Writes the scene's meshes and textures into "QVSets" of the folder.
bool WriteVaseSceneFiles(const std::string& folder);

class VaseScene {
 public:
  // Makes the scene's objects on the layer's device (made by the caller).
  explicit VaseScene(const VaseSceneOptions& options);
  ~VaseScene();
  VaseScene(const VaseScene&) = delete;
  VaseScene& operator=(const VaseScene&) = delete;

  // Whether every object of the scene was made.
  bool Complete() const;
  // Draws one frame with the light turned by the angle (radians) around
  // the plate's centre; false when the frame could not begin.
  bool Draw(HWND window, float lightAngle);

 private:
  void PlaceLight(float angle);
  void DrawReflection();

  VaseSceneOptions options_;
  std::unique_ptr<Display3D::Mesh> vase_;
  std::unique_ptr<Display3D::Mesh> box_;
  std::unique_ptr<Display3D::Mesh> plate_;
  std::unique_ptr<Display3D::Composite> pieces_;
  std::unique_ptr<Display3D::DecalSet> highlights_;
  std::unique_ptr<Display3D::Background> background_;
  std::unique_ptr<Display3D::Light> ambient_;
  std::unique_ptr<Display3D::Light> point_;
  Display3D::Vector3 light_{0, 0, 0};
};

}  // namespace scene
