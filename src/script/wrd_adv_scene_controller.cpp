#include "script/wrd_adv_scene_controller.h"

#include <cstring>

#include "script/wrd_script_manager.h"

namespace {

void CopyName(char* out, size_t size, const char* word) {
  if (word == nullptr) word = "";
  const size_t n = strnlen(word, size - 1);
  std::memcpy(out, word, n);
  out[n] = '\0';
}

}  // namespace

AdvSceneController::AdvSceneController(WrdScriptManager* manager) : manager_(manager) {}

AdvSceneController::~AdvSceneController() = default;

void AdvSceneController::Update() {}

void AdvSceneController::SetParameterName(const char* word) { CopyName(parameter_name, sizeof(parameter_name), word); }

void AdvSceneController::SetEscapeTexts(const char* const* names, const char16_t* const* texts,
                                        const char* const* voices) {
  escape_names = names;
  escape_texts = texts;
  escape_voices = voices;
}

VodezaSceneController::VodezaSceneController(WrdScriptManager* manager) : manager_(manager) {}

VodezaSceneController::~VodezaSceneController() = default;

void VodezaSceneController::Update() {}

void VodezaSceneController::Release() { phase = 0; }

void VodezaSceneController::SetParameterName(const char* word) {
  CopyName(parameter_name, sizeof(parameter_name), word);
}
