#include "platform/message_box.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl_library.h"

namespace platform {
namespace {

SystemMessageBox g_system_box;
std::atomic<MessageBoxBackend*> g_backend{&g_system_box};
std::atomic<bool> g_headless{false};

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

Uint32 SdlFlags(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::kError: return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::kWarning: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

}  // namespace

void StderrMessageBox::Show(const MessageBoxRequest& request) {
  std::fprintf(stderr, "[%s]\n%s", request.caption.c_str(), request.text.c_str());
  if (request.text.empty() || request.text.back() != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
}

void SystemMessageBox::Show(const MessageBoxRequest& request) {
  if (!g_headless.load() && HasDisplay() && OpenSdlLibrary(nullptr) != nullptr) {
    // The owner is not handed on: SDL ties a box to its own windows only, and a
    // fatal box may come before ours exists.
    if (Sdl().SDL_ShowSimpleMessageBox(SdlFlags(request.icon), request.caption.c_str(), request.text.c_str(), nullptr) == 0)
      return;
  }
  StderrMessageBox().Show(request);
}

void SetMessageBoxBackend(MessageBoxBackend* backend) { g_backend.store(backend ? backend : &g_system_box); }
void SetHeadless(bool headless) { g_headless.store(headless); }
bool IsHeadless() { return g_headless.load() || !HasDisplay(); }

void ShowMessageBox(const void* owner_window, const char* text, const char* caption, MessageBoxIcon icon) {
  g_backend.load()->Show(MessageBoxRequest{owner_window, text ? text : "", caption ? caption : "", icon});
}

}  // namespace platform
