/*
 * Follows vertex program text from its tagged source to a compiled program. LoadPLVPFromCString
 * cuts a text into named fragments, InitializePLVPManager fills the same table from a folder or
 * from the built-in texts, and a program gathers fragments by name and submits them in Bind. The
 * fragment table is static, so what one test loads is seen by the next. That is why the fixtures
 * load the built-in fragments again, and why tests that replace them do so at their end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "COpenGLVertexProgram.h"
#include "gl_test_support.h"

namespace gltest {
namespace {

std::string Text(const CString& text) { return text.GetUTF8(); }

// The names expected when no file supplies a fragment. The tests below also expect a count of 7,
// so a further built-in fragment changes both.
const char* const kBuiltInNames[] = {"VertexPosition",      "VertexPosition4InvW", "VertexPrimaryColorARGB",
                                     "VertexSecondaryColorARGB", "VertexTexture1", "VertexTexture2",
                                     "VertexTexture3"};

// A fragment folder of its own under a scratch Application Support folder.
class FragmentFolder {
 public:
  // The process id keeps test programs running at the same time out of each other's folder, and
  // leftovers under the same id are removed first. The earlier XDG_DATA_HOME is copied before
  // setenv, which may invalidate the pointer from getenv.
  FragmentFolder() {
    mRoot = std::filesystem::temp_directory_path() / ("plvp-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(mRoot);
    std::filesystem::create_directories(mRoot);
    if (const char* old = std::getenv("XDG_DATA_HOME")) mPrevious = old;
    setenv("XDG_DATA_HOME", mRoot.c_str(), 1);
  }
  ~FragmentFolder() {
    // An earlier value that was set but empty counts as unset here.
    if (mPrevious.empty()) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", mPrevious.c_str(), 1);
    }
    std::filesystem::remove_all(mRoot);
  }
  // The PLVP folder is made only on the first write, so an object that writes nothing stands for a
  // user without any fragment folder. Binary mode keeps the line ends exactly as given.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(mRoot / "Pellory" / "PLVP");
    std::ofstream(mRoot / "Pellory" / "PLVP" / name, std::ios::binary) << text;
  }

 private:
  std::filesystem::path mRoot;
  std::string mPrevious;
};

class VertexProgramFragmentTest : public ::testing::Test {
 protected:
  void SetUp() override { COpenGLVertexProgram::LoadBuiltInPLVPs(); }
  // Loaded again afterwards too, because the tests add and replace fragments in the static table.
  void TearDown() override { COpenGLVertexProgram::LoadBuiltInPLVPs(); }
  static std::string Core(const char* name) {
    const VertexProgramFragment* fragment = COpenGLVertexProgram::FindFragment(CString(name));
    // The marker text keeps a missing fragment apart from one whose core section is empty.
    return fragment == nullptr ? "<none>" : Text(fragment->core);
  }
};

// The name is none of the built-in ones, so finding VertexNormals proves that this text was
// loaded.
const char kNormalsFragment[] =
    "#pellory_name VertexNormals\n\n"
    "#pellory_attrib\nATTRIB vertexNormal = vertex.normal;\n#pa!\n\n"
    "#pellory_core\nMOV result.color, vertexNormal;\n#pc!\n";

TEST_F(VertexProgramFragmentTest, SectionsAreTheLinesBetweenTagAndMarkerWhateverTheirCaseAndOrder) {
  // A section starts on the line after its tag, so "trailing words" is dropped, and it ends before
  // its marker line. Tags and markers match in any case, and core may come before attrib. A
  // section that is absent, like param here, is empty.
  COpenGLVertexProgram::LoadPLVPFromCString(CString(
      "#PELLORY_NAME Mixed\n#Pellory_Core trailing words\nMOV a, b;\n#PC!\n#pellory_attrib\nATTRIB a = vertex.position;\n#Pa!\n"));
  const VertexProgramFragment* fragment = COpenGLVertexProgram::FindFragment(CString("Mixed"));
  ASSERT_NE(fragment, nullptr);
  EXPECT_EQ(Text(fragment->core), "MOV a, b;\n");
  EXPECT_EQ(Text(fragment->attrib), "ATTRIB a = vertex.position;\n");
  EXPECT_EQ(Text(fragment->param), "");
  EXPECT_EQ(COpenGLVertexProgram::FindFragment(CString("mixed")), nullptr);  // names keep their case
}

TEST_F(VertexProgramFragmentTest, TextsWithoutANameOrASectionAreIgnored) {
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"only a name line", "#pellory_name Lonely\n"},
      {"a section without its end marker", "#pellory_name Unended\n#pellory_core\nMOV a, b;\n"},
      {"an empty name", "#pellory_name \n#pellory_core\nMOV a, b;\n#pc!\n"},
      {"no name tag", "#pellory_core\nMOV a, b;\n#pc!\n"},
      {"a tag at the very end", "#pellory_name Tagged\n#pellory_core"},
  };
  for (const auto& test : cases) {
    // Counting works for every row, including those whose text has no name to look up. An
    // unchanged count means that nothing was added.
    const std::size_t before = COpenGLVertexProgram::GetFragmentCount();
    COpenGLVertexProgram::LoadPLVPFromCString(CString(test.text));
    EXPECT_EQ(COpenGLVertexProgram::GetFragmentCount(), before) << test.what;
  }
}

TEST_F(VertexProgramFragmentTest, AFragmentOfAKnownNameReplacesTheEarlierOne) {
  const std::size_t before = COpenGLVertexProgram::GetFragmentCount();
  // The count must not grow: a second entry under the same name would leave it open which one a
  // lookup finds.
  COpenGLVertexProgram::LoadPLVPFromCString(CString("#pellory_name VertexTexture1\n#pellory_core\nMOV x, y;\n#pc!\n"));
  EXPECT_EQ(Core("VertexTexture1"), "MOV x, y;\n");
  EXPECT_EQ(COpenGLVertexProgram::GetFragmentCount(), before);
}

TEST_F(VertexProgramFragmentTest, AppendingPutsEachSectionAfterTheSameSectionOfEarlierFragments) {
  COpenGLVertexProgram program;
  program.AppendPLVPFragment(CString("VertexPosition"));
  program.AppendPLVPFragment(CString("VertexTexture1"));
  // An unknown name adds nothing and does not disturb the sections gathered so far.
  program.AppendPLVPFragment(CString("NoSuchFragment"));
  const std::string attrib = Text(program.GetSections().attrib);
  const std::string core = Text(program.GetSections().core);
  // The order of the append calls is kept within each section separately, so all attrib lines stay
  // together ahead of the core that uses them.
  EXPECT_LT(attrib.find("vertexPosition"), attrib.find("vertexUV0"));
  EXPECT_LT(core.find("outputPosition"), core.find("outputUV0"));
  EXPECT_EQ(Text(program.GetSections().preamble), COpenGLVertexProgram::kVertexProgramPreamble);
  program.Clear();
  EXPECT_EQ(Text(program.GetSections().attrib), "");
}

TEST(VertexProgramManagerTest, WithoutAFragmentFolderTheSevenBuiltInFragmentsAreLoaded) {
  FragmentFolder folder;
  COpenGLVertexProgram::InitializePLVPManager();
  EXPECT_EQ(COpenGLVertexProgram::GetFragmentCount(), 7u);
  for (const char* name : kBuiltInNames) EXPECT_NE(COpenGLVertexProgram::FindFragment(CString(name)), nullptr) << name;
}

TEST(VertexProgramManagerTest, OneValidFileReplacesEveryBuiltInFragment) {
  FragmentFolder folder;
  // The file name only decides whether a file is read; the fragment takes its name from the text
  // inside. So VertexPosition.plvp yields VertexNormals, Unlisted.plvp is passed over, and the
  // count is 1. The built-in fragments are dropped, not merged, and VertexPosition is no longer
  // found.
  folder.Write("VertexPosition.plvp", kNormalsFragment);
  folder.Write("Unlisted.plvp", "#pellory_name Unlisted\n#pellory_core\nMOV a, b;\n#pc!\n");
  COpenGLVertexProgram::InitializePLVPManager();
  EXPECT_EQ(COpenGLVertexProgram::GetFragmentCount(), 1u);
  EXPECT_NE(COpenGLVertexProgram::FindFragment(CString("VertexNormals")), nullptr);
  EXPECT_EQ(COpenGLVertexProgram::FindFragment(CString("VertexPosition")), nullptr);
  COpenGLVertexProgram::LoadBuiltInPLVPs();
}

TEST(VertexProgramManagerTest, CarriageReturnLineEndsReadLikeLineFeeds) {
  FragmentFolder folder;
  std::string text = kNormalsFragment;
  // Every line feed becomes a lone carriage return. The core is expected back with a line feed, so
  // line ends are converted when the file is read.
  for (char& c : text) {
    if (c == '\n') c = '\r';
  }
  folder.Write("VertexTexture3.plvp", text);
  COpenGLVertexProgram::InitializePLVPManager();
  const VertexProgramFragment* fragment = COpenGLVertexProgram::FindFragment(CString("VertexNormals"));
  ASSERT_NE(fragment, nullptr);
  EXPECT_EQ(Text(fragment->core), "MOV result.color, vertexNormal;\n");
  COpenGLVertexProgram::LoadBuiltInPLVPs();
}

TEST(VertexProgramManagerTest, FilesWithoutFragmentsFallBackToTheBuiltInTexts) {
  FragmentFolder folder;
  // The file is there under a name that is read but yields no fragment. The built-in texts must
  // then be loaded, or programs would have nothing to build from.
  folder.Write("VertexPosition.plvp", "no fragment here\n");
  COpenGLVertexProgram::InitializePLVPManager();
  EXPECT_EQ(COpenGLVertexProgram::GetFragmentCount(), 7u);
}

class VertexProgramCompileTest : public OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    COpenGLVertexProgram::LoadBuiltInPLVPs();
  }
};

TEST_F(VertexProgramCompileTest, TheSwitchIsOffUntilTurnedOnWhateverTheRendererOffers) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  // The extension is confirmed first, so the false that follows can only come from the switch. The
  // switch is static and is turned off again at the end.
  ASSERT_TRUE(COpenGLUtilities::HaveExtension(CString("GL_ARB_vertex_program")));
  EXPECT_FALSE(COpenGLVertexProgram::UsePLVP());
  COpenGLVertexProgram::SetShoudlUsePLVP(true);
  EXPECT_TRUE(COpenGLVertexProgram::UsePLVP());
  COpenGLVertexProgram::SetShoudlUsePLVP(false);
  EXPECT_FALSE(COpenGLVertexProgram::UsePLVP());
}

TEST_F(VertexProgramCompileTest, EveryLayoutOfTheBuiltInFragmentsCompiles) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  const std::vector<std::vector<const char*>> layouts = {
      {"VertexPosition"},
      {"VertexPosition", "VertexPrimaryColorARGB", "VertexTexture1"},
      {"VertexPosition", "VertexSecondaryColorARGB", "VertexTexture2"},
      {"VertexPosition4InvW", "VertexPrimaryColorARGB", "VertexSecondaryColorARGB", "VertexTexture3"},
  };
  for (const auto& layout : layouts) {
    COpenGLVertexProgram program;
    for (const char* name : layout) program.AppendPLVPFragment(CString(name));
    // Bind submits the gathered text to the current context, so the context above has to exist
    // first. Each layout starts with a position fragment, and the last one combines four
    // fragments.
    program.Bind();
    EXPECT_NE(program.GetProgramID(), 0u);
    EXPECT_TRUE(program.IsCompiled()) << layout.back() << ": " << Text(program.GetErrorString()) << "\n"
                                      << Text(program.GetProgramText());
  }
}

TEST_F(VertexProgramCompileTest, ARejectedTextIsNotCompiledAndIsSubmittedAgainAtTheNextBind) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  // The text is well formed as a fragment, so it loads without complaint. The undeclared name is
  // noticed only when the driver assembles the program.
  COpenGLVertexProgram::LoadPLVPFromCString(
      CString("#pellory_name Broken\n#pellory_core\nMOV result.position, undeclaredThing;\n#pc!\n"));
  COpenGLVertexProgram program;
  program.AppendPLVPFragment(CString("Broken"));
  program.Bind();
  EXPECT_FALSE(program.IsCompiled());
  // A rejected text has an error position of 0 or more, while -1 means no error, as the end of the
  // test shows.
  EXPECT_GE(program.GetErrorPosition(), 0);
  EXPECT_FALSE(program.GetErrorString().IsEmpty());
  program.Bind();
  EXPECT_FALSE(program.IsCompiled());
  // A good text afterwards compiles even though the failure left errors.
  program.Clear();
  program.AppendPLVPFragment(CString("VertexPosition"));
  glGetError();
  // Bind must judge only its own submission. If it took this older error for its own, the good
  // program would be reported as not compiled.
  glEnable(0xFFFF);  // leaves an error pending
  program.Bind();
  EXPECT_TRUE(program.IsCompiled());
  EXPECT_EQ(program.GetErrorPosition(), -1);
}

}  // namespace
}  // namespace gltest
