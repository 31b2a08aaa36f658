// Composites: a fixed number of mesh placements drawn under one common
// transform, opaque ones first and see-through ones back to front, picked
// by rays, with the stencil-shadow technique around their drawing.
#include <algorithm>
#include <cstring>
#include <new>

#include "D3DXMath.h"
#include "Display3DInternal.h"

namespace Display3D {
namespace {

// Compared exactly, so even a tiny transparency makes an entry see-through: it is drawn after the
// opaque ones and left out of RenderShadows.
constexpr float kOpaque = 0.0f;
// Turns z into whole thousandths for the sort key: 2.5 becomes 2500. Depths less than 0.001 apart
// can share a key. Keep z within about a million either way, so that the difference of two keys
// fits an int.
constexpr float kKeyScale = 1000.0f;

Vector3 Origin(const Matrix& matrix) {
  Vector3 position{0, 0, 0};
  return position.TransformCoord(matrix);
}

Matrix Inverted(const Matrix& matrix) {
  // Starting from a copy leaves defined values in the result even if the inversion writes nothing.
  Matrix inverse = matrix;
  Vexilon::D3DXMatrixInverse(reinterpret_cast<Vexilon::D3DXMATRIX*>(&inverse), nullptr,
                             reinterpret_cast<const Vexilon::D3DXMATRIX*>(&matrix));
  return inverse;
}

// Keeps the position and the inverse in step with the matrix. Sort reads the first and Pick the
// second, so a placement must not be changed by writing entry.matrix alone.
void Place(Composite_IMP::Entry& entry, const Matrix& matrix) {
  entry.matrix = matrix;
  entry.position = Origin(matrix);
  entry.inverse = Inverted(matrix);
}

}  // namespace

Composite_IMP::Composite_IMP(int capacity)
    : capacity_(std::max(capacity, 0)), entries_(new (std::nothrow) Entry[static_cast<std::size_t>(capacity_)]()) {
  // With no array the capacity drops to 0, so the loops over the entries do nothing.
  if (entries_ == nullptr) capacity_ = 0;
  for (int i = 0; i < capacity_; ++i) entries_[i].id = -1;
  matrix_.Identity();
}

// The meshes are not deleted here; a caller who wants that calls Delete first.
Composite_IMP::~Composite_IMP() {
  delete[] entries_;
  delete technique_;
}

void Composite_IMP::Delete() {
  for (int i = 0; i < capacity_; ++i) {
    entries_[i].id = -1;
    // Deletes the meshes themselves, unlike Remove, so each mesh may stand in one entry only when
    // this is called.
    delete entries_[i].mesh;
    entries_[i].mesh = nullptr;
  }
}

Composite_IMP::Entry* Composite_IMP::Find(int id) {
  for (int i = 0; i < capacity_; ++i)
    if (entries_[i].id == id) return &entries_[i];
  return nullptr;
}

void Composite_IMP::AddMesh(int id, Mesh* mesh, float transparency, const Matrix& matrix) {
  Entry* entry = Find(id);
  if (entry == nullptr) {
    // A known id is overwritten in place; a new one takes the free entry with the highest index. A
    // null mesh is what marks an entry as free.
    for (int i = capacity_ - 1; i >= 0 && entry == nullptr; --i)
      if (entries_[i].mesh == nullptr) entry = &entries_[i];
  }
  // A new id with every entry taken has nowhere to go.
  if (entry == nullptr) return;
  entry->id = id;
  entry->mesh = mesh;
  entry->transparency = transparency;
  Place(*entry, matrix);
  changed_ = true;
}

void Composite_IMP::Move(int id, const Matrix& matrix) {
  Entry* entry = Find(id);
  if (entry == nullptr) return;
  Place(*entry, matrix);
  changed_ = true;
}

void Composite_IMP::Remove(int id) {
  Entry* entry = Find(id);
  if (entry == nullptr) return;
  entry->id = -1;
  entry->mesh = nullptr;
  changed_ = true;
}

int Composite_IMP::Pick(const Vector3& origin, const Vector3& direction, float maxTransparency) {
  const Vector3 end{origin.x + direction.x, origin.y + direction.y, origin.z + direction.z};
  for (int i = 0; i < capacity_; ++i) {
    const Entry& entry = entries_[i];
    if (entry.mesh == nullptr || entry.transparency > maxTransparency) continue;
    // Both ends of the ray go into the mesh's own space. Subtracting them there gives the
    // direction without the placement's translation. The common matrix is not applied, so the ray
    // must be given in the space of the placements.
    Vector3 from = origin, to = end;
    from.TransformCoord(entry.inverse);
    to.TransformCoord(entry.inverse);
    // The answer is the first entry hit in array order, which Sort rearranges, and not the nearest
    // one.
    if (entry.mesh->Pick(from, Vector3{to.x - from.x, to.y - from.y, to.z - from.z})) return entry.id;
  }
  return -1;
}

int Composite_IMP::Compare(const Entry& a, const Entry& b) {
  const bool aOpaque = a.transparency == kOpaque, bOpaque = b.transparency == kOpaque;
  if (aOpaque != bOpaque) return aOpaque ? -1 : 1;
  // Opaque entries go by rising z, see-through ones by falling z: keys 1000 and 2500 are drawn in
  // that order when opaque and in reverse when see-through.
  return aOpaque ? a.key - b.key : b.key - a.key;
}

void Composite_IMP::Sort() {
  for (int i = 0; i < capacity_; ++i) {
    Entry& entry = entries_[i];
    if (entry.mesh == nullptr) continue;
    Vector3 position = entry.position;
    entry.key = static_cast<int>(position.TransformCoord(matrix_).z * kKeyScale);
  }
  // Free entries are sorted along with the rest and can end up anywhere, so every loop tests for a
  // null mesh. Entries change places, so a pointer from Find does not outlast a sort.
  std::sort(entries_, entries_ + capacity_, [](const Entry& a, const Entry& b) { return Compare(a, b) < 0; });
  ++sorts_;
  changed_ = false;
}

void Composite_IMP::SetEntryWorld(const Entry& entry) {
  Matrix world;
  // The placement applies first, then the common matrix, in Direct3D's row-vector order.
  MatrixMultiply(&world, &entry.matrix, &matrix_);
  SetWorld(world, false);
}

// The entries are sorted again when the view changes and also after a
// placement was added, moved or removed: a see-through piece added while
// the view stands still would otherwise be drawn among the opaque ones and
// hide what stands behind it.
void Composite_IMP::Render(const Matrix& matrix, bool withShadows) {
  // Compares bytes, so 0.0 and -0.0 count as different; that costs one extra sort and no more.
  if (std::memcmp(&matrix, &matrix_, sizeof matrix) != 0) {
    matrix_ = matrix;
    changed_ = true;
  }
  if (changed_) Sort();
  const bool shadows = withShadows && technique_ != nullptr;
  // Comes after matrix_ is stored and the entries sorted, because SetEntryWorld and RenderShadows
  // read both.
  if (shadows) technique_->PreRender(this);
  for (int i = 0; i < capacity_; ++i) {
    const Entry& entry = entries_[i];
    if (entry.mesh == nullptr) continue;
    SetEntryWorld(entry);
    entry.mesh->Render(entry.transparency);
  }
  if (shadows) technique_->PostRender(this);
}

void Composite_IMP::SetupShadows(int kind, const Vector3& light, const Color& colour) {
  // The returned technique replaces the stored one, and the destructor deletes whichever is stored
  // last.
  technique_ = Shadow_IMP::SetupShadows(technique_, kind, light, colour);
}

void Composite_IMP::RenderShadows() {
  for (int i = 0; i < capacity_; ++i) {
    const Entry& entry = entries_[i];
    if (entry.mesh == nullptr || entry.transparency != kOpaque) continue;
    SetEntryWorld(entry);
    entry.mesh->RenderShadow();
  }
}

Composite* CreateComposite(int capacity) {
  if (GetCaps()[kCapsReady] == 0) return nullptr;
  return new (std::nothrow) Composite_IMP(capacity);
}

}  // namespace Display3D
