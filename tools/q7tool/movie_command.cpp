// "movie info" and "movie frame": a movie read as the game reads it, through
// the engine's byte stream (the file's folder as the data directory), the
// decoder and, for a frame, the band conversion, the movie shaders and an
// offscreen target.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_system_glue.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "media/cri_byte_stream.h"
#include "media/movie_player.h"
#include "platform/png.h"
#include "tool_common.h"
#include "tool_render_engine.h"

namespace {

// The file system over the movie's folder for the command's span.
class ToolMovieFiles {
 public:
  explicit ToolMovieFiles(const std::string& file) {
    const std::filesystem::path path(file);
    folder_ = path.has_parent_path() ? path.parent_path().string() : ".";
    name_ = path.filename().string();
    FileSystemSettings settings;
    settings.host_root = folder_.c_str();
    SetFileSystemSettings(settings);
    ok_ = InitFileSystem();
  }
  ~ToolMovieFiles() {
    if (ok_) ShutdownFileSystem();
  }
  bool ok() const { return ok_; }
  const char* name() const { return name_.c_str(); }

 private:
  std::string folder_, name_;
  bool ok_ = false;
};

int MovieInfo(const std::string& file) {
  ToolMovieFiles files(file);
  if (!files.ok()) return ToolError("movie info: the file system does not start");
  CCriByteStream stream(files.name());
  if (!stream.IsOpen()) return ToolError("%s: cannot be opened", file.c_str());
  std::string error;
  std::unique_ptr<platform::MovieSource> source = platform::OpenMovieSource(&stream, &error);
  if (source == nullptr) return ToolError("%s: %s", file.c_str(), error.c_str());
  const platform::MovieStreamInfo& info = source->info();
  std::printf("bytes %lld\n", static_cast<long long>(stream.GetLength()));
  std::printf("codec %s\n", info.codec.c_str());
  std::printf("frame %d x %d\n", info.width, info.height);
  std::printf("visible %d x %d\n", info.visible_width, info.visible_height);
  const bool rated = info.rate_numerator > 0 && info.rate_denominator > 0;
  const float fps = rated ? float(info.rate_numerator) / float(info.rate_denominator) : KtMovie::kDefaultFramesPerSecond;
  std::printf("rate %d/%d (%.3f frames a second%s; a new frame every %d ticks of 1/60 s)\n", info.rate_numerator,
              info.rate_denominator, fps, rated ? "" : ", played as 30", KtMovie::TicksPerFrame(fps));
  if (info.duration_us >= 0) std::printf("duration %.3f s\n", double(info.duration_us) / 1e6);
  return 0;
}

bool DrawFrame(KtGraphicServer* server, KtMovie& movie, KtRenderTarget* target, std::vector<uint8_t>* rgba,
               std::string* error) {
  KtDynamicPacketServer pool(1 << 20);
  KtDynamicPacket packet("main", 0x10000);
  KtEnv env("main", &packet);
  env.BeginFrame();
  KtPassNode* node = env.GetPassNode(kKtPassRender);
  env.SetRenderTarget(0, target);
  env.SetDepthTest(0, 0);
  env.SetDepthWrite(0);
  env.SetCullMode(0);
  movie.DrawOn(&env, node, 0.0f, target);
  if (!movie.IsShowing()) {
    env.EndFrame();
    *error = "the frame could not be recorded";
    return false;
  }
  const KtDrawCommandList lists[1] = {env.commands()};
  KtEnv::GatherCommands(env.root(), lists, 1);
  KtEnv::ExecuteNodes(env.root());
  const bool executed = server->FinishAndExecuteCommandList(true);
  env.EndFrame();
  if (!executed) {
    *error = "the deferred context's command list could not be run";
    return false;
  }
  int32_t width = 0, height = 0;
  if (!server->ReadBackTarget(target, rgba, &width, &height)) {
    *error = "the target could not be read back";
    return false;
  }
  return true;
}

int MovieFrame(const std::string& file, long index, const std::string& output, platform::GpuBackendKind backend) {
  ToolMovieFiles files(file);
  if (!files.ok()) return ToolError("movie frame: the file system does not start");
  std::string error;
  ToolRenderEngine engine;
  if (!engine.Start(backend, "movie frame", &error)) return ToolError("movie frame: %s", error.c_str());
  MoviePlayer movie(files.name(), KtMovieOptions{0, 1});
  // The game's pacing: a new frame each time the presented ticks have moved on far enough.
  int32_t ticks = 0;
  movie.Update(ticks);
  if (movie.state() != KtMovie::kReady) return ToolError("%s: cannot be played", file.c_str());
  movie.Start();
  while (movie.frames_taken() <= index && movie.state() == KtMovie::kPlaying) {
    movie.Update(ticks);
    ticks += KtMovie::TicksPerFrame(movie.frames_per_second());
  }
  if (movie.frames_taken() <= index)
    return ToolError("%s: has %d frames; there is no frame %ld", file.c_str(), movie.frames_taken(), index);

  KtRenderTargetRecord record;
  record.name = "q7tool movie target";
  record.kind = kKtRenderTargetKindColor;
  record.width = record.pitch = movie.visible_width();
  record.height = movie.visible_height();
  record.image_size = uint64_t{4} * uint64_t(record.width) * uint64_t(record.height);
  auto* target = new KtRenderTarget(record);
  std::vector<uint8_t> rgba;
  bool drawn = false;
  if (target->GetColorView() == nullptr) {
    error = "the device could not make the target";
  } else {
    drawn = DrawFrame(engine.server(), movie, target, &rgba, &error);
  }
  KtReleaseRenderTarget(target);
  if (!drawn) return ToolError("movie frame: %s", error.c_str());
  if (!platform::WritePng(output, uint32_t(record.width), uint32_t(record.height), rgba.data(),
                          uint32_t(record.width) * 4, &error))
    return ToolError("%s: %s", output.c_str(), error.c_str());
  return 0;
}

}  // namespace

int MovieInfoCommand(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("movie", "info");
  return MovieInfo(argv[1]);
}

int MovieFrameCommand(int argc, char** argv) {
  std::vector<const char*> positional;
  platform::GpuBackendKind backend = platform::GpuBackendKind::kVulkan;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gpu") == 0 && i + 1 < argc) {
      const char* name = argv[++i];
      if (!ToolParseGpu(name, &backend)) return ToolError("movie frame: unknown GPU \"%s\" (vulkan or null)", name);
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      ToolError("movie frame: unknown option \"%s\"", argv[i]);
      return 2;
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 3) return ToolUsageError("movie", "frame");
  char* end = nullptr;
  const long index = std::strtol(positional[1], &end, 10);
  if (end == positional[1] || *end != '\0' || index < 0 || index > 1000000)
    return ToolError("movie frame: the frame number \"%s\" is not a number from 0", positional[1]);
  return MovieFrame(positional[0], index, positional[2], backend);
}
