#include "flash/flash_sound_action.h"

#include <atomic>
#include <cstring>

#include "media/game_sound_manager.h"

namespace {

FlashSoundCalls g_default_calls;
// Installed before the window thread runs players; read by it.
std::atomic<FlashSoundCalls*> g_calls{nullptr};

constexpr const char* kAll = "999";  // the target that stops every sound of a kind
constexpr int32_t kBgmStopFade = 60;
constexpr size_t kKindSize = 16;  // 15 characters kept
constexpr size_t kNameSize = 64;  // 63 characters kept

void Dispatch(GxFlashPlayer* player, const char* kind, const char* name) {
  FlashSoundCalls& sound = FlashGetSoundCalls();
  const bool all = std::strcmp(name, kAll) == 0;
  if (std::strcmp(kind, "SE") == 0) {
    if (all) {
      sound.StopAllSe();
    } else {
      const int32_t handle = sound.PlaySe(name, 1.0f);
      // A cue that did not start leaves the ring alone, so it keeps ten live handles.
      if (handle != 0 && player != nullptr) player->PushSoundHandle(handle);
    }
  } else if (std::strcmp(kind, "JINGLE") == 0) {
    sound.PlayJingle(name, 1.0f);
  } else if (std::strcmp(kind, "VOICE") == 0) {
    if (all) {
      sound.StopAllVoices();
    } else {
      sound.PlayVoice(name, 1.0f);
    }
  } else if (std::strcmp(kind, "BGM") == 0) {
    if (all) {
      sound.StopBgm(kBgmStopFade);
    } else {
      sound.PlayBgm(name, 1.0f, 0, 0);
    }
  }
}

// Copies at most size - 1 characters of [from, from + length).
void CopyCut(char* out, size_t size, const char* from, size_t length) {
  const size_t n = length < size - 1 ? length : size - 1;
  std::memcpy(out, from, n);
  out[n] = '\0';
}

}  // namespace

int32_t FlashSoundCalls::PlaySe(const char* cue, float volume) {
  return GameSoundManager::GetInstance()->PlaySe(cue, volume);
}
void FlashSoundCalls::StopAllSe() { GameSoundManager::GetInstance()->StopAllSe(); }
void FlashSoundCalls::PlayJingle(const char* cue, float volume) {
  GameSoundManager::GetInstance()->PlayJingle(cue, volume);
}
void FlashSoundCalls::PlayVoice(const char* cue, float volume) {
  GameSoundManager::GetInstance()->PlayVoice(cue, volume);
}
void FlashSoundCalls::StopAllVoices() { GameSoundManager::GetInstance()->StopAllVoices(); }
void FlashSoundCalls::PlayBgm(const char* cue, float volume, int32_t fade, int32_t flag) {
  GameSoundManager::GetInstance()->PlayBgm(cue, volume, fade, flag);
}
void FlashSoundCalls::StopBgm(int32_t fade) { GameSoundManager::GetInstance()->StopBgm(fade); }
void FlashSoundCalls::StopSeByHandle(int32_t handle) { GameSoundManager::GetInstance()->StopSeByHandle(handle); }

void FlashSetSoundCalls(FlashSoundCalls* calls) { g_calls.store(calls); }

FlashSoundCalls& FlashGetSoundCalls() {
  FlashSoundCalls* calls = g_calls.load();
  return calls != nullptr ? *calls : g_default_calls;
}

int32_t FlashSoundAction(GxFlashPlayer* player, const GxFlashActionRequest* request, uint64_t /*user_data*/) {
  if (request == nullptr || request->seeking != 0 || request->url == nullptr) return 1;
  const char* url = request->url;
  if (std::strcmp(url, "SE") == 0 || std::strcmp(url, "JINGLE") == 0 || std::strcmp(url, "VOICE") == 0 ||
      std::strcmp(url, "BGM") == 0) {
    if (request->target != nullptr) Dispatch(player, url, request->target);
    return 1;
  }
  // "KIND:NAME": the target is not used.
  const char* colon = std::strchr(url, ':');
  if (colon == nullptr) return 1;
  char kind[kKindSize];
  char name[kNameSize];
  CopyCut(kind, sizeof(kind), url, static_cast<size_t>(colon - url));
  CopyCut(name, sizeof(name), colon + 1, std::strlen(colon + 1));
  Dispatch(player, kind, name);
  return 1;
}
