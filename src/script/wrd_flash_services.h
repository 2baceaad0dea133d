#pragma once
// WrdFlashServices: the story's flash services, a part of the story's
// manager: the ten event-flash layers, the three character-effect slots and
// the six screen-effect slots, each remembered in the script state (for a
// continued game) with its handle in the runtime block, and the flash names
// FLS, FLM and the character effects build with the language word
// (wrd_flash_services.cpp). The flashes play on the scene's flash UI.
#include <cstddef>
#include <cstdint>

#include "script_vm/wrd_script_state.h"

class AdvFlashUi;
class WrdScriptManager;
struct WrdRuntimeState;

// Where a screen effect reaches the views (the views' postprocess chains come
// with their own work): slot 0-5, view slot % 3, the effect file's data and
// its size (null, 0: clear the view, strength 1.0) and the strength step per
// frame. The default does nothing; the program installs the game server's.
class WrdScreenEffectSink {
 public:
  virtual ~WrdScreenEffectSink() = default;
  virtual void Apply(int32_t /*slot*/, int32_t /*view*/, const void* /*data*/, size_t /*size*/,
                     float /*strength*/) {}
};

class WrdFlashServices {
 public:
  static constexpr int32_t kPathSize = 256;
  static constexpr int32_t kLabelLength = 63;  // characters of a flash label
  static constexpr int32_t kScreenEffectKinds = 16;
  // A flash name of FLS and FLM has at most this many characters.
  static constexpr int32_t kFlashNameLength = 99;

  explicit WrdFlashServices(WrdScriptManager& manager) : manager_(manager) {}
  WrdFlashServices(const WrdFlashServices&) = delete;
  WrdFlashServices& operator=(const WrdFlashServices&) = delete;

  // The layers' paths cleared (the manager's Reset).
  void Reset();

  // Event-flash layers.
  void ShowEventFlash(const char* name, const char* label, int32_t value, int32_t priority);
  void SetEventFlashMode(const char* name, const char* mode, float a, float b, float c);
  void DestroyEventFlashes();
  int32_t GetEventFlashHandle(const char* name) const;
  void FixFlashLanguage();
  const char* GetEventFlashPath(int32_t layer) const;
  // The layer's path made again from its saved name (the scene restore);
  // returns it ("" for a layer outside 0-9).
  const char* RestoreEventFlashPath(int32_t layer, const char* name);

  // Character effects.
  void ShowCharaEffect(int32_t show, int32_t slot, int32_t character, int32_t effect);
  void UpdateCharaEffects();

  // Screen effects: starts effect id 0-15 in slot 0-5 over in / hold / out
  // frames; false for a slot or id out of range or without a run.
  bool StartScreenEffect(int32_t slot, int32_t id, int32_t in_frames, int32_t hold_frames, int32_t out_frames);
  void ClearScreenEffects();
  void UpdateScreenEffects();
  // Null puts the do-nothing sink back.
  static void SetScreenEffectSink(WrdScreenEffectSink* sink);
  // "color_white_in.ppp" ... for id 0-15, null outside; the strength at full effect.
  static const char* GetScreenEffectFile(int32_t id);
  static float GetScreenEffectStrength(int32_t id);

  // A flash name of FLS and FLM: `format` with the language word through its
  // first "%s" (only that conversion; "%%" is a percent sign), or, for the
  // event names that carry the language as a suffix, the raw text, "_" and
  // the word. False when the result has more than kFlashNameLength characters.
  static bool MakeFlashName(const char* format, const char* word, char* out, size_t capacity);
  // `format` with the word through its first "%s" into out; false when it does not fit.
  static bool FormatLanguageName(const char* format, size_t format_size, const char* word, char* out, size_t capacity);

 private:
  // The effect file's data from the resident data, null when absent.
  static const void* _ScreenEffectData(int32_t id);
  static size_t _ScreenEffectSize(int32_t id);
  WrdScriptState* _Working() const;
  WrdRuntimeState* _Runtime() const;
  AdvFlashUi* _FlashUi() const;

  WrdScriptManager& manager_;
  char flash_paths_[kWrdEventFlashCount][kPathSize] = {};
};
