// The escape game's block: from the command after the MOD that opens it,
// each marker (Chk) starts an entry with its label; a LOC after it gives the
// entry's text and a VOI its voice. "ChkEnd" closes the block and hands the
// three lists to the exploration scene's controller. The scan is a block
// walk (wrd_block_scans.cpp): it reads only inside the code and the
// parameter table and holds at most its 200 entries.
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_command_support.h"
#include "script/wrd_interpreter.h"
#include "script/wrd_opcodes.h"
#include "script/wrd_script_manager.h"

int32_t WrdInterpreter::ScanEscapeEntries(uint32_t position, WrdScriptManager* manager) {
  for (int32_t i = 0; i < kTableEntries; ++i) {
    choice_label_names[i] = nullptr;
    choice_label_positions[i] = 0;
    block_scan.entry_texts[i] = nullptr;
    block_scan.voice_cues[i] = nullptr;
  }
  block_scan.count = 0;
  int32_t count = 0;
  WalkBlock(position, [&](uint32_t p, uint32_t op) {
    if (op == kWrdChk) {
      const char* label = ParamTextAt(p + 2);
      if (label == nullptr || count == kTableEntries) return kWalkStop;
      choice_label_names[count] = label;
      choice_label_positions[count] = p + 4;
      ++count;
      if (!wrd_command::Equal(label, "ChkEnd")) return kWalkNext;
      AdvSceneController* scene = manager != nullptr ? manager->GetAdvSceneController() : nullptr;
      if (scene != nullptr) scene->SetEscapeTexts(choice_label_names, block_scan.entry_texts, block_scan.voice_cues);
      return kWalkStop;
    }
    if (op == kWrdLOC && count > 0) {
      block_scan.entry_texts[count - 1] = manager != nullptr ? TextAfter(p, *manager) : nullptr;
    } else if (op == kWrdVOI && count > 0) {
      block_scan.voice_cues[count - 1] = ParamTextAt(p + 2);
    }
    return kWalkNext;
  });
  block_scan.count = count;
  return count;
}
