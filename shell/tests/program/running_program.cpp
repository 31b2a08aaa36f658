#include "running_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace programtest {

namespace {

// The program's desktop colour; some X visuals show it with red and blue
// exchanged.
constexpr std::uint32_t kDesktop = 0x3A6EA5;
constexpr std::uint32_t kDesktopExchanged = 0xA56E3A;
// A point of the application window (800 x 600, centred on the screen
// below the menu bar) that the options dialog, centred too but smaller,
// leaves uncovered: near the window's left edge, below the dialog.
constexpr int kApplicationProbeX = 260;
constexpr int kApplicationProbeY = 700;
// The game's close question stands in the middle of the application window
// (and of the screen): its title bar above the middle, its "Oui" button
// left of the middle below the text. Both are tinted blue, where the
// window's wallpaper under them is a neutral grey.
constexpr int kQuestionTitleDX = -120, kQuestionTitleDY = -37;
constexpr int kQuestionYesDX = -73, kQuestionYesDY = 40;

bool IsTintedBlue(std::uint32_t colour) { return (colour & 0xFF) >= (colour >> 16 & 0xFF) + 8; }

// The environment with the variables replaced or added.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : changes) replaced = replaced || text.rfind(name + "=", 0) == 0;
    if (!replaced) result.push_back(text);
  }
  for (const auto& [name, value] : changes) result.push_back(name + "=" + value);
  return result;
}

}  // namespace

std::filesystem::path UsersFolder(const std::filesystem::path& root) {
  return root / "config" / "Brevane" / "Quorvin" / "Utilisateurs";
}

std::filesystem::path ApplicationIni(const std::filesystem::path& root) { return UsersFolder(root) / "fr_qv.ini"; }

std::filesystem::path WritableDataFolder(const std::filesystem::path& root) {
  return root / "config" / "Brevane" / "Quorvin" / "Data";
}

void LogInAtStart(const std::filesystem::path& root, const std::string& user) {
  // The user's folder with a layout that keeps the application window where
  // the first start put it (800 x 600, centred on the 1280 x 1024 screen);
  // the profile is made at the login. The intro movies, which a click or
  // key would end, are turned off: these tests are about what follows them.
  const std::filesystem::path folder = UsersFolder(root) / user;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / (user + ".lay")) << "[Desktop]\nwidth=1280\nheight=1024\n\n[lobbyroom]\n"
                                          << "Application=240 234 1040 834 1\n";
  std::ofstream(ApplicationIni(root)) << "[language]\nNLA=ENGMESS\n\n[engine]\nbook=mentorfrench.obk\n\n"
                                      << "[settings]\nIntroMovie=0\n\n"
                                      << "[debug]\nauto_login=1\nauto_login_user=" << user << "\n";
}

void SleepBriefly() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

Screen::Screen() {
  if (!mDisplay.IsOpen()) return;
  mWidth = mDisplay.Width();
  mHeight = mDisplay.Height();
}

std::uint32_t Screen::ShownPixel(int x, int y) const { return mDisplay.ShownPixel(x, y); }

void Screen::PressReturnAt(int x, int y) {
  mDisplay.MoveTo(x, y);
  mDisplay.Key("Return");
}

void Screen::PressEscapeAt(int x, int y) {
  mDisplay.MoveTo(x, y);
  mDisplay.Key("Escape");
}

bool ProgramScreen::IsDesktop(std::uint32_t colour) const { return colour == kDesktop || colour == kDesktopExchanged; }

bool ProgramScreen::ShowsTheDesktop() const {
  return IsDesktop(mScreen.ShownPixel(mScreen.Width() / 2, mScreen.Height() - 10));
}

bool ProgramScreen::ShowsTheOptionsDialog() const {
  return ShowsTheDesktop() && !IsDesktop(mScreen.ShownPixel(MiddleX(), MiddleY())) &&
         IsDesktop(mScreen.ShownPixel(kApplicationProbeX, kApplicationProbeY));
}

bool ProgramScreen::ShowsTheApplicationWindow() const {
  return ShowsTheDesktop() && !IsDesktop(mScreen.ShownPixel(kApplicationProbeX, kApplicationProbeY));
}

bool ProgramScreen::ShowsTheCloseQuestion() const {
  return ShowsTheApplicationWindow() &&
         IsTintedBlue(mScreen.ShownPixel(MiddleX() + kQuestionTitleDX, MiddleY() + kQuestionTitleDY)) &&
         IsTintedBlue(mScreen.ShownPixel(YesX(), YesY()));
}

int ProgramScreen::YesX() const { return MiddleX() + kQuestionYesDX; }
int ProgramScreen::YesY() const { return MiddleY() + kQuestionYesDY; }

ProgramHome::ProgramHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "program-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  mRoot = pattern;
  for (const char* folder : {"home", "config", "data", "runtime"}) {
    std::filesystem::create_directories(mRoot / folder);
    chmod((mRoot / folder).c_str(), 0700);
  }
}

ProgramHome::~ProgramHome() {
  std::error_code ignored;
  if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ignored);
}

RunningProgram::RunningProgram() : mOwnHome(std::make_unique<ProgramHome>()), mHome(mOwnHome.get()) {}

RunningProgram::RunningProgram(const ProgramHome& home) : mHome(&home) {}

RunningProgram::RunningProgram(const std::filesystem::path& program) : RunningProgram() { Start(program); }

RunningProgram::RunningProgram(const std::filesystem::path& program, const ProgramHome& home) : RunningProgram(home) {
  Start(program);
}

bool RunningProgram::Start(const std::filesystem::path& program, const Environment& extra) {
  const std::filesystem::path& root = mHome->Root();
  if (root.empty() || mProcess > 0) return false;
  Environment changes = {{"HOME", (root / "home").string()},
                         {"XDG_CONFIG_HOME", (root / "config").string()},
                         {"XDG_DATA_HOME", (root / "data").string()},
                         {"XDG_RUNTIME_DIR", (root / "runtime").string()},
                         {"SDL_AUDIODRIVER", "dummy"}};
  for (const auto& variable : extra) {
    std::erase_if(changes, [&](const auto& change) { return change.first == variable.first; });
    changes.push_back(variable);
  }
  const std::vector<std::string> environment = EnvironmentWith(changes);
  std::vector<char*> variables;
  for (const std::string& entry : environment) variables.push_back(const_cast<char*>(entry.c_str()));
  variables.push_back(nullptr);
  std::string path = program.string();
  char* arguments[] = {path.data(), nullptr};
  pid_t process = -1;
  if (posix_spawn(&process, path.c_str(), nullptr, nullptr, arguments, variables.data()) == 0) mProcess = process;
  return mProcess > 0;
}

RunningProgram::~RunningProgram() {
  if (mProcess > 0 && !mEnded) {
    kill(mProcess, SIGTERM);
    if (WaitForExit(std::chrono::seconds(60)) == -1 && !mEnded) {
      kill(mProcess, SIGKILL);
      waitpid(mProcess, nullptr, 0);
    }
  }
}

std::chrono::milliseconds RunningProgram::CpuTime() const {
  std::ifstream file("/proc/" + std::to_string(mProcess) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The fields after the command's name, which is in parentheses and may
  // hold spaces: user time and system time are the 12th and 13th.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::chrono::milliseconds(-1);
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long user = 0, system = 0;
  for (int index = 1; index <= 13 && fields >> field; ++index) {
    if (index == 12) user = std::atoll(field.c_str());
    if (index == 13) system = std::atoll(field.c_str());
  }
  const long ticks = sysconf(_SC_CLK_TCK);
  return std::chrono::milliseconds((user + system) * 1000 / (ticks > 0 ? ticks : 100));
}

int RunningProgram::WaitForExit(std::chrono::seconds deadline) {
  if (mProcess <= 0 || mEnded) return -1;
  int status = 0;
  const bool ended = WaitUntil(
      [&] {
        const pid_t result = waitpid(mProcess, &status, WNOHANG);
        return result == mProcess || result < 0;
      },
      deadline);
  if (!ended) return -1;
  mEnded = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace programtest
