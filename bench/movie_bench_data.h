#pragma once
// The movie benchmarks' data: the 1080p movie that make_movie draws ("hd":
// bars under moving rings), made once per run in a scratch file, read into
// memory, and its decoder over those bytes. A movie that cannot be made or
// decoded stops the benchmark with its setup error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "kernel/job.h"
#include "kernel/job_server.h"
#include "platform/movie_source.h"

namespace q7bench {

struct HdMovie {
  std::unique_ptr<platform::MemoryMovieByteSource> bytes;
  std::unique_ptr<platform::MovieSource> source;
};

inline HdMovie OpenHdMovie() {
  const std::string path = "/tmp/q7_movie_bench_" + std::to_string(::getpid()) + ".mp4";
  const std::string command = std::string(Q7_MAKE_MOVIE) + " hd " + path;
  if (std::system(command.c_str()) != 0) SetupFailed("make_movie hd could not write " + path);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  if (data.empty()) SetupFailed("the 1080p movie is empty");
  HdMovie movie;
  movie.bytes = std::make_unique<platform::MemoryMovieByteSource>(std::move(data));
  std::string error;
  movie.source = platform::OpenMovieSource(movie.bytes.get(), &error);
  if (movie.source == nullptr) SetupFailed("the 1080p movie does not decode: " + error);
  if (movie.source->info().width != 1920 || movie.source->info().height < 1080)
    SetupFailed("the movie is not 1080p");
  return movie;
}

// The game's job server (its default workers), made once.
inline void StartMovieJobs() {
  if (KtJobServer::GetInstance() != nullptr) return;
  static KtJobServerParameters parameters;
  auto* server = new KtJobServer(&parameters);
  server->CreateCpuThreads();
}

}  // namespace q7bench
