// QuickTime functions of the platform library: start a loaded movie with an
// optional end callback; play a movie to its end in a window, through
// QuickDraw or by streaming its pictures into an OpenGL context, for as long
// as a keep-playing test allows; and ask whether a file opens as a picture.
#pragma once

#include <cstdint>

#include "CFile.h"
#include "COpenGLContext.h"
#include "CQuickTimeMovie.h"
#include "Movies.h"
#include "QuickDraw.h"

class CQuickTimeUtilities {
 public:
  using EndCallback = void (*)(QTCallBack callBack, long refCon);
  using KeepPlayingTest = bool (*)();

  // Goes to the beginning and starts the movie. With a callback, it is
  // called with refCon when the movie gets to its end; the callback owns
  // (and disposes of) the QuickTime callback it is given.
  static void PlayMovie(CQuickTimeMovie& movie, EndCallback callback, long refCon);
  // Loads the file and plays it as below; nothing plays when it cannot be
  // loaded. The current port is the same afterwards.
  static void PlayMovie(const CFile& file, WindowRef window, const Rect& rect, bool noScaleUp,
                        KeepPlayingTest keepPlaying, COpenGLContext* context);
  // Plays the movie in the window until it ends or keepPlaying answers
  // false: through QuickDraw when context is null, else through the
  // context. The movie fills the rectangle's size, centred in the window's
  // port (noScaleUp: a smaller movie keeps its natural size). The cursor
  // stays hidden afterwards.
  static void PlayMovie(Movie movie, WindowRef window, const Rect& rect, bool noScaleUp, KeepPlayingTest keepPlaying,
                        COpenGLContext* context);
  // True while no key and no mouse button is down.
  static bool StopMovieOnMouseOrKeyboard();
  // A graphics importer can open the existing file (judged by its name).
  static bool CanOpenFileAsImage(const CFile& file);
  // The drawing-complete procedure of the OpenGL form: a new picture waits.
  static OSErr GLMovieDrawProc(Movie movie, long refCon);

  static bool mMovieDrawDone;
  static MovieDrawingCompleteUPP mMovieDrawCompleteUPP;
  static float vert_array[4][5];
  static const std::uint16_t vert_indices[4];

 private:
  struct Placement;
  static Placement PlaceMovie(Movie movie, CGrafPtr port, const Rect& rect, bool noScaleUp);
  static bool KeepsPlaying(Movie movie, KeepPlayingTest keepPlaying);
  static void PlayThroughQuickDraw(Movie movie, CGrafPtr port, const Placement& placement,
                                   KeepPlayingTest keepPlaying);
  static void PlayThroughOpenGL(Movie movie, const Placement& placement, KeepPlayingTest keepPlaying,
                                COpenGLContext* context);
};
