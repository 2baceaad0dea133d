#include "platform/sdl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

#define Q7_SDL_TEXT(x) #x
#define Q7_SDL_SONAME(major) "libSDL2-" Q7_SDL_TEXT(major) ".0.so.0"

struct Loaded {
  SdlLibrary calls;
  std::string error;  // empty when every call was found
};

Loaded Load() {
  Loaded loaded;
  const char* const name = Q7_SDL_SONAME(SDL_MAJOR_VERSION);
  // Kept open for the life of the process; a test that links SDL itself gets
  // the same copy.
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    loaded.error = std::string("SDL cannot be loaded: ") + (why != nullptr ? why : name);
    return loaded;
  }
  auto find = [&](const char* symbol) -> void* {
    void* found = dlsym(handle, symbol);
    if (found == nullptr && loaded.error.empty())
      loaded.error = std::string("the SDL library ") + name + " lacks " + symbol + " (SDL 2.24 or later is needed)";
    return found;
  };
#define Q7_SDL_FIND(call) loaded.calls.call = reinterpret_cast<decltype(&::call)>(find(#call));
  Q7_SDL_CALLS(Q7_SDL_FIND)
#undef Q7_SDL_FIND
  return loaded;
}

const Loaded& Library() {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Load(); });
  return loaded;
}

}  // namespace

const SdlLibrary* OpenSdlLibrary(std::string* error) {
  const Loaded& loaded = Library();
  if (!loaded.error.empty()) {
    if (error != nullptr) *error = loaded.error;
    return nullptr;
  }
  return &loaded.calls;
}

const SdlLibrary& Sdl() {
  // Asked for by every SDL call, many a frame: the table is checked once.
  static const SdlLibrary* const calls = [] {
    const Loaded& loaded = Library();
    if (!loaded.error.empty()) {
      // Only reached past a way in that did not check: a fault of ours, not of the machine.
      std::fprintf(stderr, "q7: internal error: SDL used without being opened: %s\n", loaded.error.c_str());
      std::abort();
    }
    return &loaded.calls;
  }();
  return *calls;
}

}  // namespace platform
