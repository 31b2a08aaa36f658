// QuickTime movies: what the rest of the system calls of them so far.
#pragma once

// A movie. What a movie is, and how it plays, is the movie layer's: it
// derives from MovieType and is on the list of active movies while it plays.
using Movie = struct MovieType*;

struct MovieType {
  // Decodes and presents what is due, within about maxMilliSecToUse (0: the
  // default slice).
  virtual void Task(long maxMilliSecToUse) = 0;

 protected:
  ~MovieType() = default;
};

// Gives time to the given movie, or to every active movie when it is null.
void MoviesTask(Movie movie, long maxMilliSecToUse);

namespace qthost {

// The active movies, which MoviesTask(null) serves in the order they came.
// A movie may leave the list from inside its Task.
void AddActiveMovie(Movie movie);
void RemoveActiveMovie(Movie movie);

}  // namespace qthost
