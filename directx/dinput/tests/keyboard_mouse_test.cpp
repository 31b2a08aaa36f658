// The system keyboard and mouse through the real Win32 path: input
// injected as the screen hands it over reaches the emulation's hooks, and
// the devices buffer what the hooks see.
#include <gtest/gtest.h>

#include <vector>

#include "CHWindow.h"
#include "Displays.h"
#include "HostInput.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "carbon_test_support.h"
#include "dinput_test_support.h"

namespace {

using namespace Vexilon;
using namespace dinputtest;

// Feeds made-up key and mouse events through the host input layer and checks what the DirectInput
// keyboard and mouse report back. The fixture opens and selects one window, routes input to it and
// keeps one root object, from which each test makes its device. Every injected event is followed
// by emptying the message queue, so by the time a test reads the device the event has passed
// through. Tests then compare buffered records, the immediate state or the returned codes. Routing
// and input state are shared beyond the fixture, so they are put back after each test.
constexpr std::uint16_t kMacKeyA = 0;
constexpr std::uint16_t kMacKeyB = 11;
constexpr std::uint16_t kMacKeyC = 8;
constexpr std::uint16_t kMacKeyD = 2;
constexpr std::uint16_t kMacReturn = 36;
constexpr std::uint16_t kMacKeypadEnter = 76;
constexpr DWORD kDikA = 0x1E;
constexpr DWORD kDikB = 0x30;
constexpr DWORD kDikC = 0x2E;
constexpr DWORD kDikD = 0x20;
constexpr DWORD kDikReturn = 0x1C;
// This is kDikReturn with bit 0x80 added: 0x1C + 0x80 = 0x9C. It is also an index into the
// 256-byte keyboard state.
constexpr DWORD kDikNumpadEnter = 0x9C;

class SystemDeviceTest : public carbontest::FakeClockTest {
 protected:
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    WNDCLASSA record{};
    record.lpfnWndProc = DefWindowProcA;
    record.lpszClassName = "InputTest";
    ASSERT_NE(RegisterClassA(&record), 0);
    // The window spans x 100 to 500 and y 100 to 400, so the mouse positions used below, such as
    // (200, 200) and (210, 220), fall inside it.
    window_ = CreateWindowExA(0, "InputTest", "Input", WS_CAPTION | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    // Buffered() asks for foreground access, which DirectInput ties to the window being the active
    // one, so the selection has to come before a device is acquired.
    SelectWindow(Wyndle::GetWindowRef(window_));
    // Clears what creating and selecting the window queued, so a test starts with an empty queue.
    Drain();
    root_ = MakeRoot();
  }
  void TearDown() override {
    // Devices are locals of the test bodies and are already gone here; the root follows before the
    // window they were given is destroyed.
    root_.reset();
    DestroyWindow(window_);
    UnregisterClassA("InputTest", nullptr);
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    CHWindow::GetMouseState(true);
    Drain();
    FakeClockTest::TearDown();
  }

  // Messages are removed and dropped without being dispatched, until PeekMessageA finds none.
  static void Drain() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  static void Key(carbonhost::KeyAction action, std::uint16_t code) {
    carbonhost::TranslateKeyInput({action, code});
    Drain();
  }
  // One press makes two records at the key's offset: data 0x80 for down, then 0 for up.
  static void Press(std::uint16_t code) {
    Key(carbonhost::KeyAction::kDown, code);
    Key(carbonhost::KeyAction::kUp, code);
  }
  // The position and the motion are passed separately, so a caller must keep them consistent:
  // after (200, 200), a move to (207, 197) has the delta (7, -3).
  static void Mouse(carbonhost::MouseAction action, CGPoint at, CGPoint delta) {
    carbonhost::TranslateMouseInput({action, at, delta, kEventMouseButtonPrimary});
    Drain();
  }

  // A device of the GUID, cooperating with the window, buffering `size`
  // records and acquired.
  Device Buffered(const GUID& guid, DWORD size) {
    // The order matters: DirectInput wants the cooperative level and the buffer size settled
    // before Acquire. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    Device device = MakeDevice(*root_, guid);
    EXPECT_EQ(device->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    const DIPROPDWORD buffer = DwordProperty(size);
    EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph), DI_OK);
    EXPECT_EQ(device->Acquire(), DI_OK);
    return device;
  }

  // The count goes in as the room available and comes back as the number of records delivered, to
  // which the vector is then cut. Flags of 0 remove the records from the device; DIGDD_PEEK leaves
  // them.
  static std::vector<DIDEVICEOBJECTDATA> Take(IDirectInputDevice8A& device, DWORD room, HRESULT expected,
                                              DWORD flags = 0) {
    std::vector<DIDEVICEOBJECTDATA> records(room);
    DWORD count = room;
    EXPECT_EQ(device.GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records.data(), &count, flags), expected);
    records.resize(count);
    return records;
  }

  // Leaves out time stamps and sequence numbers, so that tests can compare against fixed lists.
  static std::vector<std::pair<DWORD, DWORD>> OffsetsAndData(const std::vector<DIDEVICEOBJECTDATA>& records) {
    std::vector<std::pair<DWORD, DWORD>> pairs;
    for (const auto& r : records) pairs.emplace_back(r.dwOfs, r.dwData);
    return pairs;
  }

  HWND window_ = nullptr;
  Root root_;
};

using Pairs = std::vector<std::pair<DWORD, DWORD>>;

TEST_F(SystemDeviceTest, AFullBufferKeepsTheNewestRecordsAndSaysItOverflowed) {
  Device keyboard = Buffered(GUID_SysKeyboard, 3);
  Key(carbonhost::KeyAction::kDown, kMacKeyA);
  Key(carbonhost::KeyAction::kDown, kMacKeyB);
  Key(carbonhost::KeyAction::kDown, kMacKeyC);
  Key(carbonhost::KeyAction::kDown, kMacKeyD);
  // Four downs into room for three: A, the oldest, is pushed out and B, C, D remain. The overflow
  // is told by the return code of the read that still delivers them.
  EXPECT_EQ(OffsetsAndData(Take(*keyboard, 10, DI_BUFFEROVERFLOW)), (Pairs{{kDikB, 0x80}, {kDikC, 0x80}, {kDikD, 0x80}}));
  // The read above both emptied the buffer and cleared the overflow, so the next one is a plain
  // DI_OK with nothing in it.
  EXPECT_TRUE(Take(*keyboard, 10, DI_OK).empty());
  for (std::uint16_t code : {kMacKeyA, kMacKeyB, kMacKeyC, kMacKeyD}) Key(carbonhost::KeyAction::kUp, code);
}

TEST_F(SystemDeviceTest, PeekingLeavesTheRecordsForTheNextRead) {
  Device keyboard = Buffered(GUID_SysKeyboard, 8);
  Press(kMacKeyA);
  const auto peeked = Take(*keyboard, 10, DI_OK, DIGDD_PEEK);
  ASSERT_EQ(peeked.size(), 2u);
  const auto taken = Take(*keyboard, 10, DI_OK);
  ASSERT_EQ(taken.size(), 2u);
  // Equal sequence numbers show that the second read returned the same records, not new ones.
  EXPECT_EQ(taken[0].dwSequence, peeked[0].dwSequence);
  EXPECT_EQ(OffsetsAndData(taken), (Pairs{{kDikA, 0x80}, {kDikA, 0}}));
}

TEST_F(SystemDeviceTest, AutoRepeatAddsNothing) {
  Device keyboard = Buffered(GUID_SysKeyboard, 8);
  Key(carbonhost::KeyAction::kDown, kMacKeyA);
  Key(carbonhost::KeyAction::kRepeat, kMacKeyA);
  Key(carbonhost::KeyAction::kRepeat, kMacKeyA);
  Key(carbonhost::KeyAction::kUp, kMacKeyA);
  // Four events went in, but only the two that change the key's state come out.
  EXPECT_EQ(OffsetsAndData(Take(*keyboard, 10, DI_OK)), (Pairs{{kDikA, 0x80}, {kDikA, 0}}));
}

TEST_F(SystemDeviceTest, ReturnAndKeypadEnterAreDifferentKeysInBufferAndState) {
  Device keyboard = Buffered(GUID_SysKeyboard, 8);
  Press(kMacReturn);
  Press(kMacKeypadEnter);
  EXPECT_EQ(OffsetsAndData(Take(*keyboard, 10, DI_OK)),
            (Pairs{{kDikReturn, 0x80}, {kDikReturn, 0}, {kDikNumpadEnter, 0x80}, {kDikNumpadEnter, 0}}));
  // The buffer was emptied above and both keys are up again, so the state read next can show only
  // this held key.
  Key(carbonhost::KeyAction::kDown, kMacKeypadEnter);
  BYTE keys[256];
  ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
  EXPECT_EQ(keys[kDikNumpadEnter], 0x80);
  EXPECT_EQ(keys[kDikReturn], 0);
  Key(carbonhost::KeyAction::kUp, kMacKeypadEnter);
}

TEST_F(SystemDeviceTest, NothingIsHandedOutWhileUnacquired) {
  Device keyboard = Buffered(GUID_SysKeyboard, 8);
  ASSERT_EQ(keyboard->Unacquire(), DI_OK);
  // Pressed while unacquired, to show below that only reading is refused, not recording.
  Press(kMacKeyA);
  DIDEVICEOBJECTDATA record{};
  DWORD count = 1;
  EXPECT_EQ(keyboard->GetDeviceData(sizeof record, &record, &count, 0), DIERR_NOTACQUIRED);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
  // The down and up from the unacquired time are still delivered, so neither Unacquire nor a fresh
  // Acquire empties the buffer.
  EXPECT_EQ(Take(*keyboard, 10, DI_OK).size(), 2u);
}

TEST_F(SystemDeviceTest, ADiagonalMoveGivesXThenYWithConsecutiveSequenceNumbers) {
  Device mouse = Buffered(GUID_SysMouse, 16);
  DIPROPDWORD relative = DwordProperty(DIPROPAXISMODE_REL);
  ASSERT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &relative.diph), DI_OK);
  Mouse(carbonhost::MouseAction::kMoved, {200, 200}, {5, 0});
  Mouse(carbonhost::MouseAction::kMoved, {207, 197}, {7, -3});
  const auto records = Take(*mouse, 10, DI_OK);
  // The first move has no Y part and gives one record, X 5. The second gives X 7 at offset 0 and
  // then Y -3 at offset 4, the negative value stored as an unsigned DWORD.
  EXPECT_EQ(OffsetsAndData(records), (Pairs{{0, 5}, {0, 7}, {4, static_cast<DWORD>(-3)}}));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].dwSequence, records[1].dwSequence + 1);
  // Starts from 99, so a call that reports success without writing the mode would fail the
  // comparison.
  DIPROPDWORD mode = DwordProperty(99);
  ASSERT_EQ(mouse->GetProperty(DIPROP_AXISMODE, &mode.diph), DI_OK);
  EXPECT_EQ(mode.dwData, DIPROPAXISMODE_REL);
}

TEST_F(SystemDeviceTest, ButtonsGiveTheirOffsetsAndTheStateHoldsTheMotion) {
  Device mouse = Buffered(GUID_SysMouse, 16);
  Mouse(carbonhost::MouseAction::kMoved, {210, 220}, {10, 20});
  Mouse(carbonhost::MouseAction::kDown, {210, 220}, {0, 0});
  Mouse(carbonhost::MouseAction::kUp, {210, 220}, {0, 0});
  const auto records = Take(*mouse, 10, DI_OK);
  ASSERT_EQ(records.size(), 4u);
  // The move took records 0 and 1, one per axis, so the button is in 2 and 3. Offset 12 is the
  // first button of DIMOUSESTATE, after three 4-byte axes.
  EXPECT_EQ(OffsetsAndData({records[2], records[3]}), (Pairs{{12, 0x80}, {12, 0}}));
  DIMOUSESTATE state{};
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  // Taking the buffered records did not use up the motion: the state still holds the full 10 and
  // 20.
  EXPECT_EQ(state.lX, 10);
  EXPECT_EQ(state.lY, 20);
}

TEST_F(SystemDeviceTest, CooperativeLevelsNeedBothChoicesAndAWindow) {
  Device keyboard = MakeDevice(*root_, GUID_SysKeyboard);
  // Exclusive is chosen but neither foreground nor background, so the call is refused. The missing
  // window below gives a different code.
  EXPECT_EQ(keyboard->SetCooperativeLevel(window_, DISCL_EXCLUSIVE), static_cast<HRESULT>(0x80000003));
  EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND),
            static_cast<HRESULT>(0x80000006));
  EXPECT_EQ(keyboard->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
}

TEST_F(SystemDeviceTest, TheCallersSizesBoundWhatIsWritten) {
  Device keyboard = Buffered(GUID_SysKeyboard, 8);
  Press(kMacKeyA);
  // A record size below the record: refused, nothing written.
  DIDEVICEOBJECTDATA one{};
  DWORD count = 1;
  // Sixteen bytes cover the first four DWORDs of a record but not uAppData. The refusal also
  // leaves both records of the press in the buffer for the next read.
  EXPECT_EQ(keyboard->GetDeviceData(16, &one, &count, 0), static_cast<HRESULT>(0x80000003));
  // A larger record size: records at that stride, the rest cleared.
  struct Wide {
    DIDEVICEOBJECTDATA data;
    DWORD extra;
  } wide[2];
  // The fill pattern makes untouched memory visible: extra can be 0 afterwards only if the call
  // cleared it.
  std::memset(wide, 0xAB, sizeof wide);
  count = 2;
  ASSERT_EQ(keyboard->GetDeviceData(sizeof(Wide), &wide[0].data, &count, 0), DI_OK);
  ASSERT_EQ(count, 2u);
  // The second record is the key's release, found at sizeof(Wide) from the first, which proves the
  // stride.
  EXPECT_EQ(wide[1].data.dwOfs, kDikA);
  EXPECT_EQ(wide[1].data.dwData, 0u);
  EXPECT_EQ(wide[0].extra, 0u);
  // A property record smaller than the stored one is refused untouched.
  DIPROPHEADER small{sizeof(DIPROPHEADER), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  EXPECT_EQ(keyboard->GetProperty(DIPROP_BUFFERSIZE, &small), static_cast<HRESULT>(0x80000003));
  EXPECT_EQ(small.dwSize, sizeof(DIPROPHEADER));
  DIPROPDWORD whole = DwordProperty(0);
  ASSERT_EQ(keyboard->GetProperty(DIPROP_BUFFERSIZE, &whole.diph), DI_OK);
  EXPECT_EQ(whole.dwData, 8u);
  // The mouse state needs its 16 bytes.
  Device mouse = MakeDevice(*root_, GUID_SysMouse);
  BYTE twelve[12] = {};
  // Twelve bytes would hold the three axes but no buttons. The size is refused even though this
  // device was never acquired.
  EXPECT_EQ(mouse->GetDeviceState(sizeof twelve, twelve), static_cast<HRESULT>(0x80000003));
}

TEST_F(SystemDeviceTest, AMissingPropertyIsNotFound) {
  Device keyboard = MakeDevice(*root_, GUID_SysKeyboard);
  DIPROPDWORD buffer = DwordProperty(0);
  // No buffer size was set on this device, and that is reported as not found instead of as a size
  // of 0.
  EXPECT_EQ(keyboard->GetProperty(DIPROP_BUFFERSIZE, &buffer.diph), DIERR_NOTFOUND);
  DIDEVCAPS caps{};
  ASSERT_EQ(keyboard->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwDevType, 0x13u);
  EXPECT_EQ(caps.dwButtons, 256u);
}

}  // namespace
