// The device interface as the game holds it: each method in its DirectX 8
// slot, the services the device does not carry out answering at once, and
// the device's own methods reached through the interface.
#include <gtest/gtest.h>

#include <cstring>

#include "device_test_support.h"

namespace Vexilon {
namespace {

// The slot a pointer to a virtual member function names (the Itanium C++
// ABI stores the slot's byte offset in the table plus one).
template <class Member>
size_t SlotOf(Member member) {
  struct {
    uintptr_t slotOffsetPlusOne;
    // Never read; it makes the struct as large as a pointer to member, which is two words, so that
    // the copy below fills it exactly.
    ptrdiff_t thisAdjustment;
  } raw;
  // Stops the build where a pointer to member has another size, since the copy would then read the
  // wrong bytes or run past one of the objects.
  static_assert(sizeof(member) == sizeof(raw));
  std::memcpy(&raw, &member, sizeof raw);
  // With 8-byte pointers, slot 5 is stored as 41: less one that is 40 bytes into the table, and 40
  // / 8 gives 5. This holds for virtual methods only, because for any other the first word is the
  // function's address.
  return (raw.slotOffsetPlusOne - 1) / sizeof(void*);
}

// Callers reach a method by its position in the table, so a declaration added, removed or moved in
// the interface sends their calls to the wrong method without a compile error. The rows are a
// sample of the slots, but a method inserted between two of them still shows, because it shifts
// every later row by one.
TEST(Device8InterfaceTest, MethodsSitInTheirDirectX8Slots) {
  using I = IDirect3DDevice8;
  struct Case {
    const char* name;
    size_t slot;
    size_t expected;
  };
  // The destructor pair takes slots 0 and 1.
  const Case cases[] = {
      {"AddRef", SlotOf(&I::AddRef), 2},
      {"Release", SlotOf(&I::Release), 3},
      {"QueryInterface", SlotOf(&I::QueryInterface), 4},
      {"TestCooperativeLevel", SlotOf(&I::TestCooperativeLevel), 5},
      {"GetDirect3D", SlotOf(&I::GetDirect3D), 8},
      {"GetDeviceCaps", SlotOf(&I::GetDeviceCaps), 9},
      {"ShowCursor", SlotOf(&I::ShowCursor), 14},
      {"Reset", SlotOf(&I::Reset), 16},
      {"Present", SlotOf(&I::Present), 17},
      {"GetBackBuffer", SlotOf(&I::GetBackBuffer), 18},
      {"SetGammaRamp", SlotOf(&I::SetGammaRamp), 20},
      {"GetGammaRamp", SlotOf(&I::GetGammaRamp), 21},
      {"CreateTexture", SlotOf(&I::CreateTexture), 22},
      {"CreateCubeTexture", SlotOf(&I::CreateCubeTexture), 24},
      {"UpdateTexture", SlotOf(&I::UpdateTexture), 31},
      {"SetRenderTarget", SlotOf(&I::SetRenderTarget), 33},
      {"EndScene", SlotOf(&I::EndScene), 37},
      {"Clear", SlotOf(&I::Clear), 38},
      {"SetTransform", SlotOf(&I::SetTransform), 39},
      {"SetViewport", SlotOf(&I::SetViewport), 42},
      {"SetMaterial", SlotOf(&I::SetMaterial), 44},
      {"SetLight", SlotOf(&I::SetLight), 46},
      {"LightEnable", SlotOf(&I::LightEnable), 48},
      {"SetRenderState", SlotOf(&I::SetRenderState), 52},
      {"GetRenderState", SlotOf(&I::GetRenderState), 53},
      {"SetTexture", SlotOf(&I::SetTexture), 63},
      {"GetTextureStageState", SlotOf(&I::GetTextureStageState), 64},
      {"SetTextureStageState", SlotOf(&I::SetTextureStageState), 65},
      {"ValidateDevice", SlotOf(&I::ValidateDevice), 66},
      {"SetPaletteEntries", SlotOf(&I::SetPaletteEntries), 68},
      {"SetCurrentTexturePalette", SlotOf(&I::SetCurrentTexturePalette), 70},
      {"DrawPrimitive", SlotOf(&I::DrawPrimitive), 72},
      {"DrawIndexedPrimitiveUP", SlotOf(&I::DrawIndexedPrimitiveUP), 75},
      {"CreateVertexShader", SlotOf(&I::CreateVertexShader), 77},
      {"SetVertexShader", SlotOf(&I::SetVertexShader), 78},
      {"DeleteVertexShader", SlotOf(&I::DeleteVertexShader), 80},
      {"SetVertexShaderConstant", SlotOf(&I::SetVertexShaderConstant), 81},
      {"SetStreamSource", SlotOf(&I::SetStreamSource), 85},
      {"GetIndices", SlotOf(&I::GetIndices), 88},
      {"CreatePixelShader", SlotOf(&I::CreatePixelShader), 89},
      {"DeletePatch", SlotOf(&I::DeletePatch), 98},
  };
  // The loop goes on after a mismatch. The first name reported in a run of failures lies just
  // after the place where the order changed.
  for (const Case& c : cases) EXPECT_EQ(c.slot, c.expected) << c.name;
}

class Device8InterfaceCallsTest : public d3dtest::DeviceTest {};

// The device is never initialized here, so it has no window and the test does not ask for OpenGL.
// The answers checked must therefore not depend on a drawing context.
TEST_F(Device8InterfaceCallsTest, UnsupportedServicesAnswerAtOnce) {
  IDirect3DDevice8* device = NewDevice()->GetInterface();
  // A value unlike zero, so that a token written by EndStateBlock would be noticed.
  DWORD token = 0xABCD;
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // Recording, applying and deleting a state block report success, while CreateStateBlock and
  // CaptureStateBlock are among the refused calls below. Callers that only record and replay
  // blocks thus see no error.
  EXPECT_EQ(device->BeginStateBlock(), D3D_OK);
  EXPECT_EQ(device->EndStateBlock(&token), D3D_OK);
  EXPECT_EQ(token, 0xABCDu);  // not written
  EXPECT_EQ(device->ApplyStateBlock(1), D3D_OK);
  EXPECT_EQ(device->DeleteStateBlock(1), D3D_OK);
  // The answer is a BOOL and not an HRESULT, so FALSE here does not mean that the call succeeded
  // or failed.
  EXPECT_EQ(device->ShowCursor(TRUE), FALSE);
  device->SetCursorPosition(10, 10, 0);

  // These give some of the refused calls real storage to point at. Other rows pass null even for
  // results, so those methods have to refuse before they use the pointer.
  D3DMATRIX matrix{};
  D3DMATERIAL8 material{};
  D3DLIGHT8 light{};
  BOOL enabled = FALSE;
  float plane[4] = {};
  UINT palette = 0;
  DWORD handle = 0;
  // Every call runs while the array is being filled, in the order of the rows and before the first
  // comparison. A call that crashed would do so before its name could be printed.
  const std::pair<const char*, HRESULT> refused[] = {
      {"ResourceManagerDiscardBytes", device->ResourceManagerDiscardBytes(0)},
      {"GetDisplayMode", device->GetDisplayMode(nullptr)},
      {"GetCreationParameters", device->GetCreationParameters(nullptr)},
      {"SetCursorProperties", device->SetCursorProperties(0, 0, nullptr)},
      {"CreateAdditionalSwapChain", device->CreateAdditionalSwapChain(nullptr, nullptr)},
      {"GetRasterStatus", device->GetRasterStatus(nullptr)},
      {"CreateVolumeTexture", device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, 0, nullptr)},
      {"GetFrontBuffer", device->GetFrontBuffer(nullptr)},
      {"GetTransform", device->GetTransform(D3DTS_VIEW, &matrix)},
      {"MultiplyTransform", device->MultiplyTransform(D3DTS_VIEW, &matrix)},
      {"GetMaterial", device->GetMaterial(&material)},
      {"GetLight", device->GetLight(0, &light)},
      {"GetLightEnable", device->GetLightEnable(0, &enabled)},
      {"SetClipPlane", device->SetClipPlane(0, plane)},
      {"GetClipPlane", device->GetClipPlane(0, plane)},
      {"CaptureStateBlock", device->CaptureStateBlock(1)},
      {"CreateStateBlock", device->CreateStateBlock(1, &token)},
      {"SetClipStatus", device->SetClipStatus(nullptr)},
      {"GetClipStatus", device->GetClipStatus(nullptr)},
      {"GetTexture", device->GetTexture(0, nullptr)},
      {"GetInfo", device->GetInfo(0, nullptr, 0)},
      {"GetPaletteEntries", device->GetPaletteEntries(0, nullptr)},
      {"GetCurrentTexturePalette", device->GetCurrentTexturePalette(&palette)},
      {"ProcessVertices", device->ProcessVertices(0, 0, 0, nullptr, 0)},
      {"GetVertexShaderConstant", device->GetVertexShaderConstant(0, nullptr, 0)},
      {"GetVertexShaderDeclaration", device->GetVertexShaderDeclaration(0, nullptr, nullptr)},
      {"GetVertexShaderFunction", device->GetVertexShaderFunction(0, nullptr, nullptr)},
      {"CreatePixelShader", device->CreatePixelShader(nullptr, &handle)},
      {"SetPixelShader", device->SetPixelShader(0)},
      {"GetPixelShader", device->GetPixelShader(&handle)},
      {"DeletePixelShader", device->DeletePixelShader(0)},
      {"SetPixelShaderConstant", device->SetPixelShaderConstant(0, nullptr, 0)},
      {"GetPixelShaderConstant", device->GetPixelShaderConstant(0, nullptr, 0)},
      {"GetPixelShaderFunction", device->GetPixelShaderFunction(0, nullptr, nullptr)},
      {"DrawRectPatch", device->DrawRectPatch(0, nullptr, nullptr)},
      {"DrawTriPatch", device->DrawTriPatch(0, nullptr, nullptr)},
      {"DeletePatch", device->DeletePatch(0)},
  };
  for (const auto& [name, result] : refused) EXPECT_EQ(result, D3DERR_INVALIDCALL) << name;
}

// Setting up and reading pixels go through the concrete class, the calls under test through the
// interface pointer. A result seen on one side thus shows that both lead to the same device.
TEST_F(Device8InterfaceCallsTest, TheDevicesOwnMethodsAnswerThroughTheInterface) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* worker = NewDevice();
  D3DPRESENT_PARAMETERS parameters = d3dtest::WindowedParameters(40, 30);
  // Asserted and not just expected, because the calls that follow need the back buffer and context
  // that a successful start provides.
  ASSERT_EQ(worker->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(40, 30), 0, &parameters, false), D3D_OK);
  IDirect3DDevice8* device = worker->GetInterface();
  D3DCAPS8 caps{};
  EXPECT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  // The caps start zeroed and D3DDEVTYPE_HAL is 1, so the match shows that the structure was
  // really filled in.
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
  // Starts at 1 so that the 0 read back can only come from the device.
  DWORD value = 1;
  EXPECT_EQ(device->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
  // Read before Present, since the contents of a back buffer are not to be relied on after it has
  // been shown. The point is the middle of the 40 by 30 buffer.
  EXPECT_EQ(Pixel(*worker, 20, 15), 0xFF336699u);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  DWORD passes = 0;
  EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
  EXPECT_EQ(passes, 1u);
  // The pair is compared with itself, so the test does not depend on how many references the
  // device already has, and it leaves the fixture's reference in place.
  const ULONG count = device->AddRef();
  EXPECT_EQ(device->Release(), count - 1);
}

}  // namespace
}  // namespace Vexilon
