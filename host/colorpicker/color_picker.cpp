// The colour picker: a movable modal window with a row of basic colours, a
// slider per component, the given and the chosen colour side by side, and
// Cancel and OK.
#include "ColorPicker.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "CGContext.h"
#include "Controls.h"
#include "HIView.h"
#include "MacWindows.h"
#include "url_object.h"

namespace {

constexpr MenuCommand kCommandOK = 0x6F6B2020;      // "ok  "
constexpr MenuCommand kCommandCancel = 0x6E6F7421;  // "not!"
constexpr std::int16_t kDialogBrush = 53;

constexpr std::int16_t kWidth = 380;
constexpr std::int16_t kMargin = 20;
constexpr std::int16_t kSwatchSize = 20;
constexpr std::int16_t kSwatchGap = 1;
constexpr std::int16_t kPromptHeight = 24;
constexpr std::int16_t kRowHeight = 30;
constexpr std::int16_t kPreviewWidth = 100;

// Sixteen basic colours, 0xRRGGBB.
constexpr std::uint32_t kSwatches[] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x800000, 0xFF0000,
                                       0xFF8000, 0xFFFF00, 0x808000, 0x008000, 0x00FF00, 0x008080,
                                       0x00FFFF, 0x000080, 0x0000FF, 0x800080};
// Sixteen swatches of 20 pixels with a gap of 1 take 336, which fits the 340 between the margins.
// A longer list needs a wider window or smaller swatches.
constexpr std::int16_t kSwatchCount = static_cast<std::int16_t>(std::size(kSwatches));

// Lives on GetColor's stack, and every handler gets its address as user data. The window, and the
// controls with it, must therefore be disposed before GetColor returns.
struct Picker {
  WindowRef window = nullptr;
  RGBColor given{};
  ControlRef sliders[3] = {};
  // The labels that show the numbers, in the same red, green, blue order as the sliders;
  // SliderChanged pairs the two by index.
  ControlRef values[3] = {};
  ControlRef preview = nullptr;
  // Stays false unless the OK command arrives, so a loop that ends in another way counts as
  // cancelled.
  bool accepted = false;
};

// 16-bit components to 8 bits and back, rounded.
std::int32_t EightBits(UInt16 component) { return (component * 255 + 32767) / 65535; }
// 65535 / 255 is 257, so 255 becomes 65535 and 128 becomes 32896, and EightBits turns both back
// exactly. The component must lie in 0 to 255, which the slider range and the byte masks ensure.
UInt16 SixteenBits(std::int32_t component) { return static_cast<UInt16>(component * 257); }

// The order is that of Rect: top, left, bottom, right, not x before y.
Rect Bounds(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right) {
  return Rect{top, left, bottom, right};
}

// Folds the creation status into the pointer, so callers test for null and nothing else. The id is
// what lets a driver of the dialog find the control; plain captions get 0.
ControlRef Identify(OSStatus creation, ControlRef control, std::int32_t id) {
  if (creation != noErr) return nullptr;
  const ControlID controlID{kColorPickerSignature, id};
  SetControlID(control, &controlID);
  return control;
}

// The chosen colour is not stored anywhere: the sliders hold it. This therefore works only while
// the window and its sliders exist.
RGBColor Chosen(const Picker& picker) {
  return RGBColor{SixteenBits(GetControl32BitValue(picker.sliders[0])),
                  SixteenBits(GetControl32BitValue(picker.sliders[1])),
                  SixteenBits(GetControl32BitValue(picker.sliders[2]))};
}

void FillWith(CGContextRef context, const RGBColor& colour, const CGRect& rect) {
  // The divisor is floating point; whole-number division would turn every component below 65535
  // into 0.
  CGContextSetRGBFillColor(context, colour.red / 65535.0, colour.green / 65535.0, colour.blue / 65535.0, 1);
  CGContextFillRect(context, rect);
  CGContextSetRGBStrokeColor(context, 0.45, 0.45, 0.45, 1);
  // The inset of half a pixel centres the line on whole pixels: in a box 20 wide it runs from 0.5
  // to 19.5 and covers the outermost columns without blurring or spilling over.
  CGContextStrokeRectWithWidth(context, CGRectMake(rect.origin.x + 0.5, rect.origin.y + 0.5, rect.size.width - 1,
                                                   rect.size.height - 1),
                               1);
}

RGBColor SwatchColour(std::uint32_t rgb) {
  return RGBColor{SixteenBits(static_cast<std::int32_t>(rgb >> 16 & 0xFF)),
                  SixteenBits(static_cast<std::int32_t>(rgb >> 8 & 0xFF)),
                  SixteenBits(static_cast<std::int32_t>(rgb & 0xFF))};
}

// The context stays null when the event carries none, and both drawing handlers then draw nothing.
CGContextRef ContextOf(EventRef event) {
  CGContextRef context = nullptr;
  GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context);
  return context;
}

OSStatus DrawSwatches(EventHandlerCallRef, EventRef event, void*) {
  CGContextRef context = ContextOf(event);
  if (context == nullptr) return noErr;
  for (std::int16_t i = 0; i < kSwatchCount; ++i) {
    // Left edges fall at 0, 21, 42 and so on; ClickSwatch divides by the same step, so the two
    // must change together.
    FillWith(context, SwatchColour(kSwatches[i]),
             CGRectMake(i * (kSwatchSize + kSwatchGap), 0, kSwatchSize, kSwatchSize));
  }
  return noErr;
}

// A click on a basic colour sets the three sliders to it.
OSStatus ClickSwatch(EventHandlerCallRef, EventRef event, void* data) {
  auto* picker = static_cast<Picker*>(data);
  HIPoint point{};
  GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof point, nullptr, &point);
  // x = 45 gives 45 / 21 = 2, the third swatch. The gap belongs to the swatch on its left: x = 20
  // still gives 0.
  const int index = static_cast<int>(point.x) / (kSwatchSize + kSwatchGap);
  // The cast cuts toward zero, so x = -5 would give index 0; the sign has to be tested on the
  // point itself.
  if (point.x < 0 || point.y < 0 || point.y >= kSwatchSize || index >= kSwatchCount) return noErr;
  const std::uint32_t rgb = kSwatches[index];
  // The sliders are all that is set here: their change events reach SliderChanged, which updates
  // the numbers and the preview.
  SetControl32BitValue(picker->sliders[0], static_cast<std::int32_t>(rgb >> 16 & 0xFF));
  SetControl32BitValue(picker->sliders[1], static_cast<std::int32_t>(rgb >> 8 & 0xFF));
  SetControl32BitValue(picker->sliders[2], static_cast<std::int32_t>(rgb & 0xFF));
  return noErr;
}

OSStatus SwatchEvent(EventHandlerCallRef next, EventRef event, void* data) {
  // The handler is installed for two kinds of event, drawing and clicking, so whatever is not a
  // draw is a click. A third kind would need its own case.
  return GetEventKind(event) == kEventControlDraw ? DrawSwatches(next, event, data) : ClickSwatch(next, event, data);
}

// The given colour on the left half, the chosen one on the right.
OSStatus DrawPreview(EventHandlerCallRef, EventRef event, void* data) {
  const auto* picker = static_cast<Picker*>(data);
  CGContextRef context = ContextOf(event);
  HIRect bounds{};
  HIViewGetBounds(picker->preview, &bounds);
  if (context == nullptr) return noErr;
  const CGFloat half = bounds.size.width / 2;
  FillWith(context, picker->given, CGRectMake(0, 0, half, bounds.size.height));
  // The right half starts one pixel early so that the two frames share a line: at width 100 the
  // left covers 0 to 50 and the right 49 to 100.
  FillWith(context, Chosen(*picker), CGRectMake(half - 1, 0, bounds.size.width - half + 1, bounds.size.height));
  return noErr;
}

void ShowValue(ControlRef label, std::int32_t value) {
  // Slider values have at most three digits, so eight bytes are enough with the terminator.
  char text[8];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  CFStringRef string = cfhost::Utf8ToString(text);
  if (string == nullptr) return;
  SetControlData(label, 0, kControlStaticTextCFStringTag, sizeof string, &string);
  CFRelease(string);
  HIViewSetNeedsDisplay(label, true);
}

// A slider moved (by the user or a basic colour): its number and the
// preview follow.
OSStatus SliderChanged(EventHandlerCallRef, EventRef event, void* data) {
  auto* picker = static_cast<Picker*>(data);
  ControlRef slider = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof slider, nullptr, &slider);
  // One handler serves all three sliders; the event's direct object tells which one moved, and its
  // index picks the label.
  for (int i = 0; i < 3; ++i) {
    if (picker->sliders[i] == slider) ShowValue(picker->values[i], GetControl32BitValue(slider));
  }
  HIViewSetNeedsDisplay(picker->preview, true);
  // Answering not handled lets the event go on to any other handler of the slider.
  return eventNotHandledErr;
}

OSStatus HandleCommand(EventHandlerCallRef, EventRef event, void* data) {
  auto* picker = static_cast<Picker*>(data);
  HICommandExtended command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  // Commands other than the two buttons' pass on to the next handler.
  if (command.commandID != kCommandOK && command.commandID != kCommandCancel) return eventNotHandledErr;
  // The answer is recorded before the loop is told to stop, because GetColor reads it once the
  // loop returns.
  picker->accepted = command.commandID == kCommandOK;
  QuitAppModalLoopForWindow(picker->window);
  return noErr;
}

// Text that cannot be converted gives an empty label, not a missing one. Callers that never change
// the label pass null for made; otherwise it receives the control, or null on failure.
void AddLabel(WindowRef window, const Rect& bounds, const char* text, std::int32_t id, ControlRef* made) {
  CFStringRef string = cfhost::Utf8ToString(text);
  ControlRef label = nullptr;
  const OSStatus creation = CreateStaticTextControl(window, &bounds, string != nullptr ? string : CFSTR(""), nullptr, &label);
  if (string != nullptr) CFRelease(string);
  label = Identify(creation, label, id);
  if (made != nullptr) *made = label;
}

std::string PromptText(ConstStr255Param prompt) {
  // The first byte of a Pascal string is its length.
  if (prompt == nullptr || prompt[0] == 0) return {};
  // Pascal strings of the Mac are Mac Roman; ASCII passes as it is and the
  // rest goes through the string layer's conversion.
  CFStringRef string = CFStringCreateWithPascalString(prompt, kCFStringEncodingMacRoman);
  if (string == nullptr) return {};
  std::string text = cfhost::StringToUtf8(string);
  CFRelease(string);
  return text;
}

// Each Add function returns the top of the next row, so the layout runs down the window. This one
// gives 20 without a prompt and 44 with one.
std::int16_t AddPrompt(Picker& picker, ConstStr255Param prompt) {
  const std::string text = PromptText(prompt);
  if (text.empty()) return kMargin;
  AddLabel(picker.window, Bounds(kMargin, kMargin, kMargin + 18, kWidth - kMargin), text.c_str(), 0, nullptr);
  return kMargin + kPromptHeight;
}

std::int16_t AddSwatches(Picker& picker, std::int16_t top) {
  const Rect bounds = Bounds(top, kMargin, static_cast<std::int16_t>(top + kSwatchSize),
                             static_cast<std::int16_t>(kMargin + kSwatchCount * (kSwatchSize + kSwatchGap)));
  ControlRef swatches = nullptr;
  const OSStatus creation = CreateUserPaneControl(picker.window, &bounds, 0, &swatches);
  swatches = Identify(creation, swatches, kColorPickerSwatches);
  // Build does not check this control: without the swatches the sliders can still choose any
  // colour.
  if (swatches != nullptr) {
    static const EventTypeSpec kEvents[] = {{kEventClassControl, kEventControlDraw},
                                            {kEventClassControl, kEventControlClick}};
    InstallEventHandler(GetControlEventTarget(swatches), &SwatchEvent, std::size(kEvents), kEvents, &picker, nullptr);
  }
  // With top at 20, the swatches end at 40 and the sliders start at 54.
  return static_cast<std::int16_t>(bounds.bottom + 14);
}

std::int16_t AddSliders(Picker& picker, std::int16_t top) {
  static const char* const kNames[] = {"Red:", "Green:", "Blue:"};
  const UInt16 components[] = {picker.given.red, picker.given.green, picker.given.blue};
  // Comes to 204. The numbers then take 212 to 248, and the preview starts at 260.
  const std::int16_t sliderRight = kWidth - kMargin - kPreviewWidth - 56;
  for (int i = 0; i < 3; ++i) {
    const auto row = static_cast<std::int16_t>(top + i * kRowHeight);
    // The sliders work in 8 bits, so accepting without a change can still alter a colour: 0x1234
    // becomes 18 here and 0x1212 on the way out.
    const std::int32_t value = EightBits(components[i]);
    AddLabel(picker.window, Bounds(static_cast<std::int16_t>(row + 3), kMargin, static_cast<std::int16_t>(row + 21), 70),
             kNames[i], 0, nullptr);
    const Rect bounds = Bounds(row, 72, static_cast<std::int16_t>(row + 22), sliderRight);
    ControlRef slider = nullptr;
    // The range of 0 to 255 is what Chosen relies on when it widens the values. Live tracking
    // makes the number and the preview follow during a drag, not just at its end.
    const OSStatus creation = CreateSliderControl(picker.window, &bounds, value, 0, 255, 0, 0, true, nullptr, &slider);
    // Adding the index relies on the three slider ids being consecutive in red, green, blue order;
    // the value ids below are used the same way.
    picker.sliders[i] = Identify(creation, slider, kColorPickerRedSlider + i);
    AddLabel(picker.window,
             Bounds(static_cast<std::int16_t>(row + 3), static_cast<std::int16_t>(sliderRight + 8),
                    static_cast<std::int16_t>(row + 21), static_cast<std::int16_t>(sliderRight + 44)),
             std::to_string(value).c_str(), kColorPickerRedValue + i, &picker.values[i]);
    static const EventTypeSpec kChanged[] = {{kEventClassControl, kEventControlValueFieldChanged}};
    if (picker.sliders[i] != nullptr) {
      // The handler comes after the starting value, which the label already shows, so no change
      // event is needed to fill it in.
      InstallEventHandler(GetControlEventTarget(picker.sliders[i]), &SliderChanged, 1, kChanged, &picker, nullptr);
    }
  }
  // 82 pixels high, from the top of the first slider to the bottom of the third: two row steps of
  // 30 and a slider of 22.
  const Rect preview = Bounds(top, kWidth - kMargin - kPreviewWidth, static_cast<std::int16_t>(top + 2 * kRowHeight + 22),
                              kWidth - kMargin);
  const OSStatus creation = CreateUserPaneControl(picker.window, &preview, 0, &picker.preview);
  picker.preview = Identify(creation, picker.preview, kColorPickerPreview);
  if (picker.preview != nullptr) {
    static const EventTypeSpec kDraw[] = {{kEventClassControl, kEventControlDraw}};
    InstallEventHandler(GetControlEventTarget(picker.preview), &DrawPreview, 1, kDraw, &picker, nullptr);
  }
  return static_cast<std::int16_t>(top + 3 * kRowHeight + 10);
}

std::int16_t AddButtons(Picker& picker, std::int16_t top) {
  // Cancel spans 190 to 270 and OK 280 to 360, ending at the right margin.
  const Rect cancelBounds = Bounds(top, kWidth - kMargin - 170, static_cast<std::int16_t>(top + 20), kWidth - kMargin - 90);
  const Rect okBounds = Bounds(top, kWidth - kMargin - 80, static_cast<std::int16_t>(top + 20), kWidth - kMargin);
  ControlRef cancel = nullptr, ok = nullptr;
  const OSStatus cancelMade = CreatePushButtonControl(picker.window, &cancelBounds, CFSTR("Cancel"), &cancel);
  cancel = Identify(cancelMade, cancel, kColorPickerCancelButton);
  const OSStatus okMade = CreatePushButtonControl(picker.window, &okBounds, CFSTR("OK"), &ok);
  ok = Identify(okMade, ok, kColorPickerOKButton);
  // No real height is negative, so -1 tells Build that a button is missing; without both, the
  // dialog could not be answered properly.
  if (cancel == nullptr || ok == nullptr) return -1;
  // A click sends the command to the window, where HandleCommand takes it. The buttons need no
  // handlers of their own.
  SetControlCommandID(cancel, kCommandCancel);
  SetControlCommandID(ok, kCommandOK);
  // These two calls give the buttons the Escape and Return keys.
  SetWindowCancelButton(picker.window, cancel);
  SetWindowDefaultButton(picker.window, ok);
  // The height of the content: 194 without a prompt, 218 with one.
  return static_cast<std::int16_t>(top + 20 + kMargin);
}

// Builds the controls, then sizes the window to them; false when a part of
// it could not be made.
bool Build(Picker& picker, ConstStr255Param prompt) {
  // The height of 200 is provisional; the true one is known once the buttons are placed.
  const Rect content = Bounds(0, 0, 200, kWidth);
  if (CreateNewWindow(kMovableModalWindowClass, kWindowCompositingAttribute, &content, &picker.window) != noErr) {
    // Null tells GetColor that there is no window to dispose.
    picker.window = nullptr;
    return false;
  }
  SetThemeWindowBackground(picker.window, kDialogBrush, false);
  SetWindowTitleWithCFString(picker.window, CFSTR("Colors"));
  std::int16_t top = AddPrompt(picker, prompt);
  top = AddSwatches(picker, top);
  top = AddSliders(picker, top);
  const std::int16_t height = AddButtons(picker, top);
  // On failure the window is left for GetColor to dispose, along with the controls already in it.
  // The labels are not checked here.
  if (height < 0 || picker.preview == nullptr || picker.sliders[0] == nullptr || picker.sliders[1] == nullptr ||
      picker.sliders[2] == nullptr) {
    return false;
  }
  static const EventTypeSpec kCommand[] = {{kEventClassCommand, kEventCommandProcess}};
  InstallEventHandler(GetWindowEventTarget(picker.window), &HandleCommand, 1, kCommand, &picker, nullptr);
  Rect bounds{};
  GetWindowBounds(picker.window, kWindowContentRgn, &bounds);
  // The top stays and the bottom moves. The window is not shown yet, so the user does not see it
  // change size.
  bounds.bottom = static_cast<std::int16_t>(bounds.top + height);
  SetWindowBounds(picker.window, kWindowContentRgn, &bounds);
  return true;
}

void Place(WindowRef window, Point where) {
  const bool centred = (where.h == 0 && where.v == 0) || (where.h == -1 && where.v == -1);
  if (centred) {
    RepositionWindow(window, nullptr, kWindowCenterOnMainScreen);
  } else {
    // The structure includes the title bar and frame, so the given point is the corner of the
    // whole window, not of its content.
    MoveWindowStructure(window, where.h, where.v);
  }
}

}  // namespace

Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor) {
  if (inColor == nullptr || outColor == nullptr) return false;
  Picker picker;
  picker.given = *inColor;
  const bool built = Build(picker, prompt);
  if (!built) {
    // The window is null when its own creation failed, and set when a control was missing.
    if (picker.window != nullptr) DisposeWindow(picker.window);
    return false;
  }
  // Placed after Build has set the final height, which centring depends on, and before showing, so
  // the window does not jump.
  Place(picker.window, where);
  ShowWindow(picker.window);
  SelectWindow(picker.window);
  // Blocks here, with the handlers running inside the loop, until HandleCommand ends it.
  const OSStatus status = RunAppModalLoopForWindow(picker.window);
  // A loop that fails counts as cancelled, whatever the flag says.
  const bool accepted = status == noErr && picker.accepted;
  // The colour is read from the sliders, so this must come before the window is disposed. The
  // given colour was copied at the start, so inColor and outColor may be the same object.
  if (accepted) *outColor = Chosen(picker);
  DisposeWindow(picker.window);
  return accepted;
}
