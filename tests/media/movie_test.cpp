#include "media/movie.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/movie_server.h"

namespace {

std::vector<KtMovie*> Forward(const KtMovieServer& server) {
  std::vector<KtMovie*> movies;
  for (KtMovie* movie = server.first(); movie != nullptr; movie = movie->next()) movies.push_back(movie);
  return movies;
}

std::vector<KtMovie*> Backward(const KtMovieServer& server) {
  std::vector<KtMovie*> movies;
  for (KtMovie* movie = server.last(); movie != nullptr; movie = movie->previous()) movies.insert(movies.begin(), movie);
  return movies;
}

TEST(MovieServerTest, MoviesLinkAtTheEndInCreationOrder) {
  KtMovieServer server;
  EXPECT_EQ(server.count(), 0);
  EXPECT_EQ(server.first(), nullptr);
  KtMovie a, b, c;
  const std::vector<KtMovie*> expected = {&a, &b, &c};
  EXPECT_EQ(Forward(server), expected);
  EXPECT_EQ(Backward(server), expected);
  EXPECT_EQ(server.count(), 3);
  EXPECT_EQ(a.server(), &server);
}

TEST(MovieServerTest, DestroyedMoviesUnlinkFromAnyPosition) {
  // Which of four movies to destroy, in turn, and what stays.
  const struct {
    std::vector<int> destroy;
    std::vector<int> left;
  } cases[] = {
      {{0}, {1, 2, 3}},
      {{3}, {0, 1, 2}},
      {{1}, {0, 2, 3}},
      {{1, 2}, {0, 3}},
      {{0, 3}, {1, 2}},
      {{2, 0, 3, 1}, {}},
  };
  for (const auto& c : cases) {
    KtMovieServer server;
    std::unique_ptr<KtMovie> movies[4];
    for (auto& movie : movies) movie = std::make_unique<KtMovie>();
    std::vector<KtMovie*> expected;
    for (int i : c.left) expected.push_back(movies[i].get());
    for (int i : c.destroy) movies[i].reset();
    EXPECT_EQ(Forward(server), expected);
    EXPECT_EQ(Backward(server), expected);
    EXPECT_EQ(server.count(), static_cast<int32_t>(expected.size()));
  }
}

TEST(MovieServerTest, MovieMadeWithoutAServerStaysUnlinked) {
  ASSERT_EQ(KtMovieServer::GetInstance(), nullptr);
  KtMovie lonely;
  EXPECT_EQ(lonely.server(), nullptr);
  KtMovieServer server;
  KtMovie linked;
  EXPECT_EQ(server.count(), 1);
  EXPECT_EQ(server.first(), &linked);
}

TEST(MovieServerTest, MoviesOutliveTheirServer) {
  auto server = std::make_unique<KtMovieServer>();
  KtMovie a, b;
  server.reset();
  EXPECT_EQ(a.server(), nullptr);
  EXPECT_EQ(a.next(), nullptr);
  EXPECT_EQ(b.previous(), nullptr);
  // A new server only collects movies made after it.
  KtMovieServer next;
  EXPECT_EQ(next.count(), 0);
}

}  // namespace
