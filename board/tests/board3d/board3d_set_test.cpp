// The 3D board's sets and lights: the value forms of the descriptions and
// their edge cases, every built set loading whole, the built meshes read by
// an independent reader (assimp) with our face counts, the piece picture
// the captured-pieces window and the promotion dialog draw from, and bad
// descriptions and sizes that must not crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "board3d_scene.h"
#include "dib.h"

namespace {

using board3dtest::Board3DScene;

// The set class sits in the upper 16 bits of flags, hence the shift. The other fields stay zero,
// and snprintf cuts a description name that is too long while still ending it with a zero byte.
tag_BOARD BoardRecord(const char* description) {
  tag_BOARD board{};
  board.flags = static_cast<std::uint32_t>(setclass::k3D) << 16;
  std::snprintf(board.mainItem, sizeof board.mainItem, "%s", description);
  return board;
}

tag_PIECE_SET PieceRecord(const char* description) {
  tag_PIECE_SET pieces{};
  pieces.flags = static_cast<std::uint32_t>(setclass::k3D) << 16;
  std::snprintf(pieces.mainItem, sizeof pieces.mainItem, "%s", description);
  return pieces;
}

// Seven entries on purpose: the six white kinds and the black king alone, which reuses the white
// king's mesh file. A test below expects exactly seven loaded meshes from this text.
constexpr char kPieceMeshes[] =
    "white_king=q3d_king.x\nwhite_queen=q3d_queen.x\nwhite_bishop=q3d_bishop.x\nwhite_knight=q3d_knight.x\n"
    "white_rook=q3d_rook.x\nwhite_pawn=q3d_pawn.x\nblack_king=q3d_king.x\n";

TEST(Board3DSetTest, LightValueFormsAndLimits) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton"));
  DisplayBoard_3D* renderer = scene.Renderer();
  // Only part of each expectation is compared below: the red and alpha of the shadow colour and
  // the z of the caster.
  struct Case {
    const char* text;
    int lights;
    Display3D::Color shadow;
    Display3D::Vector3 caster;
  };
  // A light count is held to 0..8: -3 gives 0, 50 gives 8 even without any light sections, and a
  // word gives 0. A colour with an unreadable part keeps what came before it, so (0.5, x, 1)
  // becomes 0.5 and then zeros, alpha included, while a missing colour keeps the default alpha of
  // 128. A position without its brackets reads as zero.
  const Case cases[] = {
      {"[Ambient]\ncolor=(1, 1, 1)\n[Lights]\nNumLights=1\n[Light_1]\ncolor=(1,1,1)\nposition=(0,0,0)\n"
       "[ShadowCaster]\nposition=(1, 2, 3)\n",
       1, {0, 0, 0, 128}, {1, 2, 3}},
      {"[Lights]\nNumLights=-3\n[ShadowCaster]\ncolor=(0.5, x, 1)\n", 0, {0.5f, 0, 0, 0}, {0, 0, 0}},
      {"[Lights]\nNumLights=50\n", 8, {0, 0, 0, 128}, {0, 0, 0}},
      {"[Lights]\nNumLights=many\n[ShadowCaster]\nposition=4,5,6\n", 0, {0, 0, 0, 128}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file, so LoadLights has to read it anew on each call for the
    // expected values to change.
    scene.WriteFile("QVSets/Lights/Test.Lights", c.text);
    renderer->LoadLights("Test.Lights");
    const DisplayBoard_3D::Inspection seen = renderer->Inspect();
    EXPECT_EQ(seen.pointLights, c.lights) << c.text;
    // The ambient light is there even for the cases that have no Ambient section.
    EXPECT_EQ(seen.ambientLight, 1);
    EXPECT_FLOAT_EQ(seen.shadowColour.red, c.shadow.red) << c.text;
    EXPECT_FLOAT_EQ(seen.shadowColour.alpha, c.shadow.alpha) << c.text;
    // The z comes last in the text, so a 3 here shows that the reading got through the whole
    // position.
    EXPECT_FLOAT_EQ(seen.shadowCaster.z, c.caster.z) << c.text;
  }
  // A name that does not exist: the generic lights.
  renderer->LoadLights("Nowhere.Lights");
  // These two values differ from the last case's 0 lights and 0 caster, so lights left over from
  // the previous load would be noticed.
  EXPECT_EQ(renderer->Inspect().pointLights, 2);
  EXPECT_FLOAT_EQ(renderer->Inspect().shadowCaster.z, -18);
}

TEST(Board3DSetTest, BoardDescriptionEdgeCases) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton"));
  DisplayBoard_3D* renderer = scene.Renderer();
  struct Case {
    const char* text;
    int surface, features, quote;
  };
  // The feature count is that of the features added, not of the number declared: 100000 declared
  // with one key present gives 1, and -4 gives 0. A surface whose mesh and texture files are
  // missing still counts as loaded.
  const Case cases[] = {
      // Feature 1's key missing: only the second is added (under id 2).
      {"[3D_Board]\nsurface=q3d_Marbre_surface.x\nnum_features=2\nfeature_2=q3d_tower.x\nfeature_2_pos=0,0,0\n", 1, 1, 0},
      {"[3D_Board]\nnum_features=-4\nquotes=true\n", 0, 0, 1},
      {"[3D_Board]\nnum_features=100000\nfeature_1=q3d_tower.x\n", 0, 1, 0},
      {"[3D_Board]\nsurface=missing.x\nsurface_texture=missing.dds\nframe=q3d_Marbre_frame.x\n"
       "frame_texture=nope.dds\nframe_ambient=(z, y, x)\nsurface_power=lots\n",
       1, 0, 0},
      {"\x01\x02garbage[[[\n=\n[3D_Board\nsurface", 0, 0, 0},
  };
  for (const Case& c : cases) {
    scene.WriteFile("QVSets/Boards/Test.board", c.text);
    tag_BOARD record = BoardRecord("Test.board");
    // The result says that the set's class was taken, not that its description was good: the
    // garbage text answers 1 as well.
    EXPECT_EQ(renderer->LoadBoardSet(&record), 1);
    const DisplayBoard_3D::Inspection seen = renderer->Inspect();
    EXPECT_EQ(seen.surfaceLoaded, c.surface) << c.text;
    EXPECT_EQ(seen.featureCount, c.features) << c.text;
    EXPECT_EQ(seen.quoteShown, c.quote) << c.text;
    // Drawing after each load puts the partly filled set through the renderer too, not just
    // through the parser.
    scene.Draw();
  }
  tag_BOARD flat = BoardRecord("Test.board");
  // The description is the one just accepted, so the refusal can come only from the class in the
  // flags.
  flat.flags = static_cast<std::uint32_t>(setclass::k2D) << 16;
  EXPECT_EQ(renderer->LoadBoardSet(&flat), 0) << "a 2D set is not taken";
  tag_BOARD missing = BoardRecord("Nothing.board");
  EXPECT_EQ(renderer->LoadBoardSet(&missing), 1);
  // A description that does not exist is still taken as a 3D set but leaves no decals. The drawing
  // below then has to manage a full set of pieces on such a board.
  EXPECT_EQ(renderer->Inspect().decalsMade, 0);
  scene.SetUpInitialPosition();
  scene.Draw();
}

TEST(Board3DSetTest, EveryBuiltSetLoadsWhole) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  for (const char* board : {"Medieval", "Marbre", "Noyer 3D"}) {
    // The accented letter is written as the single byte E9, not as the two bytes of UTF-8, and has
    // to match the set's name in that form.
    for (const char* pieces : {"Staunton", "Verre fum\xe9", "Backdoor"}) {
      ASSERT_TRUE(scene.Load(board, pieces)) << board << " " << pieces;
      const DisplayBoard_3D::Inspection seen = scene.Renderer()->Inspect();
      EXPECT_EQ(seen.surfaceLoaded, 1) << board;
      EXPECT_EQ(seen.frameLoaded, 1) << board;
      EXPECT_EQ(seen.decalsMade, 1) << board;
      // Six kinds in two colours.
      EXPECT_EQ(seen.pieceMeshes, 12) << pieces;
      EXPECT_GE(seen.pointLights, 2) << pieces;
      EXPECT_NE(seen.piecePicture, nullptr) << pieces;
    }
    // The name is turned into a std::string because comparing two char pointers would compare
    // addresses, not text.
    EXPECT_EQ(scene.Renderer()->Inspect().featureCount, std::string(board) == "Medieval" ? 2 : 0);
  }
  // Their previews for the chess-set dialog, 140 pixels square.
  tag_BOARD board{};
  // The index runs until getBoardData answers zero, and the one record is filled again on each
  // pass.
  for (int i = 0; getBoardData(&board, i); ++i) {
    if (((board.flags >> 16) & setclass::k3D) == 0) continue;
    BITMAPINFOHEADER* preview = nullptr;
    ASSERT_TRUE(loadBoardBitmap(&board, &preview, setbitmap::kBoardPreview)) << board.name;
    EXPECT_EQ(preview->biWidth, 140);
    // The preview belongs to the caller once loaded and goes back through the unload function of
    // its own kind; the piece sets below have their own pair.
    unloadBoardBitmap(preview);
  }
  tag_PIECE_SET pieces{};
  for (int i = 0; getPieceSetData(&pieces, i); ++i) {
    if (((pieces.flags >> 16) & setclass::k3D) == 0) continue;
    BITMAPINFOHEADER* preview = nullptr;
    ASSERT_TRUE(loadPieceSetBitmap(&pieces, &preview, setbitmap::kPiecesPreview)) << pieces.name;
    EXPECT_EQ(preview->biWidth, 140);
    unloadPieceSetBitmap(preview);
  }
}

// Each cell of the piece picture: magenta at its corners, a piece inside.
TEST(Board3DSetTest, PiecePictureHoldsEveryPieceOnMagenta) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton"));
  const BITMAPINFOHEADER* picture = scene.Renderer()->Inspect().piecePicture;
  ASSERT_NE(picture, nullptr);
  const int cellW = scene.Board().GetChessSetWidth();
  const int cellH = scene.Board().GetChessSetHeight();
  // Cells are parted and surrounded by lines one pixel wide: six columns need seven lines and two
  // rows need three. With cells of 40 pixels that makes 247 by 83.
  ASSERT_EQ(picture->biWidth, 6 * cellW + 7);
  ASSERT_EQ(std::abs(picture->biHeight), 2 * cellH + 3);
  ASSERT_EQ(picture->biBitCount, 24);
  const std::uint8_t* base = dibPixelBase(picture);
  const auto stride = static_cast<std::size_t>(dibRowStride(24, picture->biWidth));
  // A positive DIB height means that the bottom row is stored first, so y has to be turned over:
  // in a picture 83 high, y 0 is then stored row 82.
  const bool bottomUp = picture->biHeight > 0;
  auto pixel = [&](int x, int y) {
    const int row = bottomUp ? std::abs(picture->biHeight) - 1 - y : y;
    const std::uint8_t* p = base + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x) * 3;
    // The bytes lie in the order blue, green, red and are put together as 0xRRGGBB, which makes
    // magenta 0xFF00FF.
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
  };
  for (int colour = 0; colour < 2; ++colour) {
    for (int column = 0; column < 6; ++column) {
      // The extra 1 steps over the outer line: with cells of 40 pixels, column 2 starts at 2 * 41
      // + 1 = 83.
      const int x0 = column * (cellW + 1) + 1;
      const int y0 = colour * (cellH + 1) + 1;
      EXPECT_EQ(pixel(x0, y0), 0xFF00FFu) << colour << " " << column;
      EXPECT_EQ(pixel(x0 + cellW - 1, y0 + cellH - 1), 0xFF00FFu);
      int piece = 0;
      for (int y = y0; y < y0 + cellH; ++y)
        for (int x = x0; x < x0 + cellW; ++x) piece += pixel(x, y) != 0xFF00FFu;
      // More than an eighth of the cell must be covered, over 200 pixels of a 40 by 40 cell, so a
      // few stray pixels do not pass for a piece.
      EXPECT_GT(piece, cellW * cellH / 8) << colour << " " << column;
    }
  }
  // What the captured-pieces window and the promotion dialog draw: the
  // piece over their own background, the magenta left out.
  BITMAPINFOHEADER* target = dibCreateWithColors(cellW, cellH, 24);
  ASSERT_NE(target, nullptr);
  // White is the background here, so any pixel that is no longer pure white counts as drawn.
  std::memset(dibPixelBase(target), 0xFF, static_cast<std::size_t>(dibRowStride(24, cellW)) * cellH);
  scene.Renderer()->ExportPiece(reinterpret_cast<BITMAPINFO*>(target), 1, 4, 0, 0);
  const std::uint8_t* out = dibPixelBase(target);
  int drawn = 0;
  int magenta = 0;
  for (int i = 0; i < cellW * cellH; ++i) {
    const std::uint8_t* p = out + static_cast<std::size_t>(i / cellW) * static_cast<std::size_t>(dibRowStride(24, cellW)) +
                            static_cast<std::size_t>(i % cellW) * 3;
    drawn += !(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF);
    magenta += p[0] == 0xFF && p[1] == 0 && p[2] == 0xFF;
  }
  EXPECT_GT(drawn, cellW * cellH / 8);
  EXPECT_EQ(magenta, 0);
  dibDelete(target);
}

TEST(Board3DSetTest, PicturesOfFortyPixelCellsAndReadyPictures) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton"));
  tag_PIECE_SET* pieces = scene.Board().GetPieceSet();
  // The size is changed in the board's own record, and the reload makes the renderer build its
  // picture again for the new cells.
  pieces->cellWidth = 40;
  pieces->cellHeight = 40;
  scene.Renderer()->LoadPieceSet(pieces);
  const BITMAPINFOHEADER* picture = scene.Renderer()->Inspect().piecePicture;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->biWidth, 247);
  EXPECT_EQ(std::abs(picture->biHeight), 83);
  // A set naming a picture of the archive uses it as it is.
  scene.WriteFile("QVSets/Pieces/Ready.pieces", std::string("[3D_Pieces]\n") + kPieceMeshes + "bitmap=p_sta_l.bmp\n");
  tag_PIECE_SET ready = PieceRecord("Ready.pieces");
  scene.Renderer()->LoadPieceSet(&ready);
  // The picture is asked for again after the load, since the earlier pointer belongs to the set
  // that was replaced.
  picture = scene.Renderer()->Inspect().piecePicture;
  ASSERT_NE(picture, nullptr);
  EXPECT_NE(picture->biWidth, 247) << "the archive's picture, not a rendered one";
  EXPECT_EQ(scene.Renderer()->Inspect().pieceMeshes, 7);
}

TEST(Board3DSetTest, BadSizesAndAFullBoardDrawWithoutHarm) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Medieval", "Backdoor"));
  // In 0x88 numbering a square with bit 3 or bit 7 set is off the board, so 64 of these 128
  // numbers remain.
  for (int square = 0; square < 128; ++square)
    if ((square & 0x88) == 0) scene.Board().AddPiece(static_cast<unsigned char>(square % 2 ? 0x11 : 0x24),
                                                    static_cast<unsigned char>(square));
  scene.Board().AddPiece(0x1F, 0x44);  // no such kind: not shown
  // The ordinary size comes last, so the highlights below are drawn at 800 by 600 and not in an
  // empty room.
  for (const RECT room : {RECT{0, 0, 1, 1}, RECT{0, 0, 4000, 3000}, RECT{0, 0, 0, 0}, RECT{0, 0, 800, 600}}) {
    RECT copy = room;
    scene.Renderer()->SizeBoardToRoom(&copy);
    scene.Renderer()->SettingsChanged(0xFFFFFF);
    scene.Draw();
    // The answers are not looked at; these calls only have to return at each size, also for a
    // piece byte of no known kind.
    scene.Renderer()->GetSquareFromPoint(POINT{0, 0}, true);
    scene.Renderer()->SlidePiece(0x3F, 0x44, 0x45, false);
  }
  // Every square highlighted with both kinds: up to 131 decals fit.
  for (int square = 0; square < 128; ++square)
    if ((square & 0x88) == 0) scene.Board().SetSquareHighlight(static_cast<unsigned char>(square), 8 | 2);
  // Two kinds on 64 squares make 128 decals, within the 131.
  scene.Draw();
}

// The built meshes read by assimp: each a mesh with the face count the
// file declares, within the limits of a shadow volume's budget.
TEST(Board3DSetTest, BuiltMeshesReadByAssimp) {
  // A status other than zero means that the tool cannot be run. That fails the test under CI,
  // where it is required, and skips it elsewhere.
  if (std::system("assimp version >/dev/null 2>&1") != 0) {
    if (std::getenv("CI") != nullptr) FAIL() << "assimp-utils is not installed";
    GTEST_SKIP() << "assimp-utils is not installed";
  }
  const std::filesystem::path stage = QUORVIN_SETS_STAGE;
  for (const char* name : {"q3d_king.x", "q3d_queen.x", "q3d_rook.x", "q3d_bishop.x", "q3d_knight.x", "q3d_pawn.x",
                           "q3d_tower.x", "q3d_Marbre_surface.x", "q3d_Marbre_frame.x"}) {
    const std::filesystem::path file = stage / name;
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    // The face count follows the vertex list: "...;;\n<faces>;\n3;".
    std::smatch match;
    // The match keeps iterators into the searched text, so the text needs a variable that outlives
    // it.
    const std::string body = text.str();
    ASSERT_TRUE(std::regex_search(body, match, std::regex(";;\\s*(\\d+);\\s*3;"))) << name;
    // The number is taken out now because the same match object is used again for assimp's report.
    // From "0.5;;", "12;", "3;0,1,2;" on successive lines it would be 12.
    const int declared = std::stoi(match[1]);
    std::string info;
    if (FILE* pipe = popen(("assimp info '" + file.string() + "' 2>&1").c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) info += buffer;
      pclose(pipe);
    }
    ASSERT_TRUE(std::regex_search(info, match, std::regex("Faces:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoi(match[1]), declared) << name;
    // The knight alone is allowed 3000 faces, the other meshes 1600.
    EXPECT_LE(declared, std::string(name) == "q3d_knight.x" ? 3000 : 1600) << name;
  }
}

}  // namespace
