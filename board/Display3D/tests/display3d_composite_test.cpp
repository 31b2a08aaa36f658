// Composites: entries found by id, the drawing order (opaque first, then
// see-through back to front), sorting only when something changed, and
// picks through the placements.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display3d_test_support.h"

namespace {

using Display3D::Composite_IMP;

// A mesh that records its draws and is hit by rays passing within half a
// unit of its own origin's z axis.
class RecordingMesh : public Display3D::Mesh {
 public:
  // The mesh keeps references to the list and the counter, so both must outlive it. All meshes of
  // a test write into the same list, which is how the drawing order across them shows.
  RecordingMesh(std::string name, std::vector<std::string>& drawn, int& destroyed)
      : name_(std::move(name)), drawn_(drawn), destroyed_(destroyed) {}
  // Counting destructions lets a test tell a mesh that was merely let go from one that was
  // deleted.
  ~RecordingMesh() override { ++destroyed_; }
  void UseAlphaChannel(bool) override {}
  Display3D::AABoundingBox* ComputeBoungingBox() override { return &box_; }
  // Follows the ray to the plane z = 0 and compares the squared distance from the origin with 0.5
  // * 0.5. From (0, 0, -5) along (0, 0, 1), t is 5 and the point is (0, 0), a hit. A ray parallel
  // to the plane never hits. The ray is taken in the mesh's own coordinates, so the composite must
  // have undone the placement first.
  bool Pick(const Display3D::Vector3& origin, const Display3D::Vector3& direction) override {
    if (direction.z == 0) return false;
    const float t = -origin.z / direction.z;
    const float x = origin.x + t * direction.x, y = origin.y + t * direction.y;
    return x * x + y * y < 0.25f;
  }
  void Render(float) override { drawn_.push_back(name_); }
  bool SetupMirror() override { return false; }
  void DrawMirror(float) override {}
  void BuildShadow(int, const Display3D::Vector3&, const Display3D::Color&) override {}
  // The suffix keeps shadow draws apart from ordinary ones in the same list.
  void RenderShadow() override { drawn_.push_back(name_ + " shadow"); }

 private:
  std::string name_;
  std::vector<std::string>& drawn_;
  int& destroyed_;
  Display3D::AABoundingBox box_{};
};

// Placements are plain translations. The offset stands in the matrix's last row, m[3][0] to
// m[3][2].
Display3D::Matrix At(float x, float y, float z) {
  Display3D::Matrix matrix;
  return matrix.Translation(x, y, z);
}

Display3D::Matrix Identity() {
  Display3D::Matrix matrix;
  return matrix.Identity();
}

class CompositeTest : public scenetest::Display3DTest {
 protected:
  void SetUp() override {
    Display3DTest::SetUp();
    ASSERT_EQ(Display3D::Init(), 1);
  }
  // The fixture owns these meshes and the composite gets a bare pointer. Delete must not be called
  // on a composite that still holds one, or the mesh would be destroyed twice.
  RecordingMesh* NewMesh(const std::string& name) {
    meshes_.push_back(std::make_unique<RecordingMesh>(name, drawn_, destroyed_));
    return meshes_.back().get();
  }
  static std::unique_ptr<Composite_IMP> NewComposite(int capacity) {
    return std::unique_ptr<Composite_IMP>(static_cast<Composite_IMP*>(Display3D::CreateComposite(capacity)));
  }
  // Looks at every entry up to the capacity, used or not, so a duplicate or a leftover shows
  // wherever it stands in the array.
  static int EntriesWithId(const Composite_IMP& composite, int id) {
    int count = 0;
    for (int i = 0; i < composite.Capacity(); ++i) count += composite.EntryAt(i).id == id ? 1 : 0;
    return count;
  }

  // The list and the counter are declared before the meshes and so are destroyed after them. The
  // meshes' destructors still write to the counter.
  std::vector<std::string> drawn_;
  int destroyed_ = 0;
  std::vector<std::unique_ptr<RecordingMesh>> meshes_;
};

TEST_F(CompositeTest, OneEntryPerIdTheFirstTakingTheLastEntryAndNoneBeyondTheCapacity) {
  QUORVIN_REQUIRE_OPENGL();
  const auto composite = NewComposite(3);
  RecordingMesh* pawn = NewMesh("pawn");
  RecordingMesh* queen = NewMesh("queen");
  // The first mesh goes into the last entry, index 2 of 3.
  composite->AddMesh(7, pawn, 0, At(1, 0, 0));
  EXPECT_EQ(composite->EntryAt(2).id, 7);
  EXPECT_FLOAT_EQ(composite->EntryAt(2).position.x, 1);
  // Adding under an id already present replaces that entry's mesh and placement where it stands
  // and takes no second entry.
  composite->AddMesh(7, queen, 0, At(2, 0, 0));
  EXPECT_EQ(EntriesWithId(*composite, 7), 1);
  EXPECT_EQ(composite->EntryAt(2).mesh, queen);
  // The inverse of a move by 2 is a move by -2. It has to be renewed together with the placement,
  // since picks depend on it.
  EXPECT_FLOAT_EQ(composite->EntryAt(2).inverse.m[3][0], -2) << "the placement's inverse";
  composite->AddMesh(8, pawn, 0, Identity());
  composite->AddMesh(9, pawn, 0, Identity());
  // Full: a new id is refused rather than written outside the entries.
  composite->AddMesh(10, pawn, 0, Identity());
  EXPECT_EQ(EntriesWithId(*composite, 10), 0);
  for (int id : {7, 8, 9}) EXPECT_EQ(EntriesWithId(*composite, id), 1) << id;
  EXPECT_NE(NewComposite(0), nullptr) << "an empty composite";
}

TEST_F(CompositeTest, RemoveLeavesTheMeshToItsOwnerAndDeleteDestroysIt) {
  QUORVIN_REQUIRE_OPENGL();
  const auto composite = NewComposite(4);
  RecordingMesh* kept = NewMesh("kept");
  composite->AddMesh(1, kept, 0, At(0, 0, 0));
  composite->Remove(1);
  // Moving an id that has been removed does nothing; above all it must not bring the entry back.
  composite->Move(1, At(5, 5, 0));
  EXPECT_EQ(EntriesWithId(*composite, 1), 0);
  // The ray runs straight through the place where the mesh stood, so -1, the answer for no hit,
  // shows that the entry no longer takes part.
  EXPECT_EQ(composite->Pick({0, 0, -5}, {0, 0, 1}, 1), -1);
  EXPECT_EQ(destroyed_, 0);
  kept->Render(0);
  EXPECT_EQ(drawn_, std::vector<std::string>{"kept"}) << "still usable";
  // Delete destroys what it holds.
  composite->AddMesh(2, new RecordingMesh("owned", drawn_, destroyed_), 0, Identity());
  // The mesh added just before comes from a bare new because Delete destroys it. The count of 1
  // also shows that the removed mesh was left alone.
  composite->Delete();
  EXPECT_EQ(destroyed_, 1);
  EXPECT_EQ(EntriesWithId(*composite, 2), 0);
}

TEST_F(CompositeTest, PicksFollowMovesTheArrayOrderAndTheTransparencyLimit) {
  QUORVIN_REQUIRE_OPENGL();
  const auto composite = NewComposite(4);
  composite->AddMesh(1, NewMesh("a"), 0, At(0, 0, 0));
  composite->AddMesh(2, NewMesh("b"), 0.5f, At(3, 0, 0));
  // The ray at x = 3 is at x = 0 in the second mesh's coordinates, a hit, and still 3 units from
  // the first mesh, a miss.
  EXPECT_EQ(composite->Pick({3, 0, -5}, {0, 0, 1}, 1), 2);
  // The last argument is the highest transparency that can still be picked. At 0.4 the entry of
  // 0.5 is passed over; at 1 it counts.
  EXPECT_EQ(composite->Pick({3, 0, -5}, {0, 0, 1}, 0.4f), -1) << "too transparent";
  composite->Move(2, At(-3, 0, 0));
  EXPECT_EQ(composite->Pick({3, 0, -5}, {0, 0, 1}, 1), -1);
  // The direction has length 2 on purpose: picking must not need a unit vector. Here t is 5 / 2 =
  // 2.5 and the ray still meets the plane at the mesh's origin.
  EXPECT_EQ(composite->Pick({-3, 0, -5}, {0, 0, 2}, 1), 2) << "after the move";
  // Two placements on one ray: the first in the array wins, not the nearest.
  composite->AddMesh(3, NewMesh("c"), 0, At(0, 0, 4));
  // The test reads from the array which of the two ids comes first instead of assuming where the
  // additions put them.
  int first = -1;
  for (int i = 0; i < composite->Capacity() && first == -1; ++i) {
    const int id = composite->EntryAt(i).id;
    if (id == 1 || id == 3) first = id;
  }
  // With a limit of 0 the two opaque entries, 1 and 3, can still be picked.
  EXPECT_EQ(composite->Pick({0, 0, -5}, {0, 0, 1}, 0), first);
}

TEST_F(CompositeTest, SeeThroughEntriesComeAfterOpaqueOnesFarthestFirst) {
  QUORVIN_REQUIRE_OPENGL();
  const auto composite = NewComposite(5);
  composite->AddMesh(1, NewMesh("ghost near"), 0.5f, At(0, 0, 0.5f));
  composite->AddMesh(2, NewMesh("opaque far"), 0, At(0, 0, 3));
  composite->AddMesh(3, NewMesh("ghost far"), 0.5f, At(0, 0, 1.5f));
  composite->AddMesh(4, NewMesh("opaque near"), 0, At(0, 0, 1));
  // The entries were added in mixed order, so the expected list can only come from sorting. The
  // opaque ones follow at depths 1 and 3, nearest first, then the see-through ones at 1.5 and 0.5,
  // farthest first.
  composite->Render(Identity(), false);
  EXPECT_EQ(drawn_, (std::vector<std::string>{"opaque near", "opaque far", "ghost far", "ghost near"}));
  for (int i = 0; i < composite->Capacity(); ++i) {
    if (composite->EntryAt(i).id == 3) {
      // The sort key is the depth in thousandths as a whole number: 1.5 gives 1500 and 0.5 gives
      // 500.
      EXPECT_EQ(composite->EntryAt(i).key, 1500);
    }
    if (composite->EntryAt(i).id == 1) {
      EXPECT_EQ(composite->EntryAt(i).key, 500);
    }
  }
}

// One sort for two renders with one matrix; a ghost piece added while the
// view stands still is sorted in before the next frame.
TEST_F(CompositeTest, SortsOnlyWhenTheMatrixOrThePlacementsChange) {
  QUORVIN_REQUIRE_OPENGL();
  const auto composite = NewComposite(4);
  composite->AddMesh(1, NewMesh("board"), 0, At(0, 0, 2));
  composite->AddMesh(2, NewMesh("king"), 0, At(0, 0, 1));
  const Display3D::Matrix view = At(0, 0, 1);
  composite->Render(view, false);
  composite->Render(view, false);
  EXPECT_EQ(composite->Sorts(), 1);
  composite->AddMesh(3, NewMesh("ghost"), 0.5f, At(0, 0, 0));
  // The list is emptied so that it holds the next frame alone. There the ghost must come last
  // although it was added after the last sort.
  drawn_.clear();
  composite->Render(view, false);
  EXPECT_EQ(composite->Sorts(), 2);
  EXPECT_EQ(drawn_.back(), "ghost");
  // Nothing was added or moved since the last frame; the changed matrix alone has to cause the
  // third sort, because the depths depend on it.
  composite->Render(At(0, 0, 2), false);
  EXPECT_EQ(composite->Sorts(), 3) << "a new matrix";
}

// Shadows: the technique counts only opaque placements, and only when the
// frame asks for shadows.
TEST_F(CompositeTest, ShadowsOfOpaquePlacementsOnlyWhenAskedFor) {
  QUORVIN_REQUIRE_OPENGL();
  const auto composite = NewComposite(3);
  composite->AddMesh(1, NewMesh("rook"), 0, At(0, 0, 1));
  composite->AddMesh(2, NewMesh("ghost"), 0.5f, At(0, 0, 2));
  composite->SetupShadows(2, {1, 1, -3}, Display3D::Color{0, 0, 0, 0.5f});
  ASSERT_NE(composite->Technique(), nullptr);
  ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
  // The technique exists by now, yet a frame that does not ask for shadows draws the meshes alone.
  composite->Render(Identity(), false);
  EXPECT_EQ(drawn_, (std::vector<std::string>{"rook", "ghost"}));
  drawn_.clear();
  // Shadows come after all the meshes. The rook's is drawn twice, once for each counting pass, and
  // the see-through ghost casts none.
  composite->Render(Identity(), true);
  Display3D::EndScene();
  EXPECT_EQ(drawn_, (std::vector<std::string>{"rook", "ghost", "rook shadow", "rook shadow"})) << "two counting passes";
}

}  // namespace
