#include "platform/ffmpeg_library.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

#define Q7_FFMPEG_TEXT(x) #x
#define Q7_FFMPEG_SONAME(lib, major) "lib" lib ".so." Q7_FFMPEG_TEXT(major)

struct Loaded {
  FfmpegLibrary calls;
  std::string error;  // empty when every call was found
};

Loaded Load() {
  Loaded loaded;
  // Those a library needs first; kept open for the life of the process.
  const char* const names[] = {Q7_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
                               Q7_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
                               Q7_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                               Q7_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
  void* handles[4] = {};
  for (int i = 0; i < 4; ++i) {
    handles[i] = dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
    if (handles[i] == nullptr) {
      const char* why = dlerror();
      loaded.error = std::string("the movie decoder cannot be loaded: ") + (why != nullptr ? why : names[i]);
      return loaded;
    }
  }
  auto find = [&](const char* name) -> void* {
    for (void* handle : handles)
      if (void* symbol = dlsym(handle, name)) return symbol;
    if (loaded.error.empty()) loaded.error = std::string("the movie decoder's libraries lack ") + name;
    return nullptr;
  };
#define Q7_FFMPEG_FIND(name) loaded.calls.name = reinterpret_cast<decltype(&::name)>(find(#name));
  Q7_FFMPEG_CALLS(Q7_FFMPEG_FIND)
#undef Q7_FFMPEG_FIND
  return loaded;
}

}  // namespace

const FfmpegLibrary* OpenFfmpegLibrary(std::string* error) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Load(); });
  if (!loaded.error.empty()) {
    if (error != nullptr) *error = loaded.error;
    return nullptr;
  }
  return &loaded.calls;
}

}  // namespace platform
