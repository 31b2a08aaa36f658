// Messages from outside driven into the tree view: each step is three
// bytes, a kind and a 16-bit argument (little-endian). Item handles come
// from the tree's own answers (live or deleted since), the TVI_ values,
// null and made-up addresses. Whatever the order, the tree must touch only
// its live items.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "tree_view.h"

namespace {

// Far longer than the 16 bytes GetItem offers, so callback text has to be cut to fit.
const std::string gCallbackText(600, 'c');

// Supplies text and child counts for callback items by pointing the request at the shared string;
// the 0 returned lets selection and expansion changes go ahead.
LRESULT CALLBACK QuietParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NOTIFY) return DefWindowProcA(window, message, wParam, lParam);
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header->code == TVN_GETDISPINFOA) {
    auto* info = reinterpret_cast<NMTVDISPINFOA*>(lParam);
    info->item.pszText = const_cast<char*>(gCallbackText.c_str());
    info->item.cChildren = -1;
  }
  return 0;
}

// Made once and kept for all inputs. The tree class is registered here too, and the call sits
// among the arguments that create the tree, so registration comes first.
HWND Parent() {
  static const HWND parent = [] {
    RegisterTVWnd(GetModuleHandleA(nullptr));
    WNDCLASSA record{};
    record.lpfnWndProc = QuietParent;
    record.lpszClassName = "TreeFuzz";
    RegisterClassA(&record);
    return CreateWindowExA(0, "TreeFuzz", "", 0, 0, 40, 300, 200, nullptr, nullptr, nullptr, nullptr);
  }();
  return parent;
}

// Turns steps into tree messages. Handles the tree returns are kept even after their items are
// deleted, so later steps can send stale ones.
class Driver {
 public:
  explicit Driver(HWND tree) : tree_(tree) {}

  void Step(std::uint8_t kind, std::uint16_t argument) {
    switch (kind % 14) {
      case 0: Insert(argument); break;
      case 1: Send(TVM_DELETEITEM, 0, Pick(argument)); break;
      // The low two bits are the action, bit 2 adds the reset flag and the rest picks the item: 13
      // gives TVE_COLLAPSE with reset on Pick(1).
      case 2: Send(TVM_EXPAND, (argument & 0x3) | (argument & 0x4 ? TVE_COLLAPSERESET : 0), Pick(argument >> 3)); break;
      // Codes 0 to 10 run from TVGN_ROOT to TVGN_LASTVISIBLE, including ones that are no selection
      // action.
      case 3: Send(TVM_SELECTITEM, argument % 11, Pick(argument >> 4)); break;
      case 4: Remember(Send(TVM_GETNEXTITEM, argument % 11, Pick(argument >> 4))); break;
      case 5: GetItem(argument); break;
      case 6: SetItem(argument); break;
      case 7: Send(TVM_ENSUREVISIBLE, 0, Pick(argument)); break;
      case 8: GetItemRect(argument); break;
      // Keys 33 to 41: the paging, Home, End and arrow keys, then VK_SELECT.
      case 9: SendMessageA(tree_, WM_KEYDOWN, 33 + argument % 9, 0); break;
      case 10: {
        // Low byte x, high byte y, each up to 255, so clicks also land outside the 120 by 90 tree:
        // 0x3214 is a single click at (20, 50).
        const LPARAM point = (argument & 0xFF) | ((argument >> 8) << 16);
        SendMessageA(tree_, argument & 1 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, 0, point);
        break;
      }
      // Sign-extended so that negative indents occur: 0xFFFF arrives as -1.
      case 11: SendMessageA(tree_, TVM_SETINDENT, static_cast<WPARAM>(static_cast<std::int16_t>(argument)), 0); break;
      case 12: SendMessageA(tree_, argument & 1 ? WM_VSCROLL : WM_HSCROLL, argument >> 1 & 7, 0); break;
      default:
        // UpdateWindow paints only when some area is invalid.
        InvalidateRect(tree_, nullptr, TRUE);
        UpdateWindow(tree_);
        break;
    }
  }

 private:
  LRESULT Send(UINT message, WPARAM wParam, HTREEITEM item) {
    return SendMessageA(tree_, message, wParam, reinterpret_cast<LPARAM>(item));
  }
  void Remember(LRESULT handle) {
    if (handle != 0) seen_.push_back(reinterpret_cast<HTREEITEM>(handle));
  }
  // The choices are the seen handles followed by six special values, so the divisor is never zero.
  // With two handles seen, argument 9 gives the second handle, 10 gives null and 15 the made-up
  // address 0xF0017.
  HTREEITEM Pick(std::uint16_t argument) const {
    const std::size_t choices = seen_.size() + 6;
    const std::size_t choice = argument % choices;
    if (choice < seen_.size()) return seen_[choice];
    switch (choice - seen_.size()) {
      case 0: return nullptr;
      case 1: return TVI_ROOT;
      case 2: return TVI_FIRST;
      case 3: return TVI_LAST;
      case 4: return TVI_SORT;
      default: return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(argument) * 0x10001u + 8);
    }
  }
  // The low byte picks the parent and the high byte the item to insert after; the same bits also
  // choose callback text, children and image, and the state.
  void Insert(std::uint16_t argument) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = Pick(argument & 0xFF);
    insert.hInsertAfter = Pick(argument >> 8);
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_IMAGE | TVIF_STATE;
    insert.item.pszText = argument & 0x10 ? LPSTR_TEXTCALLBACKA : const_cast<char*>("item");
    insert.item.cChildren = argument & 0x20 ? -1 : 0;
    insert.item.iImage = argument & 0x40 ? -1 : 0;
    insert.item.state = argument;
    insert.item.stateMask = argument >> 3;
    Remember(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  void GetItem(std::uint16_t argument) {
    char buffer[16];
    TVITEMA item{};
    item.mask = argument & 0x7F;
    item.hItem = Pick(argument >> 7);
    item.pszText = buffer;
    // The stated size is the whole buffer or just 2, which leaves room for one character and the
    // terminator.
    item.cchTextMax = argument & 0x80 ? sizeof buffer : 2;
    SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  void SetItem(std::uint16_t argument) {
    TVITEMA item{};
    item.mask = argument & 0x7F;
    item.hItem = Pick(argument >> 7);
    item.pszText = argument & 0x80 ? LPSTR_TEXTCALLBACKA : const_cast<char*>("changed");
    item.state = argument >> 2;
    item.stateMask = argument >> 4;
    item.cChildren = argument & 0x100 ? -1 : 1;
    SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  void GetItemRect(std::uint16_t argument) {
    RECT rect{};
    const HTREEITEM item = Pick(argument >> 1);
    // TVM_GETITEMRECT reads the item handle from the start of the rectangle it then fills.
    std::memcpy(&rect, &item, sizeof item);
    SendMessageA(tree_, TVM_GETITEMRECT, argument & 1, reinterpret_cast<LPARAM>(&rect));
  }

  HWND tree_;
  std::vector<HTREEITEM> seen_;
};

}  // namespace

// The first byte gives three tree style bits, then each three bytes make a step; a shorter tail is
// ignored. Eight bytes give two steps, at 1 and 4.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const LONG style = WS_CHILD | WS_VSCROLL | WS_HSCROLL | static_cast<LONG>(size > 0 ? data[0] & 7 : 0);
  const HWND tree = CreateWindowExA(0, "CGUITreeViewWnd", "", style, 0, 0, 120, 90, Parent(), nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
  if (tree == nullptr) return 0;
  Driver driver(tree);
  for (std::size_t at = 1; at + 3 <= size; at += 3) {
    driver.Step(data[at], static_cast<std::uint16_t>(data[at + 1] | (data[at + 2] << 8)));
  }
  // Each input gets its own tree and driver, so no items or handles carry over.
  DestroyWindow(tree);
  return 0;
}
