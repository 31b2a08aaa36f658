// Meshes read from .x text: hand-written fixtures checked against assimp's
// raw import, the texts the reader refuses or reads in part, and the mesh's
// own services.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "D3DXMath.h"
#include "image_test_support.h"
#include "x_mesh_test_support.h"

namespace {

using namespace Vexilon;
using xmeshtest::Fixture;
using xmeshtest::MeshOf;
using xmeshtest::Replaced;

// The pointer belongs to the mesh's buffer and is good only while that buffer lives. An empty mesh
// has a null material buffer, so call this only on a mesh that was read.
const D3DXMATERIAL* Materials(VxnDirect3DMesh8* mesh) {
  return static_cast<const D3DXMATERIAL*>(mesh->GetMaterialBuffer()->GetBufferPointer());
}

// The lock is given back before the pointer is used, so the tests rely on the vertices staying in
// place for as long as the mesh lives. If the lock is refused, the check fails and the result is
// null.
const XMeshVertex* Vertices(VxnDirect3DMesh8* mesh) {
  BYTE* data = nullptr;
  EXPECT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
  mesh->UnlockVertexBuffer();
  return reinterpret_cast<const XMeshVertex*>(data);
}

// Works as Vertices does, with the same reliance on memory that stays put. Three 16-bit indices
// make a face, so face k starts at 3 * k.
const uint16_t* Indices(VxnDirect3DMesh8* mesh) {
  BYTE* data = nullptr;
  EXPECT_EQ(mesh->LockIndexBuffer(0, &data), D3D_OK);
  mesh->UnlockIndexBuffer();
  return reinterpret_cast<const uint16_t*>(data);
}

TEST(XTextMeshTest, CubeCountsAgreeWithAssimp) {
  const std::string path = std::string(QUORVIN_D3DX_FIXTURES) + "/cube.x";
  const xmeshtest::AssimpInfo assimp = xmeshtest::AssimpInfoOf(path);
  // An absent tool and an unreadable file both give an empty record. Stopping here keeps the at()
  // calls below from throwing.
  ASSERT_FALSE(assimp.fields.empty()) << "assimp could not read " << path;
  MeshOf mesh(Fixture("cube.x"));
  EXPECT_TRUE(mesh->ParsedCleanly());
  // The mesh keeps the file's eight shared corners, while assimp counts 12 * 3 = 36 vertices for
  // the same cube.
  EXPECT_EQ(mesh->GetNumVertices(), 8u);
  EXPECT_EQ(std::to_string(mesh->GetNumFaces()), assimp.fields.at("Faces"));
  // A raw import gives each face its own three corners.
  EXPECT_EQ(std::to_string(mesh->GetNumFaces() * 3), assimp.fields.at("Vertices"));
  EXPECT_EQ(std::to_string(mesh->GetMaterialCount()), assimp.fields.at("Materials"));
  // The raw import splits the cube into one mesh per material, so assimp's face counts can be set
  // beside the subsets in order. The sizes must agree before meshFaces is indexed.
  ASSERT_EQ(assimp.meshFaces.size(), mesh->GetMaterialCount());
  for (DWORD k = 0; k < mesh->GetMaterialCount(); ++k) {
    EXPECT_EQ(int(mesh->GetSubsetIndices(k).size() / 3), assimp.meshFaces[k]) << "material " << k;
  }
  D3DXVECTOR3 min, max;
  // The cast works because the position comes first in each XMeshVertex. The vertex format tells
  // the function how far to step from one position to the next.
  D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(Vertices(mesh.get())), mesh->GetNumVertices(),
                         mesh->GetFVF(), &min, &max);
  char box[128];
  // The bounds are compared as text, so the format has to print just as assimp does, with six
  // decimals.
  std::snprintf(box, sizeof box, "(%f %f %f)", min.x, min.y, min.z);
  EXPECT_EQ(box, assimp.fields.at("Minimum point"));
  std::snprintf(box, sizeof box, "(%f %f %f)", max.x, max.y, max.z);
  EXPECT_EQ(box, assimp.fields.at("Maximum point"));
  ASSERT_EQ(assimp.textures.size(), 1u);
  EXPECT_STREQ(Materials(mesh.get())[0].pTextureFilename, assimp.textures[0].c_str());
}

TEST(XTextMeshTest, CubeVerticesFacesAndMaterials) {
  MeshOf mesh(Fixture("cube.x"), 0x222);
  EXPECT_EQ(mesh->GetFVF(), 0x112u);
  EXPECT_EQ(mesh->GetOptions(), 0x222u);
  const XMeshVertex* vertices = Vertices(mesh.get());
  const XMeshVertex& last = vertices[7];
  EXPECT_EQ(last.x, -1.0f);
  EXPECT_EQ(last.y, 1.0f);
  EXPECT_EQ(last.z, 1.0f);
  EXPECT_EQ(last.nx, -0.577f);
  EXPECT_EQ(last.nz, 0.577f);
  EXPECT_EQ(last.u, 0.0f);
  EXPECT_EQ(last.v, 1.0f);
  const uint16_t* indices = Indices(mesh.get());
  const uint16_t lastFace[] = {1, 6, 5};
  // Index 33 is 11 * 3, the start of the twelfth and last face.
  EXPECT_EQ(std::memcmp(indices + 33, lastFace, sizeof lastFace), 0);

  ASSERT_EQ(mesh->GetMaterialCount(), 2u);
  ASSERT_EQ(mesh->GetMaterialBuffer()->GetBufferSize(), 2 * sizeof(D3DXMATERIAL));
  const D3DXMATERIAL* materials = Materials(mesh.get());
  const D3DMATERIAL8& wood = materials[0].MatD3D;
  EXPECT_EQ(wood.Diffuse.r, 0.8f);
  EXPECT_EQ(wood.Diffuse.a, 1.0f);
  EXPECT_EQ(wood.Power, 12.5f);
  EXPECT_EQ(wood.Specular.b, 0.3f);
  EXPECT_EQ(wood.Specular.a, 1.0f);
  EXPECT_EQ(wood.Emissive.g, 0.05f);
  EXPECT_EQ(wood.Emissive.a, 1.0f);
  // A material in .x text has no ambient colour, so all of it stays zero, alpha included. Specular
  // and emissive are given there as three numbers, and their alpha is filled in as 1.
  EXPECT_EQ(wood.Ambient.r, 0.0f);
  EXPECT_EQ(wood.Ambient.a, 0.0f);
  EXPECT_STREQ(materials[0].pTextureFilename, "a.dds");
  EXPECT_EQ(materials[1].MatD3D.Diffuse.a, 0.25f);
  EXPECT_EQ(materials[1].pTextureFilename, nullptr);
}

TEST(XTextMeshTest, AFaceOfFourCornersKeepsItsFirstTriangleAndSubsetsFollowMaterials) {
  MeshOf mesh(Fixture("quad.x"));
  ASSERT_EQ(mesh->GetNumFaces(), 4u);
  const uint16_t* indices = Indices(mesh.get());
  // The file's first face lists four corners. Only its first three are kept and no second triangle
  // is made, so the face count stays at the file's 4.
  const uint16_t firstFace[] = {0, 1, 2};
  EXPECT_EQ(std::memcmp(indices, firstFace, sizeof firstFace), 0);
  // Materials 0, 1, 0, 1: the second subset holds the second and fourth faces.
  const std::vector<uint16_t> second{0, 2, 3, 0, 1, 4};
  EXPECT_EQ(mesh->GetSubsetIndices(1), second);
  const std::vector<uint16_t> first{0, 1, 2, 1, 4, 2};
  EXPECT_EQ(mesh->GetSubsetIndices(0), first);
  // The quad has two materials, so 2 is the first number past the end. It gives an empty list, not
  // an error.
  EXPECT_TRUE(mesh->GetSubsetIndices(2).empty());
  EXPECT_EQ(Materials(mesh.get())[1].MatD3D.Diffuse.b, 1.0f);
}

// Texts that the reader leaves empty although assimp reads them.
TEST(XTextMeshTest, OtherVersionsAndContentBeforeTheMeshGiveAnEmptyMesh) {
  const std::string cube = Fixture("cube.x");
  struct Case {
    const char* name;
    std::string text;
    bool assimpReads;
  };
  // Each text is the good cube with one change. Replaced reports a failure when its search text is
  // missing, so a changed fixture cannot quietly turn a case into the plain cube. The last field
  // tells whether assimp is asked to read the text as well.
  const Case cases[] = {
      {"version 3.2", Replaced(cube, "xof 0303txt", "xof 0302txt"), true},
      {"binary format", Replaced(cube, "xof 0303txt", "xof 0303bin"), false},
      {"64-bit floats", Replaced(cube, "txt 0032", "txt 0064"), true},
      {"transform before the mesh",
       Replaced(cube, "Mesh {", "FrameTransformMatrix {\n1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n}\nMesh {"),
       true},
      {"no frame", Replaced(cube, "Frame Cube {", ""), false},
      {"empty text", "", false},
  };
  imagetest::TempFolder folder;
  for (const Case& c : cases) {
    MeshOf mesh(c.text);
    EXPECT_EQ(mesh->GetNumFaces(), 0u) << c.name;
    EXPECT_EQ(mesh->GetNumVertices(), 0u) << c.name;
    EXPECT_EQ(mesh->GetMaterialBuffer(), nullptr) << c.name;
    BYTE* data = nullptr;
    EXPECT_EQ(mesh->LockVertexBuffer(0, &data), D3DERR_INVALIDCALL) << c.name;
    if (!c.assimpReads) continue;
    const std::string path = folder.File("case.x");
    imagetest::WriteBytes(path, std::vector<uint8_t>(c.text.begin(), c.text.end()));
    // The lookup with [] gives an empty string when assimp reported nothing, so a failed read
    // shows as a mismatch instead of an exception.
    EXPECT_EQ(xmeshtest::AssimpInfoOf(path).fields["Faces"], "12") << c.name;
  }
}

// Indices out of range and texts that end or run short of lines: the
// reader neither reads nor writes outside its memory, and the mesh is empty.
TEST(XTextMeshTest, TextsBeyondTheReadersLimitsGiveAnEmptyMesh) {
  const std::string cube = Fixture("cube.x");
  const std::string quad = Fixture("quad.x");
  struct Case {
    const char* name;
    std::string text;
  };
  // The bad numbers lie at or just past the limits: the cube has 8 vertices, so 7 is the highest
  // index and 8 is out, and the quad has 2 materials and 4 faces, so material 2 and a count of 5
  // are out. The normals case searches for the whole list up to its brace, because the short
  // "3;1,6,5;;" matches the mesh's own faces first. Where substr cuts the text, a marker that was
  // not found would keep the whole quad, and the case would fail.
  const Case cases[] = {
      {"face vertex out of range", Replaced(cube, "3;1,6,5;;", "3;1,6,8;;")},
      {"negative face vertex", Replaced(cube, "3;1,6,5;;", "3;1,-6,5;;")},
      {"normal face out of range", Replaced(cube, "3;0,3,2;,\n3;4,5,6;,\n3;4,6,7;,\n3;0,1,5;,\n3;0,5,4;,\n3;3,6,2;,\n3;3,7,6;,\n3;0,4,7;,\n3;0,7,3;,\n3;1,2,6;,\n3;1,6,5;;\n}",
                                           "3;0,3,2;,\n3;4,5,6;,\n3;4,6,7;,\n3;0,1,5;,\n3;0,5,4;,\n3;3,6,2;,\n3;3,7,6;,\n3;0,4,7;,\n3;0,7,3;,\n3;1,2,6;,\n3;1,6,9;;\n}")},
      {"material out of range", Replaced(quad, "0,\n1;;", "0,\n2;;")},
      {"more faces with materials than faces", Replaced(quad, "2;\n4;\n0,", "2;\n5;\n0,")},
      {"negative vertex count", Replaced(quad, "5;\n0.0", "-5;\n0.0")},
      {"vertex count beyond the text", Replaced(quad, "5;\n0.0", "2000000000;\n0.0")},
      {"ends inside the vertices", quad.substr(0, quad.find("2.0;2.0"))},
      {"ends before the face count", quad.substr(0, quad.find("4;\n4;0,1"))},
      {"ends inside the material list", quad.substr(0, quad.find("Material {"))},
      {"name without a closing quote", Replaced(cube, "\"a.dds\";", "\"a.dds;")},
  };
  for (const Case& c : cases) {
    MeshOf mesh(c.text);
    EXPECT_EQ(mesh->GetNumFaces(), 0u) << c.name;
    EXPECT_EQ(mesh->GetNumVertices(), 0u) << c.name;
    EXPECT_EQ(mesh->GetMaterialCount(), 0u) << c.name;
    // This sets a refused text apart from a mesh that is merely empty: the reader also has to
    // report the trouble.
    EXPECT_FALSE(mesh->ParsedCleanly()) << c.name;
  }
}

TEST(XTextMeshTest, ExtraNormalsAreDroppedAndLongNamesCut) {
  const std::string cube = Fixture("cube.x");
  // The extra normal is put in front, so all the others move up by one. Vertex 0 gets the 5.0 and
  // vertex 7 gets what was the seventh normal, with nx 0.577 in place of its own -0.577.
  MeshOf extraNormals(Replaced(cube, "MeshNormals {\n8;\n", "MeshNormals {\n9;\n5.0;5.0;5.0;,\n"));
  EXPECT_EQ(extraNormals->GetNumFaces(), 12u);
  EXPECT_EQ(Vertices(extraNormals.get())[0].nx, 5.0f);
  EXPECT_EQ(Vertices(extraNormals.get())[7].nx, 0.577f);  // the ninth normal was dropped

  const std::string longName(300, 'n');
  MeshOf named(Replaced(cube, "\"a.dds\"", "\"" + longName + "\""));
  // Of the 300 characters 127 are kept. The next material's name must still be null, so the long
  // name has not run over into it.
  EXPECT_EQ(std::string(Materials(named.get())[0].pTextureFilename), longName.substr(0, 127));
  EXPECT_EQ(Materials(named.get())[1].pTextureFilename, nullptr);
}

TEST(XTextMeshTest, ALineWithOnlySomeNumbersMarksTheReadAndGoesOn) {
  // One vertex line now holds two numbers instead of three. Vertex 4 still reads 2.0, which shows
  // that the reader moved on by whole lines and did not take the missing number from the next one.
  MeshOf mesh(Replaced(Fixture("quad.x"), "1.0;1.0;0.0;,", "1.0;1.0,"));
  EXPECT_FALSE(mesh->ParsedCleanly());
  EXPECT_EQ(mesh->GetNumFaces(), 4u);
  EXPECT_EQ(Vertices(mesh.get())[4].x, 2.0f);
  // The unchanged text reads cleanly, so the mark above comes from the shortened line alone.
  MeshOf clean(Fixture("quad.x"));
  EXPECT_TRUE(clean->ParsedCleanly());
}

TEST(XTextMeshTest, RefusedServicesAndLocks) {
  MeshOf mesh(Fixture("cube.x"));
  EXPECT_EQ(mesh->LockVertexBuffer(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->LockIndexBuffer(0, nullptr), D3DERR_INVALIDCALL);
  // The clone pointer starts as null and is checked after all the refusals, so no refused call may
  // leave anything in it.
  ID3DXMesh* clone = nullptr;
  DWORD size = 0;
  DWORD* attributes = nullptr;
  EXPECT_EQ(mesh->CloneMeshFVF(0, 0x112, nullptr, &clone), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->CloneMesh(0, nullptr, nullptr, &clone), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->GetAttributeTable(nullptr, &size), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->GenerateAdjacency(0.0f, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->Optimize(0, nullptr, nullptr, nullptr, nullptr, &clone), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->GetDeclaration(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(clone, nullptr);
  // object starts as a valid address so that the check below proves the refusal clears it, as COM
  // asks of QueryInterface.
  void* object = &size;
  EXPECT_EQ(mesh->QueryInterface(GUID_NULL, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST(XTextMeshTest, TheMaterialBufferOutlivesTheMeshWhileReferenced) {
  const std::string text = Fixture("quad.x");
  // The mesh is made by hand and not through MeshOf, because the test needs the count that Release
  // returns. A new mesh holds no reference until AddRef, so the single Release destroys it.
  auto* mesh = new VxnDirect3DMesh8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0);
  mesh->AddRef();
  ID3DXBuffer* materials = mesh->GetMaterialBuffer();
  // GetMaterialBuffer adds no reference of its own, so this one must be taken before the mesh
  // goes. It is then the only one left, which is why the last Release returns 0.
  materials->AddRef();
  EXPECT_EQ(mesh->Release(), 0u);
  EXPECT_EQ(materials->GetBufferSize(), 2 * sizeof(D3DXMATERIAL));
  EXPECT_EQ(static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer())[0].MatD3D.Diffuse.r, 1.0f);
  EXPECT_EQ(materials->Release(), 0u);
}

}  // namespace
