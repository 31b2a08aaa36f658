// Window classes: registration, lookup by name or atom, shadowing
// registrations and class values.
#include <gtest/gtest.h>

#include "CHWindowClass.h"
#include "WinClasses.h"
#include "WinMessages.h"

namespace win32test {
namespace {

LRESULT CALLBACK QuietProcedure(HWND, UINT, WPARAM, LPARAM) { return 0; }
// Answers 7 where QuietProcedure answers 0, so a result tells which of the two was called.
LRESULT CALLBACK OtherProcedure(HWND, UINT, WPARAM, LPARAM) { return 7; }

const auto kBrush = reinterpret_cast<HBRUSH>(6);  // COLOR_WINDOW + 1

// Gives the fields values other than zero, so a lookup that fails to copy one of them is noticed.
// The style can be chosen to tell two registrations of one name apart.
WNDCLASSA ClassRecord(LPCSTR name, UINT style = CS_HREDRAW) {
  WNDCLASSA windowClass{};
  windowClass.style = style;
  windowClass.lpfnWndProc = QuietProcedure;
  windowClass.cbWndExtra = 8;
  windowClass.hbrBackground = kBrush;
  windowClass.lpszMenuName = "MainMenu";
  windowClass.lpszClassName = name;
  return windowClass;
}

// Window calls take an atom in place of a name as a pointer whose value is the small number
// itself; it must not be read as a string.
LPCSTR AtomName(ATOM atom) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(atom)); }

TEST(WindowClassesTest, NamesAreFoundWithoutCaseAndByAtom) {
  const WNDCLASSA record = ClassRecord("QuorvinPanel");
  const ATOM atom = RegisterClassA(&record);
  ASSERT_NE(atom, 0);
  for (LPCSTR name : {"QuorvinPanel", "quorvinpanel", "QUORVINPANEL", AtomName(atom)}) {
    // Starts empty for each spelling, so that fields from the previous lookup cannot make this one
    // pass.
    WNDCLASSA found{};
    ASSERT_TRUE(GetClassInfoA(nullptr, name, &found));
    EXPECT_EQ(found.style, CS_HREDRAW);
    EXPECT_EQ(found.cbWndExtra, 8);
    EXPECT_EQ(found.hbrBackground, kBrush);
    // The name comes back as it was registered, whatever the case of the name asked for.
    EXPECT_STREQ(found.lpszClassName, "QuorvinPanel");
    EXPECT_STREQ(found.lpszMenuName, "MainMenu");
    // The procedure value is a record that calls the class procedure.
    EXPECT_NE(found.lpfnWndProc, &QuietProcedure);
    EXPECT_NE(CWindowProcedure::FromValue(found.lpfnWndProc), nullptr);
  }
  // One letter short of the name: a prefix must not match.
  EXPECT_FALSE(GetClassInfoA(nullptr, "QuorvinPane", nullptr));
  EXPECT_TRUE(UnregisterClassA("quorvinPANEL", nullptr));
  EXPECT_FALSE(GetClassInfoA(nullptr, "QuorvinPanel", nullptr));
  EXPECT_FALSE(UnregisterClassA("QuorvinPanel", nullptr));
}

TEST(WindowClassesTest, ASecondRegistrationIsFoundOnceTheFirstIsGone) {
  const WNDCLASSA first = ClassRecord("Twice", CS_HREDRAW);
  const WNDCLASSA second = ClassRecord("Twice", CS_VREDRAW);
  const ATOM firstAtom = RegisterClassA(&first);
  const ATOM secondAtom = RegisterClassA(&second);
  EXPECT_GT(secondAtom, firstAtom);
  WNDCLASSEXA found{};
  // Both registrations are in place, and the earlier one answers for the name.
  ASSERT_TRUE(GetClassInfoExA(nullptr, "twice", &found));
  EXPECT_EQ(found.style, CS_HREDRAW);
  // Each call removes one registration, the one a lookup would find. The second class then shows
  // through, and a third call finds nothing left.
  ASSERT_TRUE(UnregisterClassA("Twice", nullptr));
  ASSERT_TRUE(GetClassInfoExA(nullptr, "twice", &found));
  EXPECT_EQ(found.style, CS_VREDRAW);
  ASSERT_TRUE(UnregisterClassA("Twice", nullptr));
  EXPECT_FALSE(UnregisterClassA("Twice", nullptr));
}

TEST(WindowClassesTest, AClassHeldElsewhereOutlivesItsRegistrationButIsNotFound) {
  const WNDCLASSA record = ClassRecord("Held");
  const ATOM atom = RegisterClassA(&record);
  CHWindowClass* held = CHWindowClass::FindClass(nullptr, CWinResourceID("Held"));
  ASSERT_NE(held, nullptr);
  // FindClass is used here as giving no reference of its own, so the test takes one to keep the
  // object past its unregistration.
  held->Retain();
  ASSERT_TRUE(UnregisterClassA("Held", nullptr));
  // A second unregistration must not drop the holder's reference.
  EXPECT_FALSE(UnregisterClassA("Held", nullptr));
  EXPECT_EQ(held->GetAtom(), atom);
  // Read while the object still exists; the Release below drops the last reference, after which
  // the handle must be invalid.
  const HANDLE handle = held->GetHandle();
  held->Release();
  EXPECT_FALSE(CHObject::IsValid(handle));
}

TEST(WindowClassesTest, ClassValuesFollowTheFieldsBothWays) {
  WNDCLASSEXW record{};
  record.cbSize = sizeof(record);
  record.style = CS_DBLCLKS;
  record.lpfnWndProc = QuietProcedure;
  record.hbrBackground = kBrush;
  // Spelt out as WCHAR units, since the width of an L"" literal follows wchar_t, which differs
  // between platforms.
  static const WCHAR kName[] = {'W', 'i', 'd', 'e', 0};
  record.lpszClassName = kName;
  // A menu can be named by a number carried in the pointer. It must come back as 101 below and not
  // be treated as text.
  record.lpszMenuName = reinterpret_cast<LPCWSTR>(std::uintptr_t{101});
  const ATOM atom = RegisterClassExW(&record);
  CHWindowClass* windowClass = CHWindowClass::FindClass(nullptr, CWinResourceID("WIDE"));
  ASSERT_NE(windowClass, nullptr);
  EXPECT_EQ(windowClass->GetClassNameA(), CString("Wide"));
  EXPECT_EQ(windowClass->GetValue(GCW_ATOM), atom);
  EXPECT_EQ(windowClass->GetValue(GCL_STYLE), static_cast<LONG_PTR>(CS_DBLCLKS));
  EXPECT_EQ(windowClass->GetValue(GCL_MENUNAME), 101);
  EXPECT_EQ(windowClass->GetValue(GCL_HBRBACKGROUND), 6);
  EXPECT_EQ(windowClass->GetValue(GCL_HICONSM), 0);
  EXPECT_EQ(windowClass->GetValue(12), 0);  // extra bytes never set

  // The last argument tells whether the value comes from a wide caller; false makes the menu name
  // below a narrow string and the procedure a narrow one.
  windowClass->SetValue(GCL_STYLE, CS_OWNDC, false);
  windowClass->SetValue(GCL_HBRBACKGROUND, 3, false);
  windowClass->SetValue(12, -5, false);
  windowClass->SetValue(GCL_MENUNAME, reinterpret_cast<LONG_PTR>("Other"), false);
  EXPECT_EQ(windowClass->GetClassStyle(), CS_OWNDC);
  EXPECT_EQ(windowClass->GetBackgroundBrush(), reinterpret_cast<HBRUSH>(3));
  EXPECT_EQ(windowClass->GetValue(12), -5);
  EXPECT_STREQ(reinterpret_cast<LPCSTR>(windowClass->GetValue(GCL_MENUNAME)), "Other");

  // A new procedure becomes a record of the width it was set with.
  windowClass->SetValue(GCL_WNDPROC, reinterpret_cast<LONG_PTR>(&OtherProcedure), false);
  // The value read back stands for a record, so it is called through CallWindowProcA and not
  // directly. The answer 7 shows that the new procedure has replaced QuietProcedure.
  const auto value = reinterpret_cast<WNDPROC>(windowClass->GetValue(GCL_WNDPROC));
  EXPECT_EQ(CWindowProcedure::FromValue(value), windowClass->GetWindowProcedure());
  EXPECT_FALSE(windowClass->GetWindowProcedure()->IsUnicode());
  EXPECT_EQ(CallWindowProcA(value, nullptr, WM_NULL, 0, 0), 7);
  // Registrations last for the whole process, so the name is freed for whatever runs next.
  UnregisterClassA("Wide", nullptr);
}

}  // namespace
}  // namespace win32test
