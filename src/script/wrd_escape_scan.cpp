// The escape game's block: from the command after the MOD that opens it,
// each marker (Chk) starts an entry with its label; a LOC after it gives the
// entry's text and a VOI its voice. "ChkEnd" closes the block and hands the
// three lists to the exploration scene's controller. The scan is a block
// walk (the machine's WrdInterpreter::WalkBlock): it reads only inside the
// code and the parameter table and holds at most its 200 entries.
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_block_scans.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"

int32_t WrdScanEscapeEntries(WrdInterpreter& in, uint32_t position, WrdScriptManager* manager) {
  for (int32_t i = 0; i < WrdInterpreter::kTableEntries; ++i) {
    in.choice_label_names[i] = nullptr;
    in.choice_label_positions[i] = 0;
    in.block_scan.entry_texts[i] = nullptr;
    in.block_scan.voice_cues[i] = nullptr;
  }
  in.block_scan.count = 0;
  int32_t count = 0;
  in.WalkBlock(position, [&](uint32_t p, uint32_t op) {
    if (op == kWrdChk) {
      const char* label = in.ParamTextAt(p + 2);
      if (label == nullptr || count == WrdInterpreter::kTableEntries) return WrdInterpreter::kWalkStop;
      in.choice_label_names[count] = label;
      in.choice_label_positions[count] = p + 4;
      ++count;
      if (!wrd_command::Equal(label, "ChkEnd")) return WrdInterpreter::kWalkNext;
      AdvSceneController* scene = manager != nullptr ? manager->GetAdvSceneController() : nullptr;
      if (scene != nullptr) {
        scene->SetEscapeTexts(in.choice_label_names, in.block_scan.entry_texts, in.block_scan.voice_cues);
      }
      return WrdInterpreter::kWalkStop;
    }
    if (op == kWrdLOC && count > 0) {
      in.block_scan.entry_texts[count - 1] = manager != nullptr ? WrdTextAfter(in, p, *manager) : nullptr;
    } else if (op == kWrdVOI && count > 0) {
      in.block_scan.voice_cues[count - 1] = in.ParamTextAt(p + 2);
    }
    return WrdInterpreter::kWalkNext;
  });
  in.block_scan.count = count;
  return count;
}
