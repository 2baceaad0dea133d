#pragma once
// SDL2, opened on first use rather than linked: only a window, the audio
// device, the pads and message boxes need it, and mapping and relocating it
// with the fifty libraries it pulls (X11, Wayland, PulseAudio, ALSA and
// theirs) would otherwise cost every start of every program, q7tool's quick
// commands and each test process among them. Inside the platform layer only.
#include <SDL.h>
#include <SDL_vulkan.h>

#include <string>

namespace platform {

// The SDL calls the backends make, each named as the function it is.
#define Q7_SDL_CALLS(X)                                                                                         \
  X(SDL_AddEventWatch) X(SDL_CaptureMouse) X(SDL_CloseAudioDevice) X(SDL_CreateWindow) X(SDL_DelEventWatch)      \
  X(SDL_DestroyWindow) X(SDL_GameControllerClose) X(SDL_GameControllerFromInstanceID)                           \
  X(SDL_GameControllerGetAttached) X(SDL_GameControllerGetAxis) X(SDL_GameControllerGetButton)                  \
  X(SDL_GameControllerGetProduct) X(SDL_GameControllerGetType) X(SDL_GameControllerGetVendor)                   \
  X(SDL_GameControllerOpen) X(SDL_GameControllerRumble) X(SDL_GetAudioDeviceName) X(SDL_GetClosestDisplayMode)  \
  X(SDL_GetCurrentAudioDriver) X(SDL_GetCurrentVideoDriver) X(SDL_GetDefaultAudioInfo) X(SDL_GetDisplayBounds)  \
  X(SDL_GetDisplayMode) X(SDL_GetDisplayUsableBounds) X(SDL_GetError) X(SDL_GetGlobalMouseState)                \
  X(SDL_GetKeyboardFocus) X(SDL_GetMouseFocus) X(SDL_GetNumAudioDevices) X(SDL_GetNumDisplayModes)              \
  X(SDL_GetNumVideoDisplays) X(SDL_GetWindowBordersSize) X(SDL_GetWindowDisplayIndex) X(SDL_GetWindowFlags)     \
  X(SDL_GetWindowFromID) X(SDL_GetWindowID) X(SDL_GetWindowPosition) X(SDL_GetWindowSize)                       \
  X(SDL_GetWindowTitle) X(SDL_HideWindow) X(SDL_InitSubSystem) X(SDL_IsGameController)                          \
  X(SDL_JoystickGetDeviceGUID) X(SDL_JoystickGetDeviceInstanceID) X(SDL_LockJoysticks) X(SDL_NumJoysticks)      \
  X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_PeepEvents) X(SDL_PumpEvents) X(SDL_QuitSubSystem)       \
  X(SDL_RaiseWindow) X(SDL_ResetHint) X(SDL_SetHint) X(SDL_SetHintWithPriority) X(SDL_SetRelativeMouseMode)                        \
  X(SDL_SetWindowBordered) X(SDL_SetWindowDisplayMode) X(SDL_SetWindowFullscreen) X(SDL_SetWindowPosition)      \
  X(SDL_SetWindowResizable) X(SDL_SetWindowSize) X(SDL_ShowCursor) X(SDL_ShowSimpleMessageBox)                  \
  X(SDL_ShowWindow) X(SDL_UnlockJoysticks) X(SDL_Vulkan_CreateSurface) X(SDL_Vulkan_GetInstanceExtensions)      \
  X(SDL_WarpMouseInWindow) X(SDL_WasInit) X(SDL_free) X(SDL_setenv)

struct SdlLibrary {
#define Q7_SDL_MEMBER(name) decltype(&::name) name = nullptr;
  Q7_SDL_CALLS(Q7_SDL_MEMBER)
#undef Q7_SDL_MEMBER
};

// The library of the major version these headers describe, opened once
// (later calls return the same); every call found, or null with the reason
// (the library or a function missing) in `error`. Every backend's way in
// (a window, the audio output, the input device, a message box) opens it
// first and fails with that reason.
const SdlLibrary* OpenSdlLibrary(std::string* error);

// The opened library, for code that runs only once a way in has opened it
// (a window's methods, a device's polls).
const SdlLibrary& Sdl();

// The window's full-screen toggle, Alt+Enter: the window toggles on it and the
// input device keeps its Enter from the game, so both read it here.
inline bool IsAltEnter(const SDL_Keysym& key) {
  return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}

}  // namespace platform
