// The game's application object: answers the game's properties, presets
// the Win32 and DirectX layers' switches the game needs, registers and
// loads the in-application modules around the game's run, names the Mac
// types of the files the game creates, hands Finder open requests to the
// game's load command, and ends stray engine processes.
#pragma once

#include <cstddef>

#include "CMacGame.h"
#include "D3D8DeviceInterface.h"
#include "WinGDI.h"
#include "WinTypes.h"

struct tag_CWDATA;

class CQuorvinGame : public CMacGame {
 public:
  // The game's load-game command.
  static constexpr UINT kLoadGameCommand = 40014;
  // The module files, in the order they are loaded.
  static constexpr const char* kSoundModule = "ChessSnd.dll";
  static constexpr const char* kTextModule = "CTTMain.dll";
  static constexpr const char* kGUIModule = "CustomGUI.dll";
  static constexpr const char* kMemoryModule = "MemManage.dll";
  static constexpr const char* kResourceModule = "QuorvinFR.dll";

  CQuorvinGame();

  void* GetPropertyData(unsigned long code) override;
  const char* GetPropertyString(unsigned long code) override;
  long GetPropertyNumber(unsigned long code) override;

  int StartInitialiseSelf() override;
  int InitialiseMouse() override;
  int InitialiseDisplayManagerModules() override;
  void RunSelf() override;
  int FinishTerminateSelf() override;
  int DoPelloryEventPause() override;
  int DoPelloryEventUnpause() override;
  int DoEventQuit() override;
  // The game window closes without asking (WM_CLOSE with lParam 1),
  // whether or not the user may quit yet; without one the game's pump ends
  // as soon as it runs.
  int DoEventEndRequest() override;
  void DoOpenFile(const CFile& file) override;

  bool GetFileMappings(FileMap& map) override;
  bool GetDirectoryMappings(FileMap& map) override;
  bool GetEditableDataFilesMap(FileMap& map) override;
  bool GetChangePermissionsFilesMap(FileMap& map) override;

  // Ends the engine processes this process started and orphaned engines of
  // this user; engines of another running copy are left alone.
  static void KillEngines();
  // Sets the Mac type (and, for text and pictures, creator) of a file the
  // game creates by its extension.
  static void TypeCreatorProc(const CFile& file, OSType& type, OSType& creator);
  // The file of the open request being handled; unspecified otherwise.
  static CFile GetFileToOpen() { return mOpenFile; }

  // Why the last RunSelf did not run the game: the first required module
  // file that did not load (reported on standard error and in alert 1);
  // empty when the game ran.
  const CString& GetMissingModule() const { return mMissingModule; }

  // ---------------------------------------------------------------------
  // Services the game's code asks of the application object.

  // The status window along the bottom of the application window: its
  // class is registered and the window made once; null when the class
  // cannot be registered.
  static HWND CreateStatusWindowA();
  static HWND GetStatusWindow() { return mWndStatus; }
  static LRESULT CALLBACK StatusWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Paints the panes of the frame's status bar: 1, or 0 when there is
  // nothing to paint.
  static int StatusPaint(HWND window, tag_CWDATA* frame);

  // The board display's rectangle in the board window, set by the board's
  // renderers on every screen update.
  static tagRECT GetBoardDisplayRect() { return mBoardDisplayRect; }
  static void SetBoardDisplayRect(const tagRECT& rect) { mBoardDisplayRect = rect; }
  // The picture drawn over the 3D board and where (in the board display's
  // pixels); a null texture switches it off. The texture is not retained.
  static void SetOverlayTextureRect(Vexilon::IDirect3DTexture8* texture, tagRECT rect);
  // Draws the overlay on the game's device after the 3D board's scene and
  // restores the caller's view and projection.
  static void DrawBoardOverlay(const Vexilon::D3DMATRIX* view, const Vexilon::D3DMATRIX* projection);

  // The default layout for a desktop of that size.
  static const char* DefaultLayoutName(long width, long height);
  // Gives the user the default layout for the desktop, centred on the
  // screen, and applies it. False, the user's layout untouched, when the
  // default cannot be copied.
  static bool InitialiseLayout(const char* userName);

  // A replacement for a bitmap of the animation archive: a block of the
  // game's allocator holding the file "Mac\Images\<archive>\<name>" of the
  // data folder, or null (no replacement, or one that is not a whole
  // bitmap within the image limits).
  static void* GetMacBitmap(char* archivePath, char* bitmapName);
  // Converts a little-endian bitmap info (header, and the colour masks of
  // 16- and 32-bit bitfield bitmaps) of `size` bytes to the machine's
  // order, unless the bitmap was read from a ".bmp" file: false, nothing
  // changed, when the header's sizes do not fit in `size`.
  static bool SwapBitmapByName(const char* name, BITMAPINFO* info, std::size_t size);
  // For a bitmap info of `size` bytes whose header is in the machine's
  // order and whose colour masks are little-endian: the masks of 16- and
  // 32-bit bitmaps converted. The bytes of header and table; 0, nothing
  // changed, when they do not fit in `size`.
  static long SwapBitmapBigHeaderLittleData(BITMAPINFO* info, std::size_t size);

 protected:
  // Tells the user that a file cannot be opened now: a beep.
  virtual void RefuseOpen();

 private:
  // Loads the module; records its name when it does not load.
  HMODULE LoadModule(const char* name);

  static CFile mOpenFile;
  CString mMissingModule;

  static HWND mWndStatus;
  static tagRECT mBoardDisplayRect;
  static tagRECT mOverlayRect;
  static Vexilon::IDirect3DTexture8* mOverlayTexture;
};
