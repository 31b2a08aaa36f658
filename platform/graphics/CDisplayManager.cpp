/*
 * Stands between the game and the display modules: it owns them by type and forwards display calls
 * to the current one, with a neutral answer or an error when there is none. Around the module's
 * full-screen calls it adds fades, suspension and broadcast messages. It also keeps the indexes
 * chosen in the interface, which SetOptions writes and GetOptions turns back into settings.
 * Besides that it builds mode captions, packs refresh rates and asks AGL, the I/O Registry and
 * QuickDraw about renderers, the graphics card and the attached screens. A module must be added
 * before SetScreenDevice can succeed.
 */
#include "CDisplayManager.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "AGLRenderer.h"
#include "CFData.h"
#include "CGDirectDisplay.h"
#include "CKeyboardUtilities.h"
#include "CSystemUtilities.h"
#include "CTextUtilities.h"
#include "IOKitLib.h"

namespace {

constexpr OSStatus kNoDisplayModule = -6227;
constexpr unsigned long kFirstCGDisplaySystem = 0x1020;
constexpr CGKeyCode kCommandKeyCode = 0x37;
// A PCI class code holds base class, subclass and programming interface in its low three bytes.
// The mask keeps the base class, so 0x030000 and 0x038000 both count as display controllers.
constexpr std::uint32_t kClassCodeMask = 0xFF0000;
constexpr std::uint32_t kDisplayControllerClass = 0x30000;
constexpr GLint kAnyColourMode16Or32 = AGL_RGB565_BIT | AGL_ARGB8888_BIT;

// As QuickDraw counts it: the right and bottom edges are outside.
bool Contains(const Rect& rect, const Point& point) {
  return point.h >= rect.left && point.h < rect.right && point.v >= rect.top && point.v < rect.bottom;
}

// The system's device list can also hold devices that are not screens or are switched off, so both
// attributes are needed.
bool IsActiveScreen(GDHandle device) {
  return TestDeviceAttribute(device, screenDevice) && TestDeviceAttribute(device, screenActive);
}

// The largest value of the attribute among the display's accelerated
// renderers.
unsigned long LargestAcceleratedValue(CDisplayRef& display, GLint attribute) {
  const AGLDevice device = display.GetGDHandle();
  AGLRendererInfo renderers = aglQueryRendererInfo(&device, 1);
  GLint largest = 0;
  for (AGLRendererInfo renderer = renderers; renderer != nullptr; renderer = aglNextRendererInfo(renderer)) {
    GLint accelerated = 0, value = 0;
    if (aglDescribeRenderer(renderer, AGL_ACCELERATED, &accelerated) && accelerated != 0 &&
        aglDescribeRenderer(renderer, attribute, &value)) {
      largest = std::max(largest, value);
    }
  }
  // The list is freed through its head, which is why the loop walks with a separate variable.
  aglDestroyRendererInfo(renderers);
  return static_cast<unsigned long>(largest);
}

// The first word of a data property; nothing when it is missing or shorter
// than a word.
std::optional<std::uint32_t> FirstWord(io_registry_entry_t entry, const char* key) {
  CFTypeRef property = IORegistryEntryCreateCFProperty(entry, CFSTR(key), 0);
  if (property == nullptr) return std::nullopt;
  const auto data = static_cast<CFDataRef>(property);
  std::optional<std::uint32_t> word;
  if (CFDataGetLength(data) >= 4) {
    std::uint32_t value = 0;
    // The word is copied because the property's bytes need not be aligned; it keeps the machine's
    // own byte order.
    std::memcpy(&value, CFDataGetBytePtr(data), sizeof value);
    word = value;
  }
  CFRelease(property);
  return word;
}

// The text of a data property, up to its first NUL or its end.
std::optional<CString> TextProperty(io_registry_entry_t entry, const char* key) {
  CFTypeRef property = IORegistryEntryCreateCFProperty(entry, CFSTR(key), 0);
  if (property == nullptr) return std::nullopt;
  const auto data = static_cast<CFDataRef>(property);
  const auto* bytes = reinterpret_cast<const char*>(CFDataGetBytePtr(data));
  // The property's text need not end in a NUL, so its length bounds the search.
  const size_t length = bytes != nullptr ? strnlen(bytes, static_cast<size_t>(CFDataGetLength(data))) : 0;
  // The bytes belong to the property, so the string is built before the property is released.
  CString text(bytes, static_cast<long>(length));
  CFRelease(property);
  return text;
}

// The services of the AGP devices, else those of the PCI devices.
io_iterator_t GraphicsBusServices() {
  io_iterator_t services = nullptr;
  if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOAGPDevice"), &services) == KERN_SUCCESS &&
      services != nullptr) {
    return services;
  }
  if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOPCIDevice"), &services) == KERN_SUCCESS) {
    return services;
  }
  return nullptr;
}

// The service returned carries a reference that the caller must release; those passed over are
// released here. Null means the iterator ran out without a match.
io_registry_entry_t FirstDisplayController(io_iterator_t services) {
  while (io_object_t service = IOIteratorNext(services)) {
    const std::optional<std::uint32_t> classCode = FirstWord(service, "class-code");
    if (classCode && (*classCode & kClassCodeMask) == kDisplayControllerClass) return service;
    IOObjectRelease(service);
  }
  return nullptr;
}

void PostKey(CGKeyCode key, bool down) { CGPostKeyboardEvent(0, key, down); }

}  // namespace

// Created on the first call and never deleted, so code that runs while the program exits can still
// reach it.
CDisplayManager* CDisplayManager::GetDisplayManager() {
  static CDisplayManager* manager = new CDisplayManager;
  return manager;
}

CMsgBroadcaster& CDisplayManager::GetMsgBroadcaster() {
  static CMsgBroadcaster* broadcaster = new CMsgBroadcaster;
  return *broadcaster;
}

// The module is looked up by type on every call, so replacing the current type's module takes
// effect at once, and removing it gives null.
CDMModule* CDisplayManager::CurrentModule() { return GetModuleForType(mCurrentModule); }

// The manager takes ownership. A different module already registered under the type is deleted, so
// pointers to it must not be kept; adding the same pointer again is harmless. The first module
// added becomes the current one if its type can be used.
void CDisplayManager::AddDMModule(CDMModuleType type, CDMModule* module) {
  CDMModule*& registered = (*mCDMModuleList)[type];
  if (registered != module) delete registered;
  registered = module;
  if (mCurrentModule == kCDMModuleTypeNone) UseDMModuleType(type);
}

void CDisplayManager::RemoveDMModule(CDMModuleType type) {
  const auto found = mCDMModuleList->find(type);
  if (found == mCDMModuleList->end()) return;
  delete found->second;
  mCDMModuleList->erase(found);
  if (mCurrentModule == type) {
    mCurrentModule = kCDMModuleTypeNone;
    mFullscreenIsSuspended = false;  // there is no full screen left to resume
  }
}

bool CDisplayManager::UseDMModuleType(CDMModuleType type) {
  // Versions are coded in hexadecimal digits, 0x1020 being 10.2.0. Older systems get the Display
  // Manager type whatever was asked for, and the call fails without changing the current module if
  // none is registered.
  if (CSystemUtilities::GetSystemVersion() < kFirstCGDisplaySystem) type = kCDMModuleTypeDisplayManager;
  if (GetModuleForType(type) == nullptr) return false;
  mCurrentModule = type;
  return true;
}

CDMModule* CDisplayManager::GetModuleForType(CDMModuleType type) {
  const auto found = mCDMModuleList->find(type);
  return found != mCDMModuleList->end() ? found->second : nullptr;
}

OSStatus CDisplayManager::InitialiseDisplayOptions(CDisplayRef screen, unsigned long stringsID, unsigned long desktop,
                                                   unsigned long widthHeight, unsigned long refreshRate,
                                                   unsigned long stretched, unsigned long depthDesktop,
                                                   unsigned long thousands, unsigned long millions) {
  // The string numbers must be stored before SetScreenDevice, because the module builds its mode
  // list there and takes each caption from GetScreenResCaption. The status returned is the
  // module's own, and the CoreGraphics module answers with a nonzero one even when all went well.
  mUIStringsForOptions = static_cast<short>(stringsID);
  mStringResDesktop = static_cast<short>(desktop);
  mStringResCaptionWidthHeight = static_cast<short>(widthHeight);
  mStringResCaptionRefreshRate = static_cast<short>(refreshRate);
  mStringResCaptionStretched = static_cast<short>(stretched);
  mStringDepthDesktop = static_cast<short>(depthDesktop);
  mStringDepthThousands = static_cast<short>(thousands);
  mStringDepthMillions = static_cast<short>(millions);
  return SetScreenDevice(screen);
}

OSStatus CDisplayManager::SetScreenDevice(CDisplayRef display) {
  // The old indexes refer to the previous display's mode list. Resetting them comes before the
  // module check, so without a module they and the memory size are 0 as well.
  mResIndexDisplayedInUI = mVideoDepthDisplayedInUI = mFSAADisplayedInUI = 0;
  mTotalVRAM = 0;
  CDMModule* module = CurrentModule();
  if (module == nullptr) return kNoDisplayModule;
  mTotalVRAM = GetTotalVRAM(display);
  return module->SetScreenDevice(display);
}

CDisplayRef CDisplayManager::GetScreenDevice() {
  CDMModule* module = CurrentModule();
  return module != nullptr ? module->GetScreenDevice() : CDisplayRef();
}

unsigned long CDisplayManager::GetResolutionCount() {
  CDMModule* module = CurrentModule();
  return module != nullptr ? module->GetResolutionCount() : 0;
}

bool CDisplayManager::GetResolution(unsigned long index, ResInfo& resolution) {
  CDMModule* module = CurrentModule();
  return module != nullptr && module->GetResolution(index, resolution);
}

OSStatus CDisplayManager::GetCurrentResolution(ResInfo& resolution) {
  CDMModule* module = CurrentModule();
  return module != nullptr ? module->GetCurrentResolution(resolution) : kNoDisplayModule;
}

void CDisplayManager::GetOptions(VideoOptions& options) {
  if (CDMModule* module = CurrentModule()) {
    module->GetOptions(options, mResIndexDisplayedInUI, mVideoDepthDisplayedInUI, mFSAADisplayedInUI);
  }
}

// The module may leave an index alone when it finds no matching mode; the earlier choice in the
// interface then stands.
void CDisplayManager::SetOptions(const VideoOptions& options) {
  if (CDMModule* module = CurrentModule()) {
    module->SetOptions(options, &mResIndexDisplayedInUI, &mVideoDepthDisplayedInUI, &mFSAADisplayedInUI);
  }
}

bool CDisplayManager::CanDoFSAA(FSAAMode mode) {
  CDMModule* module = CurrentModule();
  return module != nullptr && module->CanDoFSAA(mode);
}

bool CDisplayManager::IsFullScreen() {
  CDMModule* module = CurrentModule();
  return module != nullptr && module->IsFullScreen();
}

bool CDisplayManager::GLContextIsAGLFullscreen() {
  CDMModule* module = CurrentModule();
  return module != nullptr && module->GLContextIsAGLFullscreen();
}

bool CDisplayManager::AppHandlesCommandTab() {
  CDMModule* module = CurrentModule();
  return module != nullptr && module->AppHandlesCommandTab();
}

bool CDisplayManager::AppHandlesMouseEvents() {
  CDMModule* module = CurrentModule();
  return module != nullptr && module->AppHandlesMouseEvents();
}

void CDisplayManager::SetAppHandlesMouseEvents(bool handles) {
  if (CDMModule* module = CurrentModule()) module->SetAppHandlesMouseEvents(handles);
}

OSStatus CDisplayManager::GetGammaTable(CDisplayRef display, GammaTable& table) {
  CDMModule* module = CurrentModule();
  return module != nullptr ? module->GetGammaTable(display, table) : kNoDisplayModule;
}

OSStatus CDisplayManager::SetGammaTable(CDisplayRef display, const GammaTable& table) {
  CDMModule* module = CurrentModule();
  return module != nullptr ? module->SetGammaTable(display, table) : kNoDisplayModule;
}

OSStatus CDisplayManager::BeginFullScreen(CDisplayRef display, short width, short height, unsigned long depth,
                                          unsigned long packedRefresh, bool captureAll, bool fade, RGBColor* colour) {
  CDMModule* module = CurrentModule();
  if (module == nullptr) return kNoDisplayModule;
  // This only permits or forbids fading; the module consults it when FadeScreenOut is next called.
  module->SetShouldFade(fade);
  const OSStatus result = module->BeginFullScreen(display, width, height, depth, packedRefresh, captureAll, colour);
  // Returning from a suspension goes through this call too. Clearing the flag lets
  // SuspendFullscreen act again, and keeps the resumed message to one for each suspension.
  if (mFullscreenIsSuspended) {
    module->ResumeFullscreen();
    GetMsgBroadcaster().BroadcastMessage(kDisplayManagerFullScreenResumed, nullptr);
    mFullscreenIsSuspended = false;
  }
  return result;
}

void CDisplayManager::SuspendFullscreen() {
  CDMModule* module = CurrentModule();
  if (mFullscreenIsSuspended || module == nullptr) return;
  // The order matters: the screen goes black first, listeners hear of the suspension while the
  // display is still held, and only then does the module let it go. A second call before the next
  // BeginFullScreen does nothing.
  module->FadeScreenOut(nullptr);
  GetMsgBroadcaster().BroadcastMessage(kDisplayManagerFullScreenSuspended, nullptr);
  module->SuspendFullscreen();
  mFullscreenIsSuspended = true;
}

void CDisplayManager::EndFullScreen(bool flag) {
  CDMModule* module = CurrentModule();
  if (module == nullptr) return;
  // SuspendFullscreen returns early when already suspended, so the fade is asked for here as well.
  // In the ordinary case its own request finds the screen already faded and does nothing.
  module->FadeScreenOut(nullptr);
  // The suspended flag stays set after the end, so the next BeginFullScreen sends the resumed
  // message.
  SuspendFullscreen();
  module->EndFullScreen(flag);
  // Fading in comes last, so that the switch back to the desktop's mode happens behind the black
  // screen.
  module->FadeScreenIn();
}

bool CDisplayManager::ReleaseCaptureAndSwitchOut() {
  CDMModule* module = CurrentModule();
  if (module == nullptr || !module->AppHandlesCommandTab()) return false;
  if (module->IsFullScreen()) SuspendFullscreen();
  // Character codes 9 and 13 are Tab and Return; the keyboard utilities supply the key codes for
  // them.
  const CGKeyCode tab = CKeyboardUtilities::Char2CGKeyCode(9);
  const CGKeyCode enter = CKeyboardUtilities::Char2CGKeyCode(13);
  // Command has to be down while Tab is pressed for the system to see Command-Tab, so it goes down
  // first and up last. Each press has its release, or the key would seem stuck.
  PostKey(kCommandKeyCode, true);
  PostKey(tab, true);
  PostKey(tab, false);
  PostKey(enter, true);
  PostKey(enter, false);
  PostKey(kCommandKeyCode, false);
  return true;
}

// The low 24 bits hold the rate as 16 whole bits and 8 fraction bits, the top 8 bits the flags.
// For 75 Hz the fixed-point value 0x004B0000 becomes 0x4B00, and with the stretched flag the
// result is 0x01004B00. Fractions finer than 1/256 Hz are lost.
unsigned long CDisplayManager::PackRefreshRate(float hertz, unsigned long flags) {
  return ((static_cast<std::uint32_t>(X2Fix(hertz)) >> 8) | (flags << 24)) & 0xFFFFFFFFUL;
}

void CDisplayManager::UnpackRefreshRate(unsigned long packed, float& hertz, unsigned long& flags) {
  flags = (packed >> 24) & 0xFF;
  // The shift pushes the flags out of the 32-bit word and restores the 16.16 form: 0x01004B00
  // becomes 0x004B0000, which is 75 Hz.
  hertz = static_cast<float>(Fix2X(static_cast<Fixed>(static_cast<std::uint32_t>(packed << 8))));
}

// Joins size, rate and stretching with spaces, leaving out whatever is zero or not set, then adds
// the depth after a comma. If only a depth is given, the caption is the name for thousands or
// millions of colours, which suits a depth menu; with nothing given it is empty.
CString CDisplayManager::GetScreenResCaption(unsigned long width, unsigned long height, unsigned long depth,
                                             unsigned long packedRefresh) {
  auto string = [](short index) { return CTextUtilities::GetLocalisedIndString(mUIStringsForOptions, index); };
  CString caption;
  if (width != 0 && height != 0) {
    caption.Format(string(mStringResCaptionWidthHeight).GetCFString(), static_cast<int>(width),
                   static_cast<int>(height));
  }
  CString refresh;
  if ((packedRefresh & 0xFFFFFF) != 0) {
    const int whole = static_cast<int>((packedRefresh >> 8) & 0xFFFF);
    // Tenths are cut, not rounded: 59.94 Hz packs as 0x3BF0, and 0xF0 * 10 / 256 gives 9, so the
    // text reads 59.9. A fraction below a tenth shows as a whole number.
    const int tenths = static_cast<int>((packedRefresh & 0xFF) * 10 / 256);
    CString number;
    if (tenths == 0) {
      number.Format("%d", whole);
    } else {
      number.Format("%d.%d", whole, tenths);
    }
    refresh.Format(string(mStringResCaptionRefreshRate).GetCFString(), number.GetUTF8());
  }
  const CString stretched = (packedRefresh & (kResInfoStretched << 24)) != 0 ? string(mStringResCaptionStretched)
                                                                            : CString();
  const CString* parts[] = {&refresh, &stretched};
  for (const CString* part : parts) {
    if (part->IsEmpty()) continue;
    if (caption.IsNotEmpty()) caption += CString(" ");
    caption += *part;
  }
  if (depth != 0) {
    if (caption.IsNotEmpty()) {
      CString withDepth;
      withDepth.Format("%@, %d", caption.GetCFString(), static_cast<int>(depth));
      caption = withDepth;
    } else {
      caption = string(depth == 16 ? mStringDepthThousands : mStringDepthMillions);
    }
  }
  return caption;
}

unsigned long CDisplayManager::GetTotalVRAM(CDisplayRef& display) {
  return LargestAcceleratedValue(display, AGL_VIDEO_MEMORY);
}

unsigned long CDisplayManager::GetTextureRAM(CDisplayRef& display) {
  return LargestAcceleratedValue(display, AGL_TEXTURE_MEMORY);
}

bool CDisplayManager::CheckVRAM(short width, short height, short depth, unsigned long extra) {
  // Two buffers at the mode's depth plus two more bytes for each pixel: 1024 by 768 at 32 bits
  // takes 10 bytes a pixel, 7864320 in all, and at 16 bits 6 bytes, 4718592. The 64-bit arithmetic
  // keeps large sizes from overflowing. The limit is what the last SetScreenDevice measured.
  const long long buffers = static_cast<long long>(width) * height * (2 * (depth / 8) + 2);
  return buffers + static_cast<long long>(extra) <= static_cast<long long>(mTotalVRAM);
}

bool CDisplayManager::Accelerated16Or32BitOpenGLDisplayValidator(CDisplayRef display, unsigned long, void*) {
  const AGLDevice device = display.GetGDHandle();
  AGLRendererInfo renderers = aglQueryRendererInfo(&device, 1);
  bool found = false;
  for (AGLRendererInfo renderer = renderers; renderer != nullptr && !found; renderer = aglNextRendererInfo(renderer)) {
    GLint accelerated = 0, modes = 0;
    // One and the same renderer must be accelerated and offer a 16- or 32-bit colour mode; the
    // loop stops at the first that does.
    found = aglDescribeRenderer(renderer, AGL_ACCELERATED, &accelerated) && accelerated == 1 &&
            aglDescribeRenderer(renderer, AGL_COLOR_MODES, &modes) && (modes & kAnyColourMode16Or32) != 0;
  }
  aglDestroyRendererInfo(renderers);
  return found;
}

void CDisplayManager::GetDeviceinfo(const CDisplayRef&, DeviceInfo& info) {
  // The defaults go in first, so an early return or a missing property leaves "unknown" and zero
  // IDs rather than values from an earlier call.
  info = DeviceInfo{CString("unknown"), CString("unknown")};
  io_iterator_t services = GraphicsBusServices();
  if (services == nullptr) return;
  io_registry_entry_t controller = FirstDisplayController(services);
  // The controller holds its own reference, so the iterator can go now; the controller itself is
  // released once its properties are read.
  IOObjectRelease(services);
  if (controller == nullptr) return;
  io_name_t name;
  if (IORegistryEntryGetName(controller, name) == KERN_SUCCESS) info.name = CString(name);
  if (std::optional<CString> model = TextProperty(controller, "model")) info.model = *model;
  const std::pair<const char*, std::uint32_t*> ids[] = {{"vendor-id", &info.vendorID},
                                                        {"device-id", &info.deviceID},
                                                        {"revision-id", &info.revisionID},
                                                        {"subsystem-id", &info.subsystemID}};
  for (const auto& [key, id] : ids) {
    if (const std::optional<std::uint32_t> word = FirstWord(controller, key)) *id = *word;
  }
  IOObjectRelease(controller);
}

// The handle is looked for in the system's present list, so a display detached since then gives
// false, and so does a null handle.
bool CDisplayManager::IsInDeviceList(CDisplayRef display) {
  GDHandle wanted = display.GetGDHandle();
  for (GDHandle device = GetDeviceList(); device != nullptr; device = GetNextDevice(device)) {
    if (device == wanted && IsActiveScreen(device)) return true;
  }
  return false;
}

// The point is in global coordinates, as the device rectangles are. A point on no active screen
// gives an empty reference.
CDisplayRef CDisplayManager::GetDeviceForPoint(const Point& point) {
  for (GDHandle device = GetDeviceList(); device != nullptr; device = GetNextDevice(device)) {
    if (IsActiveScreen(device) && Contains((**device).gdRect, point)) return CDisplayRef(device);
  }
  return CDisplayRef();
}

unsigned long CDisplayManager::CountPickableDisplays() {
  mDisplayList.clear();
  for (GDHandle device = DMGetFirstScreenDevice(true); device != nullptr; device = DMGetNextScreenDevice(device, true)) {
    DisplayIDType id = 0;
    // The final false makes the lookup fail instead of answering with the main display, so a
    // device without an ID of its own is left out. The list is rebuilt on each call, which
    // invalidates references to earlier entries.
    if (DMGetDisplayIDByGDevice(device, &id, false) == noErr) mDisplayList.emplace_back(0, CDisplayRef(device));
  }
  return static_cast<unsigned long>(mDisplayList.size());
}
