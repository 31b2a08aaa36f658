/*
 * Plays movies in a window with loops that block until the movie is done or the caller's test says
 * stop. The file form loads a movie and passes it to the window form, which blackens the port,
 * works out a Placement and picks the QuickDraw or the OpenGL loop. For OpenGL, QuickTime draws
 * into an offscreen, GLMovieDrawProc raises mMovieDrawDone, and the loop uploads the picture and
 * draws it as one textured quad. That flag and vert_array are static, so two OpenGL playbacks must
 * not overlap. The form with an end callback only starts the movie and returns.
 */
#include "CQuickTimeUtilities.h"

#include <memory>
#include <new>

#include "CMouseUtilities.h"
#include "COpenGLUtilities.h"
#include "CProcessUtilities.h"
#include "Events.h"
#include "OpenGL.h"
#include "StOpenGLUtilStateSaver.h"

bool CQuickTimeUtilities::mMovieDrawDone = false;
// Made on the first OpenGL playback and kept for the later ones.
MovieDrawingCompleteUPP CQuickTimeUtilities::mMovieDrawCompleteUPP = nullptr;
// One corner per row: x, y, z, then two texture coordinates. Texture data therefore starts at
// index 3, and rows are five floats apart.
float CQuickTimeUtilities::vert_array[4][5] = {};
const std::uint16_t CQuickTimeUtilities::vert_indices[4] = {0, 1, 2, 3};

namespace {

constexpr unsigned long kYieldEventsAndMovies = CProcessUtilities::kYieldEvents | CProcessUtilities::kYieldMovies;
// Classic event masks of the events discarded around playback.
constexpr std::uint16_t kMouseDownEvents = 3;

// Painting goes to the current port and only the bounds come from the argument, so callers must
// make port current first. The foreground colour stays black afterwards.
void PaintPortBlack(CGrafPtr port) {
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  Rect bounds;
  GetPortBounds(port, &bounds);
  PaintRect(&bounds);
}

// Scales both sizes by factor.
void Scale(float& width, float& height, float factor) {
  width *= factor;
  height *= factor;
}

}  // namespace

// Sizes are in pixels. QuickDraw plays into box, which has whole coordinates; OpenGL takes the
// corner from box but the extent from the unrounded width and height.
struct CQuickTimeUtilities::Placement {
  float portWidth, portHeight;
  float movieWidth, movieHeight;  // natural size
  float width, height;            // the size it plays at
  Rect box;
};

void CQuickTimeUtilities::PlayMovie(CQuickTimeMovie& movie, EndCallback callback, long refCon) {
  Movie played = movie.GetMovie();
  GoToBeginningOfMovie(played);
  StartMovie(played);
  if (callback == nullptr) return;
  TimeBase timeBase = GetMovieTimeBase(played);
  QTCallBack end = NewCallBack(timeBase, callBackAtTime);
  const TimeScale scale = GetMovieTimeScale(played);
  // The trigger time is the length of the run in the movie's own scale: a start of 0 and a stop of
  // 3000 at scale 600 give 3000, five seconds in at normal speed.
  const TimeValue length = GetTimeBaseStopTime(timeBase, scale, nullptr) - GetTimeBaseStartTime(timeBase, scale, nullptr);
  CallMeWhen(end, callback, refCon, triggerTimeFwd, length, scale);
}

void CQuickTimeUtilities::PlayMovie(const CFile& file, WindowRef window, const Rect& rect, bool noScaleUp,
                                   KeepPlayingTest keepPlaying, COpenGLContext* context) {
  CQuickTimeMovie movie;
  GrafPtr remembered = nullptr;
  GetPort(&remembered);
  // QuickTime gives a new movie the current port to draw in, so the window's port is selected
  // before loading.
  SetPort(GetWindowPort(window));
  if (movie.Load(file) == noErr) PlayMovie(movie.GetMovie(), window, rect, noScaleUp, keepPlaying, context);
  SetPort(remembered);
}

// Only the size of rect counts, not its position. With a 640x480 port, a 320x240 rect and a
// 160x100 movie, the offsets are 160 and 120. Scaling up doubles the movie to 320x200, which
// leaves 40 spare rows, so left is 160, top is 120 + 20 = 140, and the box ends at 480 across and
// 340 down.
CQuickTimeUtilities::Placement CQuickTimeUtilities::PlaceMovie(Movie movie, CGrafPtr port, const Rect& rect,
                                                               bool noScaleUp) {
  Rect portBounds, movieBox;
  GetPortBounds(port, &portBounds);
  GetMovieBox(movie, &movieBox);
  Placement placement{};
  placement.portWidth = static_cast<float>(portBounds.right - portBounds.left);
  placement.portHeight = static_cast<float>(portBounds.bottom - portBounds.top);
  placement.movieWidth = static_cast<float>(movieBox.right - movieBox.left);
  placement.movieHeight = static_cast<float>(movieBox.bottom - movieBox.top);
  // The target: the rectangle's size, shrunk into the port.
  float rw = static_cast<float>(rect.right - rect.left), rh = static_cast<float>(rect.bottom - rect.top);
  // Both sides are scaled together to keep the proportions. The height step can only shrink the
  // result further, so it cannot undo the width limit.
  if (rw > placement.portWidth) Scale(rw, rh, placement.portWidth / rw);
  if (rh > placement.portHeight) Scale(rw, rh, placement.portHeight / rh);
  const int offsetX = static_cast<int>(placement.portWidth - rw) / 2;
  const int offsetY = static_cast<int>(placement.portHeight - rh) / 2;
  // The movie fitted into the target; a movie without pictures has no size.
  float w = placement.movieWidth, h = placement.movieHeight;
  if (w > 0 && h > 0) {
    if (w > rw) Scale(w, h, rw / w);
    if (h > rh) Scale(w, h, rh / h);
    if (!noScaleUp) {
      // Growing to the full width can overshoot the height, hence the second test: a 100x200 movie
      // in a 320x240 target first becomes 320x640 and is then cut back to 120x240.
      if (w < rw) Scale(w, h, rw / w);
      if (h > rh) Scale(w, h, rh / h);
    }
  }
  placement.width = w;
  placement.height = h;
  // Centred in the target, which is centred in the port.
  const int left = offsetX + static_cast<int>(rw - w) / 2;
  const int top = offsetY + static_cast<int>(rh - h) / 2;
  // Rect lists its sides as top, left, bottom, right.
  placement.box = Rect{static_cast<std::int16_t>(top), static_cast<std::int16_t>(left),
                       static_cast<std::int16_t>(static_cast<int>(static_cast<float>(top) + h)),
                       static_cast<std::int16_t>(static_cast<int>(static_cast<float>(left) + w))};
  return placement;
}

// A null test means playing to the end. The movie is asked first, so keepPlaying is not called
// once it is done.
bool CQuickTimeUtilities::KeepsPlaying(Movie movie, KeepPlayingTest keepPlaying) {
  if (IsMovieDone(movie)) return false;
  return keepPlaying == nullptr || keepPlaying();
}

void CQuickTimeUtilities::PlayMovie(Movie movie, WindowRef window, const Rect& rect, bool noScaleUp,
                                   KeepPlayingTest keepPlaying, COpenGLContext* context) {
  CGrafPtr port = GetWindowPort(window);
  // Leaves before OpenGL is suspended or the cursor hidden, so nothing has to be undone.
  if (movie == nullptr || !IsValidPort(port)) return;
  if (context == nullptr) {
    // Balanced by ResumeOpenGL at the end of PlayThroughQuickDraw. A caller's context has to stay
    // usable, so the OpenGL form skips this.
    COpenGLUtilities::SuspendOpenGL(nullptr);
    CMouseUtilities::HideCursor();
  }
  SetPort(port);
  PaintPortBlack(port);
  const Placement placement = PlaceMovie(movie, port, rect, noScaleUp);
  if (context == nullptr) {
    PlayThroughQuickDraw(movie, port, placement, keepPlaying);
  } else {
    PlayThroughOpenGL(movie, placement, keepPlaying, context);
  }
}

void CQuickTimeUtilities::PlayThroughQuickDraw(Movie movie, CGrafPtr port, const Placement& placement,
                                               KeepPlayingTest keepPlaying) {
  SetMovieGWorld(movie, port, nullptr);
  SetMovieBox(movie, &placement.box);
  GoToBeginningOfMovie(movie);
  StartMovie(movie);
  // Flushed before the loop so that older events do not linger, and again after it so that those
  // made during playback do not reach the program.
  FlushEvents(kMouseDownEvents, 0);
  do {
    CProcessUtilities::Yield(kYieldEventsAndMovies, 0.2, 0, 0, 0);
    // Pictures are drawn only while the movie gets time: every pass gives
    // it some, so that it keeps its own pace between the yields.
    MoviesTask(movie, 0);
  } while (KeepsPlaying(movie, keepPlaying));
  FlushEvents(kMouseDownEvents, 0);
  // PaintPortBlack needs this port to be current, and code run from the yield or the keep-playing
  // test may have selected another.
  SetPort(port);
  PaintPortBlack(port);
  COpenGLUtilities::ResumeOpenGL();
}

namespace {

// The OpenGL form's offscreen world, over memory of its own.
class MovieOffscreen {
 public:
  // Four bytes per pixel, zeroed at the start. World returns null when either the memory or the
  // world could not be made.
  MovieOffscreen(int width, int height) : mRowBytes(width * 4) {
    mPixels.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(mRowBytes) * height]());
    const Rect bounds{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
    if (mPixels != nullptr &&
        NewGWorldFromPtr(&mWorld, k32ARGBPixelFormat, &bounds, nullptr, nullptr, kNativeEndianPixMap, mPixels.get(),
                         mRowBytes) != noErr) {
      mWorld = nullptr;
    }
  }
  // The world is disposed of in the body, before the members are destroyed, so its pixel memory
  // outlives it.
  ~MovieOffscreen() {
    if (mWorld != nullptr) DisposeGWorld(mWorld);
  }
  MovieOffscreen(const MovieOffscreen&) = delete;
  MovieOffscreen& operator=(const MovieOffscreen&) = delete;

  GWorldPtr World() const { return mWorld; }
  const std::uint8_t* Pixels() const { return mPixels.get(); }
  int RowBytes() const { return mRowBytes; }

 private:
  int mRowBytes;
  std::unique_ptr<std::uint8_t[]> mPixels;
  GWorldPtr mWorld = nullptr;
};

// Uploads the offscreen's 32-bit words (0xAARRGGBB) into the bound
// rectangle texture.
void UploadFrame(const MovieOffscreen& offscreen, int width, int height, bool first) {
  // OpenGL counts the row length in pixels, not bytes, hence the division by 4.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, offscreen.RowBytes() / 4);
  // The first call gives the texture its storage; later calls replace the pixels in it and must
  // use the same size.
  if (first) {
    glTexImage2D(GL_TEXTURE_RECTANGLE_EXT, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 offscreen.Pixels());
  } else {
    glTexSubImage2D(GL_TEXTURE_RECTANGLE_EXT, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    offscreen.Pixels());
  }
}

}  // namespace

void CQuickTimeUtilities::PlayThroughOpenGL(Movie movie, const Placement& placement, KeepPlayingTest keepPlaying,
                                            COpenGLContext* context) {
  COpenGLContext* rememberedContext = COpenGLUtilities::GetCurrentContext();
  // Nothing has been changed yet at this point, so a refused context needs no clean-up.
  if (!COpenGLUtilities::SetCurrentContext(context)) return;
  mMovieDrawDone = false;
  if (mMovieDrawCompleteUPP == nullptr) mMovieDrawCompleteUPP = NewMovieDrawingCompleteUPP(GLMovieDrawProc);
  SetMovieDrawingCompleteProc(movie, movieDrawingCallWhenChanged, mMovieDrawCompleteUPP, 0);
  CGrafPtr rememberedWorld = nullptr;
  GDHandle rememberedDevice = nullptr;
  GetGWorld(&rememberedWorld, &rememberedDevice);
  // Created only now because it records the context that is current, which must be the one drawn
  // into. It also resets the state that the drawing below builds on.
  auto saver = std::make_unique<StOpenGLUtilStateSaver>(1, kGLSaveEverything);

  // The movie draws at its natural size into an offscreen whose rows are
  // a multiple of 16 pixels long.
  const int movieWidth = static_cast<int>(placement.movieWidth);
  const int movieHeight = static_cast<int>(placement.movieHeight);
  // Rounds up: 320 stays 320, while 321 becomes 336.
  const int offscreenWidth = (movieWidth + 15) / 16 * 16;
  MovieOffscreen offscreen(offscreenWidth, movieHeight);
  SetMovieGWorld(movie, offscreen.World(), nullptr);
  const Rect naturalBox{0, 0, static_cast<std::int16_t>(movieHeight), static_cast<std::int16_t>(movieWidth)};
  SetMovieBox(movie, &naturalBox);
  SetGWorld(rememberedWorld, rememberedDevice);

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glEnable(GL_TEXTURE_RECTANGLE_EXT);
  glBindTexture(GL_TEXTURE_RECTANGLE_EXT, texture);
  glTexParameteri(GL_TEXTURE_RECTANGLE_EXT, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_RECTANGLE_EXT, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  UploadFrame(offscreen, offscreenWidth, movieHeight, true);

  glDisable(GL_LIGHTING);
  glColor4f(1, 1, 1, 1);
  glClearColor(0, 0, 0, 1);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Maps port pixels, with y running down, to OpenGL's -1 to 1 range. In a 640x480 port, (0, 0)
  // lands at (-1, 1) and (640, 480) at (1, -1), apart from the shift of 0.375 pixel that keeps
  // edges off pixel boundaries.
  glScalef(2.0f / placement.portWidth, -2.0f / placement.portHeight, 1.0f);
  glTranslatef(-placement.portWidth / 2, -placement.portHeight / 2, 0.0f);
  glTranslatef(0.375f, 0.375f, 0.0f);

  const auto left = static_cast<float>(placement.box.left), top = static_cast<float>(placement.box.top);
  // Rectangle textures are addressed in pixels rather than from 0 to 1. Stopping at movieWidth
  // keeps the padding columns of the offscreen out of sight.
  const float corners[4][5] = {
      {left, top, 0, 0, 0},
      {left + placement.width, top, 0, placement.movieWidth, 0},
      {left + placement.width, top + placement.height, 0, placement.movieWidth, placement.movieHeight},
      {left, top + placement.height, 0, 0, placement.movieHeight},
  };
  std::copy(&corners[0][0], &corners[0][0] + 20, &vert_array[0][0]);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 5 * sizeof(float), &vert_array[0][0]);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 5 * sizeof(float), &vert_array[0][3]);
  GoToBeginningOfMovie(movie);
  StartMovie(movie);
  FlushEvents(kMouseDownEvents, 0);

  AGLContext drawing = context->GetAGLContext();
  do {
    // A picture is uploaded and shown only when a new one waits. Otherwise the pass yields, and
    // this loop relies on that for the movie's time, as it does not call MoviesTask itself.
    // Clearing after the swap readies the back buffer, so the area around the next quad is black.
    if (mMovieDrawDone) {
      UploadFrame(offscreen, offscreenWidth, movieHeight, false);
      mMovieDrawDone = false;
      glDrawElements(GL_QUADS, 4, GL_UNSIGNED_SHORT, vert_indices);
      aglSwapBuffers(drawing);
      glClear(GL_COLOR_BUFFER_BIT);
    } else {
      CProcessUtilities::Yield(kYieldEventsAndMovies, 0, 0, 0, 0);
    }
  } while (KeepsPlaying(movie, keepPlaying));
  FlushEvents(kMouseDownEvents, 0);

  // Leaves the window black instead of showing the last picture.
  glClear(GL_COLOR_BUFFER_BIT);
  aglSwapBuffers(drawing);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_TEXTURE_RECTANGLE_EXT);
  glDeleteTextures(1, &texture);
  // The movie no longer draws into the offscreen that goes now.
  SetMovieGWorld(movie, nullptr, nullptr);
  // Must come before the context switch: the saver restores nothing unless the context it recorded
  // is still current.
  saver.reset();
  COpenGLUtilities::SetCurrentContext(rememberedContext);
}

// Fits as a KeepPlayingTest, since false ends playback. It reads the present state of keys and
// button, not queued events, so the flushes around playback do not affect it.
bool CQuickTimeUtilities::StopMovieOnMouseOrKeyboard() {
  KeyMap keys;
  GetKeys(keys);
  for (std::uint8_t byte : keys) {
    if (byte != 0) return false;
  }
  return !Button();
}

bool CQuickTimeUtilities::CanOpenFileAsImage(const CFile& file) {
  if (!file.FileExists()) return false;
  bool graphics = false;
  // Only the graphics answer is requested; the null arguments decline the others. An error counts
  // as no.
  if (CanQuickTimeOpenFile(file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(), 0, 0, &graphics, nullptr, nullptr,
                           kQTDontUseDataToFindImporter) != noErr) {
    return false;
  }
  return graphics;
}

// Only raises the flag. The OpenGL work is left to the playback loop, which has its context
// current.
OSErr CQuickTimeUtilities::GLMovieDrawProc(Movie, long) {
  mMovieDrawDone = true;
  return noErr;
}
