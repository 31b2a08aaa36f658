/*
 * Plays QuickTime movies from a file or from memory, and can show them as a texture in an OpenGL
 * context. A source is loaded and given its end callback, then playing starts the movie and a
 * timer, whose task either gives movies time or presents a waiting picture. A drawing callback
 * reports new pictures through one flag shared by the whole class; presenting uploads the picture
 * and clears the flag. Pausing keeps the position for a later resume, and a class-wide list lets
 * all players be paused and resumed together.
 */
#include "CMoviePlayer.h"

#include <algorithm>
#include <new>

#include "COpenGLUtilities.h"
#include "CProcessUtilities.h"
#include "CSystemUtilities.h"
#include "OpenGL.h"
#include "StOpenGLUtilStateSaver.h"

namespace {

constexpr OSStatus kNoMovieLoaded = -2010;

}  // namespace

bool CMoviePlayer::mMovieDrawDone = false;

// From here until the destructor takes it out, the player is in the list that pause-all and
// resume-all walk through.
CMoviePlayer::CMoviePlayer() : mTimerInterval(CSystemUtilities::IsRunningOnX() ? 0.5 : 0.1) { RegisterPlayer(this); }

CMoviePlayer::~CMoviePlayer() {
  // A listener may delete the player during the end broadcast. The pointer leads to a local
  // variable of QuickTimeEvent, which is still running then and learns from it that the player is
  // gone.
  if (mDestroyedDuringNotification != nullptr) *mDestroyedDuringNotification = true;
  GetPlayerList().remove(this);
  Unload();
}

std::list<CMoviePlayer*>& CMoviePlayer::GetPlayerList() {
  // Made on first use, so a player constructed during static initialization already finds the
  // list.
  static std::list<CMoviePlayer*> players;
  return players;
}

void CMoviePlayer::RegisterPlayer(CMoviePlayer* player) { GetPlayerList().push_back(player); }

OSStatus CMoviePlayer::SetSource(const CFile& file) {
  // The former movie goes first, so a missing file also leaves the player without a movie.
  Unload();
  if (!file.FileExists()) return fnfErr;
  if (const OSStatus error = mMovie.Load(file)) return error;
  return PrepareMovie();
}

OSStatus CMoviePlayer::SetSource(const void* data, unsigned long size, const CString& name) {
  Unload();
  // A null result counts as failure just when there were bytes to add.
  if (mSourceBuffer.AddToBuffer(size, data) == nullptr && size != 0) return memFullErr;
  // The movie is loaded from the player's own buffer and not from the caller's data, so the buffer
  // has to stay as long as the movie does.
  if (const OSStatus error = mMovie.Load(mSourceBuffer.GetBufferData(), mSourceBuffer.GetBufferSize(), name, false)) {
    return error;
  }
  return PrepareMovie();
}

OSStatus CMoviePlayer::PrepareMovie() {
  Movie movie = mMovie.GetMovie();
  GoToBeginningOfMovie(movie);
  mEndCallback = NewCallBack(GetMovieTimeBase(movie), callBackAtExtremes);
  // The player travels as the callback's long argument, and QuickTimeEvent turns it back into a
  // pointer.
  const OSStatus result =
      CallMeWhen(mEndCallback, QuickTimeEvent, reinterpret_cast<long>(this), triggerAtStop, 0, 0);
  mPlaying = false;
  mPosition = 0;
  mFrameCount = mMovie.GetMovieNumberOfFrames();
  return result;
}

OSStatus CMoviePlayer::Play(unsigned long ms) {
  if (!mMovie.IsValid()) return kNoMovieLoaded;
  SetPosition(ms);
  StartMovie(mMovie.GetMovie());
  mPausedByPauseAll = false;  // playing again is no longer the pause-all's to resume
  if ((mOptions & kOptionRunsNoTimer) == 0) {
    // Gives the movie its first time at once instead of waiting for the timer.
    DoTask();
    InstallTimer(0, mTimerInterval, GetCurrentEventLoop());
  }
  // The position is remembered for a paused player and is 0 while it plays. Resume passes it by
  // value, so clearing it here does not disturb the start.
  mPosition = 0;
  mPlaying = true;
  return 0;
}

// Clears the remembered position, so a caller that wants to resume must read the position before
// this and store it after, as Pause and PauseAllPlayers do.
void CMoviePlayer::Halt() {
  StopMovie(mMovie.GetMovie());
  if ((mOptions & kOptionRunsNoTimer) == 0) RemoveTimer();
  mPosition = 0;
  mPlaying = false;
  mMovieDrawDone = false;
}

OSStatus CMoviePlayer::Stop() {
  // A player that is not playing reports 0 even without a movie, because this test comes first.
  if (!mPlaying) return 0;
  if (!mMovie.IsValid()) return kNoMovieLoaded;
  Halt();
  return 0;
}

OSStatus CMoviePlayer::Pause() {
  if (!mMovie.IsValid()) return kNoMovieLoaded;
  const auto position = static_cast<std::uint32_t>(GetPosition());
  if (mPlaying) Halt();
  mPosition = position;
  return 0;
}

// After a pause at 2500 ms it goes on from there; after Stop the remembered position is 0, so it
// starts at the beginning.
OSStatus CMoviePlayer::Resume() { return Play(mPosition); }

OSStatus CMoviePlayer::SetPosition(unsigned long ms) {
  if (!mMovie.IsValid()) return kNoMovieLoaded;
  Movie movie = mMovie.GetMovie();
  // In 64 bits, then cut to the 32-bit time: the product passes 2^32 after
  // two hours at the usual 600 units a second.
  const std::uint64_t time = static_cast<std::uint64_t>(GetMovieTimeScale(movie)) * ms / 1000;
  SetMovieTimeValue(movie, static_cast<TimeValue>(static_cast<std::uint32_t>(time)));
  return 0;
}

std::int32_t CMoviePlayer::GetPosition() const {
  if (!mMovie.IsValid()) return 0;
  Movie movie = mMovie.GetMovie();
  // The reverse of SetPosition: at 600 units a second, 2500 ms is set as 1500 and 1500 reads back
  // as 2500. Both divisions drop the remainder, so 2501 ms also reads back as 2500.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(GetMovieTime(movie, nullptr)) * 1000 /
                                   GetMovieTimeScale(movie));
}

std::int32_t CMoviePlayer::GetDuration() const { return mMovie.GetMovieDurationMS(); }

OSStatus CMoviePlayer::Unload() {
  // The order matters: the callback belongs to the movie's time base and goes before the movie,
  // and the movie goes before the buffer it was loaded from and the offscreen it draws into.
  DisposeCallBack(mEndCallback);
  mEndCallback = nullptr;
  mMovie.Unload();
  mSourceBuffer.SetBufferSize(0, false);
  mPosition = 0;
  mPlaying = false;
  UnloadPresentation();
  return 0;
}

void CMoviePlayer::UnloadPresentation() {
  // The offscreen world is built on the memory of the pixel buffer, so it is disposed before the
  // buffer is freed below.
  if (mOffscreen != nullptr) DisposeGWorld(mOffscreen);
  if (mPixelBuffer != nullptr || mTexture != 0) {
    // The texture is the context's: it goes with the context current.
    COpenGLContext* remembered = COpenGLUtilities::GetCurrentContext();
    if (mContext != nullptr && COpenGLUtilities::SetCurrentContext(mContext)) {
      glDeleteTextures(1, &mTexture);
      if ((mOptions & kOptionClearContextOnUnload) != 0) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        aglSwapBuffers(mContext->GetAGLContext());
      }
    }
    COpenGLUtilities::SetCurrentContext(remembered);
  }
  mPixelBuffer.reset();
  mTexture = 0;
  mOffscreen = nullptr;
  mFrameWidth = mFrameHeight = 0;
  mContext = nullptr;
  // With the option off, the timer task goes back to giving movies time.
  mOptions &= ~kOptionPresentToContext;
}

void CMoviePlayer::DoTask() {
  // While presenting, the timer alternates: one tick gives movies time, in which a new picture may
  // set the flag, and the next tick uploads and shows it.
  if ((mOptions & kOptionPresentToContext) != 0 && mMovieDrawDone) {
    PresentCurrentFrameToContext(true, true, nullptr);
    return;
  }
  CProcessUtilities::Yield(CProcessUtilities::kYieldMovies, 0, 0, 0, 0);
}

// QuickTime calls this when the movie has drawn into its offscreen; the upload is left to the next
// present.
OSErr CMoviePlayer::MovieDrawn(Movie, long) {
  mMovieDrawDone = true;
  return noErr;
}

OSStatus CMoviePlayer::PresentToContext(COpenGLContext* context, float drawableWidth, float drawableHeight) {
  if (!mMovie.IsValid()) return kNoMovieLoaded;
  Movie movie = mMovie.GetMovie();
  Rect box;
  GetMovieBox(movie, &box);
  const int width = box.right - box.left, height = box.bottom - box.top;
  if (context == nullptr || width <= 0 || height <= 0) return paramErr;
  UnloadPresentation();
  mContext = context;
  mDrawableWidth = drawableWidth;
  mDrawableHeight = drawableHeight;
  mFrameWidth = width;
  mFrameHeight = height;
  // Rows are padded to a multiple of 16 pixels of 4 bytes: a width of 321 gives 336 pixels, or
  // 1344 bytes.
  mRowBytes = (width + 15) / 16 * 16 * 4;
  mPixelBuffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(mRowBytes) * height]());
  const Rect bounds{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(mRowBytes / 4)};
  if (mPixelBuffer == nullptr || NewGWorldFromPtr(&mOffscreen, k32ARGBPixelFormat, &bounds, nullptr, nullptr,
                                                  kNativeEndianPixMap, mPixelBuffer.get(), mRowBytes) != noErr) {
    // The world was not made, so the cleanup that follows must not dispose it.
    mOffscreen = nullptr;
    UnloadPresentation();
    return memFullErr;
  }
  // The movie's box has the true width, so the padding at the end of the rows is not drawn to.
  const Rect natural{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
  SetMovieGWorld(movie, mOffscreen, nullptr);
  SetMovieBox(movie, &natural);
  SetMovieDrawingCompleteProc(movie, movieDrawingCallWhenChanged, MovieDrawn, reinterpret_cast<long>(this));
  const float w = drawableWidth, h = drawableHeight, fw = static_cast<float>(width), fh = static_cast<float>(height);
  // Each corner is x, y, z and then the texture position. Rectangle textures are addressed in
  // pixels, not from 0 to 1, so the far corner is the picture's width and height.
  const float quad[4][5] = {{0, 0, 0, 0, 0}, {w, 0, 0, fw, 0}, {w, h, 0, fw, fh}, {0, h, 0, 0, fh}};
  std::copy(&quad[0][0], &quad[0][0] + 20, &mQuad[0][0]);
  COpenGLContext* remembered = COpenGLUtilities::GetCurrentContext();
  if (COpenGLUtilities::SetCurrentContext(mContext)) {
    glGenTextures(1, &mTexture);
    glBindTexture(GL_TEXTURE_RECTANGLE_EXT, mTexture);
    // Tells OpenGL the padded row length, 336 pixels for a width of 321; without it each row would
    // be read from the wrong place. Set back to 0 afterwards for other uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, mRowBytes / 4);
    glTexImage2D(GL_TEXTURE_RECTANGLE_EXT, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 mPixelBuffer.get());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_RECTANGLE_EXT, 0);
  }
  COpenGLUtilities::SetCurrentContext(remembered);
  mOptions |= kOptionPresentToContext;
  return 0;
}

void CMoviePlayer::PresentCurrentFrameToContext(bool swap, bool clear, const CRect* destination) {
  if ((mOptions & kOptionPresentToContext) == 0) return;
  // Without a waiting picture the movies get time first, so one may still arrive for this call.
  if (!mMovieDrawDone) CProcessUtilities::Yield(CProcessUtilities::kYieldMovies, 0, 0, 0, 0);
  COpenGLContext* remembered = COpenGLUtilities::GetCurrentContext();
  if (mContext == nullptr || !COpenGLUtilities::SetCurrentContext(mContext)) {
    COpenGLUtilities::SetCurrentContext(remembered);
    return;
  }
  {
    // The saver's block ends before the former context is put back, so its destructor still runs
    // in this context.
    StOpenGLUtilStateSaver saver(1, kGLSaveEverything);
    glColor3f(1, 1, 1);
    if (clear) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Together with the shift below this makes coordinates pixels from the top left. In a drawable
    // of 640 x 480 the corner 0, 0 is first moved to -320, -240 and then scaled to -1, 1; the
    // negative factor turns y downwards.
    glScalef(2.0f / mDrawableWidth, -2.0f / mDrawableHeight, 1.0f);
    glTranslatef(-mDrawableWidth / 2, -mDrawableHeight / 2, 0.0f);
    // The customary shift for 2D drawing, which keeps edges off the borders where rounding could
    // pick either pixel.
    glTranslatef(0.375f, 0.375f, 0.0f);
    // Just the positions change. The texture coordinates still span the whole picture, so it is
    // stretched to the rectangle.
    if (destination != nullptr) {
      const float left = destination->left, top = destination->top;
      const float right = destination->right, bottom = destination->bottom;
      const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
      for (int i = 0; i < 4; ++i) {
        mQuad[i][0] = corners[i][0];
        mQuad[i][1] = corners[i][1];
      }
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 5 * sizeof(float), &mQuad[0][0]);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 5 * sizeof(float), &mQuad[0][3]);
    glEnable(GL_TEXTURE_RECTANGLE_EXT);
    glBindTexture(GL_TEXTURE_RECTANGLE_EXT, mTexture);
    glTexParameteri(GL_TEXTURE_RECTANGLE_EXT, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_EXT, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_EXT, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE_EXT, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Without a new picture the upload is skipped and the texture shows the last one again.
    if (mMovieDrawDone) {
      glPixelStorei(GL_UNPACK_ROW_LENGTH, mRowBytes / 4);
      glTexSubImage2D(GL_TEXTURE_RECTANGLE_EXT, 0, 0, 0, mFrameWidth, mFrameHeight, GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, mPixelBuffer.get());
    }
    glDrawElements(GL_QUADS, 4, GL_UNSIGNED_SHORT, kQuadIndices);
    if (swap) aglSwapBuffers(mContext->GetAGLContext());
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_RECTANGLE_EXT);
    // The picture has been used, so the next timer task gives movies time instead of showing it
    // twice.
    mMovieDrawDone = false;
  }
  COpenGLUtilities::SetCurrentContext(remembered);
}

void CMoviePlayer::QuickTimeEvent(QTCallBack, long player) {
  auto* self = reinterpret_cast<CMoviePlayer*>(player);
  bool destroyed = false;
  self->mDestroyedDuringNotification = &destroyed;
  self->mInEndNotification = true;
  self->BroadcastMessage(kMoviePlayerEndMessage, self);
  // The player's memory is gone here, so not even its flags may be touched.
  if (destroyed) return;
  self->mInEndNotification = false;
  self->mDestroyedDuringNotification = nullptr;
}

OSStatus CMoviePlayer::PauseAllPlayers() {
  for (CMoviePlayer* player : GetPlayerList()) {
    // A player an earlier pause-all stopped stays marked, so that pausing
    // twice and resuming once plays it again.
    if (player->mPausedByPauseAll) continue;
    // Both marks get the same value. A movie that ran to its end can still have mPlaying set, so
    // it is asked itself, and such a player is neither resumed later nor counted as playing.
    player->mPausedByPauseAll = player->mPlaying =
        player->mMovie.IsValid() && player->mPlaying && !IsMovieDone(player->mMovie.GetMovie());
  }
  for (CMoviePlayer* player : GetPlayerList()) {
    // Marked now (so it has a movie and plays), not by an earlier pause-all.
    if (!player->mPausedByPauseAll || !player->mPlaying) continue;
    const auto position = static_cast<std::uint32_t>(player->GetPosition());
    player->Halt();
    player->mPosition = position;
  }
  return 0;
}

OSStatus CMoviePlayer::ResumeAllPlayers() {
  for (CMoviePlayer* player : GetPlayerList()) {
    if (!player->mPausedByPauseAll) continue;
    if (!player->mMovie.IsValid()) return kNoMovieLoaded;
    player->mPausedByPauseAll = false;
    // The first error ends the walk. Players further down the list keep their mark, so another
    // call can still resume them.
    if (const OSStatus error = player->Play(player->mPosition)) return error;
  }
  return 0;
}
