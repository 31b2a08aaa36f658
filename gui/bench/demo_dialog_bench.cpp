// Making the demo dialog of the template rewriting: through
// DoCreateDialogParam from the template written with the standard classes
// (the resource found, rewritten and made), beside CreateDialogIndirectParamA
// of the template written with the skinned classes (aim: within 1.2 times),
// each dialog destroyed outside the timing; and a full redraw of the
// skinned dialog.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CFile.h"
#include "CMacFilePath.h"
#include "CString.h"
#include "WinDialogs.h"
#include "WinModules.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cc_skin.h"
#include "ccdefaults.h"
#include "cwframe.h"
#include "dialog_template.h"
#include "pal.h"

namespace {

constexpr int kStandardTemplate = 110, kSkinnedTemplate = 111;
constexpr const char* kDemoModuleName = "GUIDemoRewritten.dll";

INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// The skin's defaults, the control classes and the skinned dialog class,
// with the two modules loaded from a scratch folder; the demo module, or
// null when something failed.
HMODULE DemoModule() {
  static const HMODULE demo = [] () -> HMODULE {
    std::string folder = (std::filesystem::temp_directory_path() / "demo-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return nullptr;
    std::filesystem::copy_file(QUORVIN_GUI_RESOURCE_MODULE, folder + "/" + kGUIResourceModuleName);
    std::filesystem::copy_file(QUORVIN_DEMO_REWRITTEN_MODULE, folder + "/" + kDemoModuleName);
    const CString hfs = CFile(CString(folder.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle)
                            .GetFullPath(kCFURLHFSPathStyle);
    if (!CMacFilePath::SetCurrentDir(hfs, true)) return nullptr;
    const HMODULE skin = LoadLibraryA(kGUIResourceModuleName);
    if (skin == nullptr) return nullptr;
    CCDEFAULTDATA* defaults = ccInit(nullptr);
    ccFillSkinDefaults(defaults, skin);
    defaults->palette = palCreateGamePaletteFromModule(skin);
    ccSetControlData(nullptr, defaults);
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    if (CustomControlsLibraryInit(instance) == 0 || cwInit() == nullptr || CustomWindowsLibraryInit(instance) == 0) {
      return nullptr;
    }
    return LoadLibraryA(kDemoModuleName);
  }();
  return demo;
}

void BM_DemoRewritten(benchmark::State& state) {
  const HMODULE demo = DemoModule();
  if (demo == nullptr) {
    state.SkipWithError("the modules could not be loaded");
    return;
  }
  for (auto _ : state) {
    const HWND dialog = DoCreateDialogParam(demo, MAKEINTRESOURCEA(kStandardTemplate), nullptr, QuietDialog, 0);
    if (dialog == nullptr) {
      state.SkipWithError("no dialog was made");
      return;
    }
    state.PauseTiming();
    DestroyWindow(dialog);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DemoRewritten)->Unit(benchmark::kMillisecond);

void BM_DemoDirect(benchmark::State& state) {
  const HMODULE demo = DemoModule();
  const HRSRC found = demo != nullptr ? FindResourceA(demo, MAKEINTRESOURCEA(kSkinnedTemplate), RT_DIALOG) : nullptr;
  const HGLOBAL loaded = found != nullptr ? LoadResource(demo, found) : nullptr;
  const void* skinned = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (skinned == nullptr) {
    state.SkipWithError("the skinned template could not be loaded");
    return;
  }
  for (auto _ : state) {
    const HWND dialog = CreateDialogIndirectParamA(demo, skinned, nullptr, QuietDialog, 0);
    if (dialog == nullptr) {
      state.SkipWithError("no dialog was made");
      return;
    }
    state.PauseTiming();
    DestroyWindow(dialog);
    state.ResumeTiming();
  }
  FreeResource(loaded);
  FreeResource(reinterpret_cast<HGLOBAL>(found));
}
BENCHMARK(BM_DemoDirect)->Unit(benchmark::kMillisecond);

// A full redraw of the shown demo dialog made from the skinned template:
// every control erased and painted again under the game palette.
void BM_DemoRedraw(benchmark::State& state) {
  const HMODULE demo = DemoModule();
  const HRSRC found = demo != nullptr ? FindResourceA(demo, MAKEINTRESOURCEA(kSkinnedTemplate), RT_DIALOG) : nullptr;
  const HGLOBAL loaded = found != nullptr ? LoadResource(demo, found) : nullptr;
  const void* skinned = loaded != nullptr ? LockResource(loaded) : nullptr;
  const HWND dialog = skinned != nullptr ? CreateDialogIndirectParamA(demo, skinned, nullptr, QuietDialog, 0) : nullptr;
  if (dialog == nullptr) {
    state.SkipWithError("no dialog was made");
    return;
  }
  Wyndle::ShowWindow(dialog, SW_SHOW);
  for (auto _ : state) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  DestroyWindow(dialog);
  FreeResource(loaded);
  FreeResource(reinterpret_cast<HGLOBAL>(found));
}
BENCHMARK(BM_DemoRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
