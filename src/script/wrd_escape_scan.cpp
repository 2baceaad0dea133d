// The escape game's block: from the command after the MOD that opens it,
// each marker (Chk) starts an entry with its label; a LOC after it gives the
// entry's text and a VOI its voice. "ChkEnd" closes the block and hands the
// three lists to the exploration scene's controller. The scan reads only
// inside the code and the parameter table and holds at most its 200 entries.
#include <cstring>

#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_interpreter.h"
#include "script/wrd_opcodes.h"
#include "script/wrd_script_file.h"
#include "script/wrd_script_manager.h"

namespace {

constexpr uint16_t OpWord(uint8_t op) { return static_cast<uint16_t>(kWrdOpcodeHigh | op); }

}  // namespace

int32_t WrdInterpreter::ScanEscapeEntries(uint32_t position) {
  for (int32_t i = 0; i < kTableEntries; ++i) {
    choice_label_names[i] = nullptr;
    choice_label_positions[i] = 0;
    block_scan.entry_texts[i] = nullptr;
    block_scan.voice_cues[i] = nullptr;
  }
  block_scan.count = 0;
  const uint8_t* code = code_;
  const uint32_t length = code_length_;
  if (code == nullptr || script_ == nullptr || code != script_->GetCode()) return 0;
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  int32_t count = 0;
  uint32_t p = position;
  while (uint64_t{p} + 2 <= length) {
    const uint16_t word = CodeWordAt(p);
    // The argument word of a one-argument command (null past the code).
    const bool has_argument = uint64_t{p} + 4 <= length;
    if (word == OpWord(kWrdChk)) {
      const char* label = has_argument ? script_->GetParamName(CodeWordAt(p + 2)) : nullptr;
      if (label == nullptr || count == kTableEntries) break;
      choice_label_names[count] = label;
      choice_label_positions[count] = p + 4;
      ++count;
      if (std::strcmp(label, "ChkEnd") == 0) {
        AdvSceneController* scene = manager != nullptr ? manager->GetAdvSceneController() : nullptr;
        if (scene != nullptr) scene->SetEscapeTexts(choice_label_names, block_scan.entry_texts, block_scan.voice_cues);
        break;
      }
    } else if (word == OpWord(kWrdLOC) && count > 0 && has_argument) {
      block_scan.entry_texts[count - 1] = manager != nullptr ? manager->GetScriptText(CodeWordAt(p + 2)) : nullptr;
    } else if (word == OpWord(kWrdVOI) && count > 0 && has_argument) {
      block_scan.voice_cues[count - 1] = script_->GetParamName(CodeWordAt(p + 2));
    }
    uint32_t next = 0;
    if (!WrdSkipCommand(code, length, p, &next)) break;
    p = next;
  }
  block_scan.count = count;
  return count;
}
