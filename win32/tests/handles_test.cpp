/*
 * Checks that a handle names its object for exactly as long as the object holds a reference, and
 * that the calls taking handles refuse the rest. Objects start with one reference: DuplicateHandle
 * adds one, while CloseHandle and Release each give one back. The last error is shared state too,
 * so tests set it to a known value before the call whose effect on it they check.
 */
#include <vector>

#include "CHSyncObject.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "win32_test_support.h"

namespace win32test {
namespace {

// A handle object of a kind that has no class of its own yet.
class TestObject : public CHObject {
 public:
  // Font is the default type, so lookups by kHandleFont match and lookups by kHandleBrush must
  // miss unless a test passes that type itself.
  explicit TestObject(const CString& name = CString(), HandleType type = kHandleFont) : CHObject(type, name) {}
};

using Win32HandlesTest = Win32Test;

TEST_F(Win32HandlesTest, HandleIsValidExactlyWhileItsObjectLives) {
  EXPECT_FALSE(CHObject::IsValid(nullptr));
  auto* object = new TestObject;
  const HANDLE handle = object->GetHandle();
  EXPECT_TRUE(CHObject::IsValid(handle));
  EXPECT_EQ(CHObject::FromHandle(handle), object);
  EXPECT_EQ(CHObject::FromHandle(handle, kHandleFont), object);
  EXPECT_EQ(CHObject::FromHandle(handle, kHandleBrush), nullptr);
  object->Release();
  EXPECT_FALSE(CHObject::IsValid(handle));
  EXPECT_FALSE(CHObject::IsValid(reinterpret_cast<HANDLE>(0x1234)));  // never handed out
}

// Objects made one after another often reuse the memory of the last one
// destroyed: a stale handle must stay invalid all the same.
TEST_F(Win32HandlesTest, StaleHandleNeverNamesALaterObject) {
  std::vector<HANDLE> stale;
  for (int round = 0; round < 50; ++round) {
    auto* object = new TestObject;
    // The new handle is compared while its object is alive, before it joins the stale list, so by
    // the last round it has been checked against 49 earlier ones.
    for (HANDLE old : stale) ASSERT_NE(object->GetHandle(), old);
    stale.push_back(object->GetHandle());
    object->Release();
  }
  auto* later = new TestObject;
  for (HANDLE old : stale) {
    EXPECT_FALSE(CHObject::IsValid(old));
    EXPECT_FALSE(CloseHandle(old));
  }
  EXPECT_EQ(later->GetRetainCount(), 1u);  // no stale close reached it
  later->Release();
}

TEST_F(Win32HandlesTest, FindByNameFindsOnlyLiveNamedObjectsOfTheType) {
  // This live object without a name gives the lookup by empty name something it could wrongly
  // match.
  auto* unnamed = new TestObject;
  EXPECT_EQ(CHObject::FindByName(kHandleFont, CString()), nullptr);
  auto* first = new TestObject(CString("twin"));
  auto* second = new TestObject(CString("twin"));
  auto* otherType = new TestObject(CString("twin"), kHandleBrush);
  EXPECT_EQ(CHObject::FindByName(kHandleFont, CString("twin")), first);  // the older of two
  EXPECT_EQ(CHObject::FindByName(kHandleBrush, CString("twin")), otherType);
  EXPECT_EQ(CHObject::FindByName(kHandleFont, CString("Twin")), nullptr);  // names are case-sensitive
  // Releasing the older twin must also drop it from whatever the last lookup remembered; otherwise
  // the next search would return a destroyed object instead of the second twin.
  first->Release();                                                        // the cached result dies
  EXPECT_EQ(CHObject::FindByName(kHandleFont, CString("twin")), second);
  second->Release();
  EXPECT_EQ(CHObject::FindByName(kHandleFont, CString("twin")), nullptr);
  otherType->Release();
  unnamed->Release();
}

TEST_F(Win32HandlesTest, CloseHandleRejectsNullAndInvalidValueWithoutTouchingTheLastError) {
  SetLastError(1234);
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetLastError(), 1234u);
}

TEST_F(Win32HandlesTest, CloseHandleOfANonReleasableObjectChangesNothing) {
  auto* stock = new TestObject;
  stock->SetReleasable(false);
  // The close reports success but drops no reference, so the count stays at the 1 it had from
  // creation.
  EXPECT_TRUE(CloseHandle(stock->GetHandle()));
  EXPECT_EQ(stock->GetRetainCount(), 1u);
  stock->Release();
}

// Every kind of handle the kernel makes duplicates and closes alike: the
// duplicate is the same handle, and the object lives until both are closed.
TEST_F(Win32HandlesTest, DuplicateHandleOfEveryKindNeedsTwoCloses) {
  struct Kind {
    const char* name;
    HANDLE (*make)();
  };
  const Kind kinds[] = {
      {"event", [] { return CreateEventA(nullptr, FALSE, FALSE, nullptr); }},
      {"semaphore", [] { return CreateSemaphoreA(nullptr, 1, 1, nullptr); }},
      {"mutex", [] { return CreateMutexA(nullptr, FALSE, nullptr); }},
      {"thread", [] { return CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr); }},
      {"hook",
       [] {
         // The cast makes the lambda's deduced return type HANDLE, which its conversion to the
         // plain function pointer in Kind requires.
         return static_cast<HANDLE>(SetWindowsHookExA(WH_MOUSE, [](int, WPARAM, LPARAM) -> LRESULT { return 0; },
                                                      nullptr, 0));
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const HANDLE handle = kind.make();
    ASSERT_TRUE(CHObject::IsValid(handle));
    HANDLE duplicate = nullptr;
    ASSERT_TRUE(DuplicateHandle(nullptr, handle, nullptr, &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(duplicate, handle);
    // This gives back only one of the two references, so the equal value in duplicate must still
    // be valid afterwards.
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_TRUE(CHObject::IsValid(duplicate));
    EXPECT_TRUE(CloseHandle(duplicate));
    // A thread keeps its object until it has run to its end.
    RunThreadsUntil([&] { return !CHObject::IsValid(handle); });
  }
}

TEST_F(Win32HandlesTest, StaleAndForeignHandlesAreRefusedWithInvalidHandle) {
  const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // After this close the event's handle is stale, while the other value in the loop never belonged
  // to an object; both must fail in the same way.
  ASSERT_TRUE(CloseHandle(event));
  const HANDLE foreign = reinterpret_cast<HANDLE>(0x7777);
  for (HANDLE bad : {event, foreign}) {
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    // A marker value: a refused duplication must leave the caller's target as it was, not set it
    // to null.
    HANDLE target = reinterpret_cast<HANDLE>(0x99);
    EXPECT_FALSE(DuplicateHandle(nullptr, bad, nullptr, &target, 0, FALSE, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(target, reinterpret_cast<HANDLE>(0x99));
  }
}

TEST_F(Win32HandlesTest, DuplicateWithoutATargetMakesNoReference) {
  auto* object = new TestObject;
  // With nowhere to store the duplicate the call still succeeds, and even DUPLICATE_CLOSE_SOURCE
  // does not take away the source's reference.
  EXPECT_TRUE(DuplicateHandle(nullptr, object->GetHandle(), nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE));
  EXPECT_EQ(object->GetRetainCount(), 1u);
  object->Release();
}

TEST_F(Win32HandlesTest, LastErrorIsOneWordForEveryThread) {
  SetLastError(183);
  DWORD seen = 0;
  const HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID seenOut) -> DWORD {
        *static_cast<DWORD*>(seenOut) = GetLastError();
        SetLastError(5);
        return 0;
      },
      &seen, 0, nullptr);
  // The wait must come before seen is read, since the thread writes into this stack variable. The
  // thread reads the 183 set here and the caller then reads the thread's 5, so neither creating
  // the thread nor waiting may change the last error.
  WaitForSingleObject(thread, INFINITE);
  EXPECT_EQ(seen, 183u);
  EXPECT_EQ(GetLastError(), 5u);
  CloseHandle(thread);
}

}  // namespace
}  // namespace win32test
