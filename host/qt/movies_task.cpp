// Time for the playing movies.
#include <algorithm>
#include <vector>

#include "Movies.h"

namespace {

std::vector<Movie>& ActiveMovies() {
  static std::vector<Movie> movies;
  return movies;
}

}  // namespace

void qthost::AddActiveMovie(Movie movie) {
  std::vector<Movie>& movies = ActiveMovies();
  if (movie != nullptr && std::find(movies.begin(), movies.end(), movie) == movies.end()) movies.push_back(movie);
}

void qthost::RemoveActiveMovie(Movie movie) { std::erase(ActiveMovies(), movie); }

void MoviesTask(Movie movie, long maxMilliSecToUse) {
  if (movie != nullptr) {
    movie->Task(maxMilliSecToUse);
    return;
  }
  // A copy: movies may leave (or join) the list while being served.
  const std::vector<Movie> movies = ActiveMovies();
  for (Movie active : movies) {
    const std::vector<Movie>& now = ActiveMovies();
    if (std::find(now.begin(), now.end(), active) != now.end()) active->Task(maxMilliSecToUse);
  }
}
