// The 3D board: a board set marked 3D shown as a Direct3D scene through the
// 3D scene layer. It loads the board, piece and light descriptions of the
// sets (meshes, materials, decals, lights), turns the board's place, zoom,
// tilt and turn into a camera, picks squares and pieces under the mouse,
// and draws each frame: the room wallpaper, the board's top mirroring the
// pieces, its frame and features, highlight and margin decals, square
// texts, arrows, the quotation panel and the pieces with their shadows.
//
// Board coordinates: the squares lie in the plane z = 0 from -4 to 4 in x
// (a-file to h-file) and y (first to eighth rank); negative z is up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Display3D.h"
#include "display_board.h"

class tConfigData;

class DisplayBoard_3D : public DisplayBoard {
 public:
  static const float k_Radius;
  static const float k_Distance;
  static const float k_Far;
  static const float k_MinFOV;
  static const float k_MaxFOV;
  static const float k_LargeFOV;
  static const float k_SmallFOV;
  static const float k_MaxBoardAngle;

  // Ids of moving pieces in the pieces composite (squares use their own
  // square numbers).
  static constexpr int kDraggedPieceId = 0x800;
  static constexpr int kSlidingPieceId = 0x400;
  // Decals one frame can need: turn light, two label strips and up to two
  // for every square.
  static constexpr int kMostDecals = 3 + 2 * 64;
  static constexpr int kMostPointLights = 8;
  static constexpr int kMostFeatures = 64;

  explicit DisplayBoard_3D(ChessBoard* board);
  ~DisplayBoard_3D() override;

  int LoadBoardSet(tag_BOARD* set) override;
  void LoadPieceSet(tag_PIECE_SET* set) override;
  void LoadLights(const char* name);
  void UnloadLights();
  void PlaceLights(const Display3D::Matrix& world);
  void GenerateDisplayPieces(const char* bitmapName);
  void ExportPiece(BITMAPINFO* target, int colour, int piece, int x, int y) override;

  // Camera, placement and picking.
  void SetBoardPos(POINT point, bool anchor) override;
  POINT GetBoardPos(bool anchor) override;
  void SetBoardSize(int size) override;
  int GetBoardSize() override;
  void SetBoardAngle(int milliradians) override;
  int GetBoardAngle() override;
  void SetBoardRotation(int milliradians) override;
  int GetBoardRotation() override;
  void SizeBoardToRoom(RECT* rect) override;
  RECT GetBoardRect() override;
  int GetHandCursor() override;
  void SettingsChanged(unsigned long mask) override;
  int RotateBoard(POINT point, bool start) override;
  int ResizeBoard(POINT point, bool start) override;
  int DragBoard(POINT point, bool start) override;
  int DragPiece(POINT point, unsigned char piece) override;
  unsigned char GetSquareFromPoint(POINT point, bool offBoard) override;
  unsigned char GetPieceFromPoint(POINT point, unsigned char* square) override;
  // The ray under a window point in board coordinates; false when the
  // camera is not set up yet.
  bool ComputePickRay(POINT point, Display3D::Vector3* origin, Display3D::Vector3* farPoint,
                      Display3D::Vector3* direction);

  // Scene updates and the frame.
  void UpdateScreen(HWND window, bool paint) override;
  void SetBoardBackground(BITMAPINFO* bitmap, int mode, char* fileName, unsigned long* colours) override;
  void SlidePiece(unsigned char piece, unsigned char from, unsigned char to, bool ghost) override;
  void AddPiece(unsigned char piece, unsigned char square) override;
  void RemovePiece(unsigned char square) override;
  void AddGhostPiece(unsigned char piece, unsigned char square) override;
  void RemoveGhostPiece(unsigned char square) override;
  void SetSquareHighlight(unsigned char square, int highlight) override;
  void SetArrows(BoardArrows* arrows) override;
  void DrawTextOnSquare(unsigned char square, char* text) override;
  void DeleteAllText() override;

  // What tests and tools look at.
  struct Inspection {
    int surfaceLoaded, frameLoaded, featureCount, decalsMade, quoteShown;
    int pieceMeshes, pointLights, ambientLight;
    float ghostAmount, frameZ, surfaceZ;
    Display3D::Vector3 shadowCaster;
    Display3D::Color shadowColour;
    const Display3D::Matrix* projection;
    const Display3D::Matrix* board;
    const BITMAPINFOHEADER* piecePicture;
  };
  Inspection Inspect() const;
  // How often each layer was rebuilt: pieces, shadows, decals, text,
  // arrows, quote.
  struct Rebuilds {
    int pieces, shadows, decals, text, arrows, quote;
  };
  const Rebuilds& RebuildCounts() const { return rebuilds_; }
  // The clock slides run on (timeGetTime unless a test sets another).
  using Clock = unsigned long (*)();
  static void SetClockForTesting(Clock clock);
  // How a quotation is laid out on the panel of the given width: its
  // pieces of text, each at its place and upright or italic (the author
  // after "--" is italic). The device context has the fonts selected in
  // turn to measure them.
  struct QuotePiece {
    std::string text;
    int x, y;
    bool italic;
  };
  static std::vector<QuotePiece> LayOutQuote(HDC dc, const char* quote, int width, HFONT upright, HFONT italic);
  // The window point of a board point seen through the camera (tests and
  // the pick tool).
  POINT ProjectToWindow(const Display3D::Vector3& boardPoint) const;

 private:
  void UpdatePieces();
  void UpdateShadows();
  void UpdateDecals();
  void UpdateText();
  void UpdateArrows();
  void UpdateQuote();
  void DrawSurface();
  void DrawFrame();
  void Redraw();
  // The start of a drag, turn or zoom of the whole board: the point
  // remembered, 1; 0 while the board is already moving.
  int TakeStart(POINT point, POINT* remembered);
  bool BlackAtBottom();
  bool Blindfolded();
  int HalfSizeFor(float fieldOfView) const;
  RECT BoardDisplayRect() const;
  Display3D::Mesh* PieceMesh(unsigned char piece) const;
  const Display3D::Matrix& Facing(unsigned char piece) const;
  void DeletePieceMeshes();
  void LoadPieceMeshes(tConfigData& config);
  void FillPicture(Display3D::RenderTarget& target, int width, int height);

  int width_ = 0;
  int height_ = 0;
  RECT client_{};
  Display3D::Background* background_ = nullptr;
  Display3D::Matrix projection_{};
  Display3D::Matrix view_{};
  Display3D::Matrix board_{};
  Display3D::Matrix inverseBoard_{};
  Display3D::Matrix surface_{};
  Display3D::Matrix mirror_{};
  float whiteFacingAngle_ = 0;
  float blackFacingAngle_ = 0;
  Display3D::Matrix whiteFacing_{};
  Display3D::Matrix blackFacing_{};
  POINT position_{};
  int zoom_ = 0;
  int tilt_ = 0;
  int turn_ = 0;
  int halfSize_ = 0;
  float fieldOfView_ = 0;
  float tiltAngle_ = 0;
  float turnAngle_ = 0;
  bool doNotFlip_ = false;
  Display3D::Mesh* surfaceMesh_ = nullptr;
  float surfaceShininess_ = 0;
  Display3D::Mesh* frameMesh_ = nullptr;
  bool frameAlpha_ = false;
  bool frameBeforeDecals_ = true;
  Display3D::Composite* features_ = nullptr;
  int featureCount_ = 0;
  bool decalsDirty_ = false;
  Display3D::DecalSet* decals_ = nullptr;
  float frameZ_ = 0;
  float surfaceZ_ = 0;
  Display3D::Light* ambientLight_ = nullptr;
  int pointLightCount_ = 0;
  struct PointLight {
    bool worldLight;
    Display3D::Light* light;
  };
  PointLight* pointLights_ = nullptr;
  Display3D::Vector3 shadowCaster_{};
  Display3D::Color shadowColour_{};
  bool shadowsDirty_ = false;
  Display3D::Mesh* pieceMeshes_[2][6]{};
  float ghostAmount_ = 0;
  bool flatSet_ = false;
  Display3D::AABoundingBox pieceBox_{};
  bool piecesDirty_ = false;
  Display3D::Composite* pieces_ = nullptr;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  BITMAPINFOHEADER* piecePicture_ = nullptr;
  bool textDirty_ = false;
  Display3D::GDISurface* textSurface_ = nullptr;
  float textZ_ = 0;
  bool arrowsDirty_ = false;
  bool arrowsShown_ = false;
  Display3D::GDISurface* arrowSurface_ = nullptr;
  float arrowsZ_ = 0;
  bool quoteDirty_ = false;
  Display3D::GDISurface* quoteSurface_ = nullptr;
  Display3D::Rect quoteRect_{};
  float quoteZ_ = 0;
  Rebuilds rebuilds_{};
};
