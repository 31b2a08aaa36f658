// Modules: resource-only DLLs built by the MinGW tools, loaded by Windows
// path, with the entry points the application registers for them.
#include <filesystem>
#include <string>
#include <vector>

#include "CFileUtilities.h"
#include "CHModule.h"
#include "CMacFilePath.h"
#include "WinModules.h"
#include "pe_test_support.h"
#include "win32_files_test_support.h"

namespace win32test {
namespace {

// The calls a registered DllMain received: (module, reason).
std::vector<std::pair<HINSTANCE, DWORD>> gDllMainCalls;
// Answer that RecordingDllMain gives to an attach. A test sets it to FALSE to refuse the load;
// SetUp puts it back to TRUE.
BOOL gAttachAnswer = TRUE;

// Stands in for a module's entry point and logs its calls in order. Only the attach takes its
// answer from gAttachAnswer, so a test that refuses the load still gets TRUE for the detach that
// follows.
BOOL WINAPI RecordingDllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  EXPECT_EQ(reserved, nullptr);
  gDllMainCalls.emplace_back(module, reason);
  return reason == DLL_PROCESS_ATTACH ? gAttachAnswer : TRUE;
}

// The two functions differ only in their result, so calling what GetProcAddress found tells which
// registration was used.
INT_PTR WINAPI StartPrint() { return 1; }
INT_PTR WINAPI OtherStartPrint() { return 2; }

// Each test loads modules from a scratch folder that relative Windows
// paths start from.
class ModulesTest : public filetest::ScratchTest {
 protected:
  // The call log and the attach answer are globals that outlive a test, so they are reset here.
  // The path tables are reset before the current directory is set, so the scratch folder is what
  // relative names start from.
  void SetUp() override {
    ScratchTest::SetUp();
    CMacFilePath::ResetTables();
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(HfsPathOf(Path()), true));
    gDllMainCalls.clear();
    gAttachAnswer = TRUE;
  }
  // The application module goes back to null first, so that a module one test made the main one is
  // not handed to the next.
  void TearDown() override {
    Wyndle::SetAppModule(nullptr);
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }

  // The print module built by windres and ld, under the file name given.
  void BuildPrintModule(const std::string& fileName) {
    // An empty result means the build failed. The assertion leaves only this helper, not the
    // calling test, which goes on to its own check of the loaded handle.
    const std::string built = petest::BuildModule("print_module", Path());
    ASSERT_FALSE(built.empty()) << "the MinGW tools (binutils-mingw-w64-i686) could not build the module";
    std::filesystem::rename(built, Path(fileName));
  }

  static void Register(const char* module, const char* name, void* function) {
    Wyndle::SetProcAddress(module, name, function);
  }
};

TEST_F(ModulesTest, LoadingNeedsTheFileAndCallsTheEntryPointOnLoadAndFree) {
  // Registering comes before the file exists, to show that a registered entry point alone does not
  // make a module loadable.
  Register("LoadCounted.dll", Wyndle::kDllMain, reinterpret_cast<void*>(&RecordingDllMain));
  EXPECT_EQ(LoadLibraryA("LoadCounted.dll"), nullptr);
  EXPECT_TRUE(gDllMainCalls.empty()) << "no file, no entry point call";
  BuildPrintModule("LoadCounted.dll");
  const HMODULE first = LoadLibraryA("LoadCounted.dll");
  const HMODULE second = LoadLibraryA("LoadCounted.dll");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second) << "every load makes a module of its own";
  // The resources come from the built file, which shows that the load read it and did not merely
  // make a handle.
  EXPECT_FALSE(CHModule::FromModuleHandle(first)->GetResourceFile().GetResources().empty());
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(CHModule::FromModuleHandle(first), nullptr);
  // Both modules share one registered entry point and are told apart by the handle passed in. They
  // are freed in the order they were loaded, so both attaches come first, then the detaches of
  // first and second.
  const std::vector<std::pair<HINSTANCE, DWORD>> expected{
      {first, DLL_PROCESS_ATTACH}, {second, DLL_PROCESS_ATTACH}, {first, DLL_PROCESS_DETACH}, {second, DLL_PROCESS_DETACH}};
  EXPECT_EQ(gDllMainCalls, expected);
}

TEST_F(ModulesTest, AnAttachAnsweredFalseDetachesAndGivesNull) {
  Register("Refusing.dll", Wyndle::kDllMain, reinterpret_cast<void*>(&RecordingDllMain));
  BuildPrintModule("Refusing.dll");
  gAttachAnswer = FALSE;
  EXPECT_EQ(LoadLibraryA("Refusing.dll"), nullptr);
  // The size is asserted because the next lines index both entries.
  ASSERT_EQ(gDllMainCalls.size(), 2u);
  EXPECT_EQ(gDllMainCalls[0].second, DLL_PROCESS_ATTACH);
  EXPECT_EQ(gDllMainCalls[1].second, DLL_PROCESS_DETACH);
  // The handle kept in the log serves only as a lookup key here; null shows that it no longer
  // names a module.
  EXPECT_EQ(CHModule::FromModuleHandle(gDllMainCalls[0].first), nullptr) << "the module is closed";
}

TEST_F(ModulesTest, ExportsAreFoundWithoutRegardToTheModuleNamesCaseButWithTheExportNames) {
  Register("QVPrnFR.dll", "StartPrint", reinterpret_cast<void*>(&OtherStartPrint));
  Register("QVPrnFR.dll", "StartPrint", reinterpret_cast<void*>(&StartPrint));  // the second one counts
  BuildPrintModule("qvprnFR.dll");
  // The file is spelled differently from the registered QVPrnFR.dll, yet its export is found
  // below.
  const HMODULE module = LoadLibraryA("qvprnFR.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(gDllMainCalls.empty());
  const FARPROC found = GetProcAddress(module, "StartPrint");
  ASSERT_NE(found, nullptr);
  // A result of 1 comes from StartPrint, the later registration; 2 would mean that the earlier one
  // had been kept.
  EXPECT_EQ(found(), 1);
  EXPECT_EQ(GetProcAddress(module, "startprint"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "LoadPalette"), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "StartPrint"), nullptr);
  EXPECT_EQ(GetModuleHandleA("qvprnFR.dll"), module);
  EXPECT_EQ(GetModuleHandleA("QVPrnFR.dll"), nullptr) << "module handles are found by the exact file name";
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(nullptr));
}

TEST_F(ModulesTest, FilesThatAreNoModulesLoadWithoutResources) {
  Write("Empty.dll", "");
  // Begins with the two letters of a DOS header but ends before a header could be complete. Like
  // the empty file, it loads with an empty resource list, while the folder further down gives
  // null.
  Write("Text.dll", "MZ but nothing more");
  MakeFolder("Folder.dll");
  for (const char* name : {"Empty.dll", "Text.dll"}) {
    SCOPED_TRACE(name);
    const HMODULE module = LoadLibraryA(name);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(CHModule::FromModuleHandle(module)->GetResourceFile().GetResources().empty());
    EXPECT_TRUE(FreeLibrary(module));
  }
  EXPECT_EQ(LoadLibraryA("Folder.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST_F(ModulesTest, ModuleFileNamesAreCutToTheBuffer) {
  Write("Named.dll", "");
  const HMODULE module = LoadLibraryA("Named.dll");
  ASSERT_NE(module, nullptr);
  const std::string full = HfsPathOf(Path("Named.dll")).GetNarrow();
  ASSERT_GT(full.size(), 10u);
  // Ten spare bytes of 'x' follow the name, so the comparison through c_str() holds only if the
  // call wrote the terminator itself.
  std::string buffer(full.size() + 10, 'x');
  EXPECT_EQ(GetModuleFileNameA(module, buffer.data(), static_cast<DWORD>(buffer.size())), full.size());
  EXPECT_EQ(buffer.c_str(), full);
  struct Case {
    DWORD size;
    std::string expected;
  };
  // The result counts the characters without the terminator. Size 10 gives nine characters, a NUL
  // and the result 9; size 1 gives a lone NUL and 0; size 0 writes nothing and also gives 0.
  for (const Case& test : {Case{10, full.substr(0, 9) + '\0'}, Case{2, full.substr(0, 1) + '\0'},
                           Case{1, std::string(1, '\0')}, Case{0, ""}}) {
    SCOPED_TRACE(test.size);
    std::string small(12, 'x');
    EXPECT_EQ(GetModuleFileNameA(module, small.data(), test.size), test.size > 0 ? test.size - 1 : 0);
    // The bytes past the given size must still be 'x', which catches a write beyond the buffer.
    EXPECT_EQ(small, test.expected + std::string(12 - test.expected.size(), 'x'));
  }
  FreeLibrary(module);
}

TEST_F(ModulesTest, TheApplicationModuleIsTheAppFilesUntilOneIsSet) {
  // With no module set, a null name gives a module named after the application file; asking twice
  // must give the same handle.
  const HMODULE before = GetModuleHandleA(nullptr);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), before);
  EXPECT_TRUE(CHModule::FromModuleHandle(before)->GetName() == CFileUtilities::GetApplicationFile().GetFileName());
  EXPECT_TRUE(CHModule::FromModuleHandle(before)->GetResourceFile().GetResources().empty());

  Write("QuorvinFR.dll", "");
  const HMODULE main = LoadLibraryA("QuorvinFR.dll");
  Wyndle::SetAppModule(main);
  EXPECT_EQ(GetModuleHandleA(nullptr), main);
  char path[512];
  EXPECT_EQ(GetModuleFileNameA(nullptr, path, sizeof path), HfsPathOf(Path("QuorvinFR.dll")).GetLength());
  FreeLibrary(main);
  EXPECT_EQ(GetModuleHandleA(nullptr), before) << "a freed application module is not handed out";
}

}  // namespace
}  // namespace win32test
