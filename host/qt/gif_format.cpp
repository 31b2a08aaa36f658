// GIF files, over giflib: every frame, composed as an animation shows it.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "image_codec.h"

namespace {

using qthost::DecodedImage;

// Reads a GIF from memory through giflib, keeps the palette indices of its frames, and composes
// them into ARGB pixels on demand. Describe must succeed before Decode, because it fills frames_
// and the facts that bound the index and size the canvas; OpenGifReader keeps that order by
// handing out only readers whose Describe returned noErr. Decode shares canvas_, saved_ and
// composedFrames_ between calls, so moving forward paints only the frames not yet composed.
struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t at;
};

// Hands giflib at most the bytes that are left, so the end of the data shows up as a short read.
// The position never passes the size, which keeps the unsigned subtraction from wrapping, and a
// negative count is taken as 0.
int ReadMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const size_t taken = std::min(static_cast<size_t>(std::max(count, 0)), input->size - input->at);
  if (taken > 0) std::memcpy(out, input->data + input->at, taken);
  input->at += taken;
  return static_cast<int>(taken);
}

// A frame as stored: one palette index per pixel and its place on the screen. It holds its own
// copy of the colours because the GifFileType is closed before any frame is composed.
struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> colours;
  int transparent = NO_TRANSPARENT_COLOR;
  int disposal = DISPOSAL_UNSPECIFIED;
};

std::vector<uint32_t> ColoursOf(const ColorMapObject* map) {
  std::vector<uint32_t> colours;
  if (map == nullptr) return colours;
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    // Opaque ARGB: red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
    colours.push_back(0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
  }
  return colours;
}

// The rows of a frame in the order the file holds them.
bool ReadIndices(GifFileType* gif, Frame& frame, bool interlaced) {
  // An interlaced frame arrives in four passes. With 10 rows they bring rows 0 and 8, then 4, then
  // 2 and 6, then 1, 3, 5, 7 and 9.
  static constexpr int kStarts[] = {0, 4, 2, 1};
  static constexpr int kSteps[] = {8, 8, 4, 2};
  frame.indices.resize(size_t(frame.width) * frame.height);
  const int passes = interlaced ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = interlaced ? kStarts[pass] : 0, step = interlaced ? kSteps[pass] : 1;
    for (int y = start; y < frame.height; y += step) {
      if (DGifGetLine(gif, &frame.indices[size_t(y) * frame.width], frame.width) == GIF_ERROR) return false;
    }
  }
  return true;
}

class GifReader final : public qthost::ImageReader {
 public:
  using ImageReader::ImageReader;

  int32_t Describe() {
    // A local is enough here, since giflib reads through it only until the file is closed below.
    MemoryInput input{bytes_.data(), bytes_.size(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadMemory, &error);
    if (gif == nullptr) return codecBadDataErr;
    const int32_t result = ReadFrames(gif);
    DGifCloseFile(gif, &error);
    return result;
  }

  // Frames are composed in order on a kept canvas, so decoding them one
  // after the other paints each frame once.
  int32_t Decode(uint32_t index, DecodedImage& image) override {
    if (index >= facts_.imageCount) return paramErr;
    // composedFrames_ counts the frames already on the canvas. With 3 composed, index 4 paints
    // frames 3 and 4, while index 0, 1 or 2 clears the canvas and replays from frame 0.
    if (index < composedFrames_ || composedFrames_ == 0) {
      canvas_.width = facts_.width;
      canvas_.height = facts_.height;
      canvas_.pixels.assign(size_t(facts_.width) * facts_.height, 0);
      composedFrames_ = 0;
    }
    for (; composedFrames_ <= index; ++composedFrames_) {
      // A frame is disposed of only when the next one is due, so the image returned for it still
      // shows it.
      if (composedFrames_ > 0) Dispose(frames_[composedFrames_ - 1], canvas_);
      // The copy must come after the previous frame's disposal and before this frame's paint, or
      // restoring would bring back the wrong pixels.
      if (frames_[composedFrames_].disposal == DISPOSE_PREVIOUS) saved_ = canvas_.pixels;
      Paint(frames_[composedFrames_], canvas_);
    }
    image = canvas_;
    return noErr;
  }

 private:
  int32_t ReadFrames(GifFileType* gif) {
    if (int32_t error = qthost::CheckImageSize(gif->SWidth, gif->SHeight)) return error;
    facts_.codecType = 0x67696620;  // 'gif '
    facts_.dataSize = static_cast<int32_t>(bytes_.size());
    facts_.palette = ColoursOf(gif->SColorMap);
    facts_.depth = static_cast<int16_t>(gif->SColorMap != nullptr ? gif->SColorMap->BitsPerPixel : 8);
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    uint64_t pixelsRead = 0;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    // A damaged record ends the loop but keeps the frames read before it; the file is refused only
    // if there are none.
    while (DGifGetRecordType(gif, &record) != GIF_ERROR && record != TERMINATE_RECORD_TYPE) {
      if (record == EXTENSION_RECORD_TYPE) {
        if (!ReadExtension(gif, control)) break;
      } else if (record == IMAGE_DESC_RECORD_TYPE) {
        if (DGifGetImageDesc(gif) == GIF_ERROR) break;
        const GifImageDesc& desc = gif->Image;
        if (desc.Width <= 0 || desc.Height <= 0) break;  // a frame without pixels ends the file
        // The sum runs over all frames and is tested before ReadIndices allocates, so many
        // middling frames are limited just as one huge frame is.
        pixelsRead += uint64_t(desc.Width) * uint64_t(desc.Height);
        if (pixelsRead > qthost::kMostImagePixels) return memFullErr;
        if (frames_.size() == qthost::kMostImages) break;
        Frame frame;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        frame.colours = desc.ColorMap != nullptr ? ColoursOf(desc.ColorMap) : facts_.palette;
        frame.transparent = control.TransparentColor;
        frame.disposal = control.DisposalMode;
        // A control block applies to the next image only; without this reset its transparency and
        // disposal would leak into later frames.
        control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        if (!ReadIndices(gif, frame, desc.Interlace)) break;  // a cut frame ends the file
        frames_.push_back(std::move(frame));
      }
    }
    if (frames_.empty()) return codecBadDataErr;
    // The image covers the frames drawn, within the screen: a screen far
    // larger than its frames would cost memory and time for pixels that no
    // frame paints.
    for (const Frame& frame : frames_) {
      if (frame.left >= gif->SWidth || frame.top >= gif->SHeight) continue;  // paints nothing on the screen
      // On a screen 1000 wide, a single frame at left 10 with width 50 gives an image 60 wide.
      facts_.width = std::max(facts_.width, std::min(gif->SWidth, frame.left + frame.width));
      facts_.height = std::max(facts_.height, std::min(gif->SHeight, frame.top + frame.height));
    }
    if (int32_t error = qthost::CheckImageSize(facts_.width, facts_.height)) return error;
    facts_.imageCount = qthost::CappedImageCount(frames_.size(), facts_.width, facts_.height);
    return noErr;
  }

  static bool ReadExtension(GifFileType* gif, GraphicsControlBlock& control) {
    int code = 0;
    GifByteType* data = nullptr;
    if (DGifGetExtension(gif, &code, &data) == GIF_ERROR) return false;
    // giflib puts a block's length in its first byte, so the payload starts at data + 1.
    if (code == GRAPHICS_EXT_FUNC_CODE && data != nullptr) DGifExtensionToGCB(data[0], data + 1, &control);
    // The remaining sub-blocks must be consumed, or the next record would be looked for in the
    // middle of this extension.
    while (data != nullptr) {
      if (DGifGetExtensionNext(gif, &data) == GIF_ERROR) return false;
    }
    return true;
  }

  // Each call visits the canvas pixels the frame covers.
  template <typename Visit>
  void ForEachCovered(const Frame& frame, const DecodedImage& image, Visit visit) const {
    for (int y = std::max(0, frame.top); y < std::min(image.height, frame.top + frame.height); ++y) {
      for (int x = std::max(0, frame.left); x < std::min(image.width, frame.left + frame.width); ++x) {
        // The first argument is the canvas position, the second the position in the frame. On a
        // canvas 60 wide, with a frame 50 wide at left 10 and top 2, the pixel x = 12, y = 3 gives
        // 192 and 52.
        visit(size_t(y) * image.width + x, size_t(y - frame.top) * frame.width + (x - frame.left));
      }
    }
  }

  void Paint(const Frame& frame, DecodedImage& image) const {
    ForEachCovered(frame, image, [&](size_t at, size_t from) {
      const uint8_t index = frame.indices[from];
      // NO_TRANSPARENT_COLOR is -1, which no 8-bit index equals, so such a frame is painted in
      // full.
      if (index == frame.transparent) return;
      // An index beyond the palette, or a frame without one, becomes opaque black.
      image.pixels[at] = index < frame.colours.size() ? frame.colours[index] : 0xFF000000u;
    });
  }

  // Undoes a frame within its own area: background disposal makes it fully transparent, and
  // previous disposal copies back saved_. Other modes leave the frame in place for the next to
  // paint over.
  void Dispose(const Frame& frame, DecodedImage& image) const {
    if (frame.disposal == DISPOSE_BACKGROUND) {
      ForEachCovered(frame, image, [&](size_t at, size_t) { image.pixels[at] = 0; });
    } else if (frame.disposal == DISPOSE_PREVIOUS && saved_.size() == image.pixels.size()) {
      ForEachCovered(frame, image, [&](size_t at, size_t) { image.pixels[at] = saved_[at]; });
    }
  }

  std::vector<Frame> frames_;
  DecodedImage canvas_;
  std::vector<uint32_t> saved_;  // the canvas before a frame that is disposed of by restoring it
  uint32_t composedFrames_ = 0;
};

}  // namespace

// The reader takes over the bytes. On failure the result is null and the error says why.
std::unique_ptr<qthost::ImageReader> qthost::OpenGifReader(std::vector<uint8_t> bytes, int32_t* error) {
  auto reader = std::make_unique<GifReader>(std::move(bytes));
  *error = reader->Describe();
  if (*error != noErr) reader.reset();
  return reader;
}
