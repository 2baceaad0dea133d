#pragma once
// The controllers of the two adventure scene kinds: AdvSceneController for
// exploration (scene kind 1) and VodezaSceneController for the second story
// line's date scenes (kind 3). The script manager makes the one of the kind in
// effect when the scene starts and deletes it when the scene ends.
//
// A controller is a per-frame state machine: the mode command and the story
// step write a request number into `request`; in phase 1 the controller takes
// it on its next update and carries the matching phase out over as many
// frames as it needs (free exploration, a side game with the 3D scene hidden
// around it, the map change, ...). While that work runs the script waits on
// the state's interpreter-hold word, which the controller clears when the
// work ends.
#include <cstdint>

class WrdScriptManager;

class AdvSceneController {
 public:
  static constexpr int32_t kNameSize = 256;
  static constexpr int32_t kScriptNameSize = 100;

  explicit AdvSceneController(WrdScriptManager* manager);
  ~AdvSceneController();
  AdvSceneController(const AdvSceneController&) = delete;
  AdvSceneController& operator=(const AdvSceneController&) = delete;

  // One frame of the state machine.
  void Update();

  // What the mode command hands over with a request. The name is the mode's
  // first parameter word; one that does not fit is cut at the buffer's end.
  void SetParameterName(const char* word);
  void SetEscapeValue(int32_t value) { escape_value = value; }
  void SetEscapeTexts(const char* const* names, const char16_t* const* texts, const char* const* voices);

  // The words the story reads and writes directly.
  int32_t phase = 0;    // 0 idle, 1 waiting for a request, else a phase of the work
  int32_t request = 0;  // 0 none, else the request number (cleared when taken)
  char parameter_name[kNameSize] = {};
  int32_t escape_value = 0;
  const char* const* escape_names = nullptr;
  const char16_t* const* escape_texts = nullptr;
  const char* const* escape_voices = nullptr;
  char script_name[kScriptNameSize] = {};

 private:
  WrdScriptManager* manager_;
};

class VodezaSceneController {
 public:
  static constexpr int32_t kNameSize = 256;

  explicit VodezaSceneController(WrdScriptManager* manager);
  ~VodezaSceneController();
  VodezaSceneController(const VodezaSceneController&) = delete;
  VodezaSceneController& operator=(const VodezaSceneController&) = delete;

  void Update();
  // Releases the notice and the font; phase 0.
  void Release();
  void SetParameterName(const char* word);

  int32_t phase = 0;
  int32_t request = 0;
  char parameter_name[kNameSize] = {};

 private:
  WrdScriptManager* manager_;
};
