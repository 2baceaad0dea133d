// The block scans of the trial's modes: the climax inference's numbered
// entries and the statement screen's entries, and the LOC text the scans
// share. Like the choice-label scan they walk with the machine's block walk,
// read only inside the code and the parameter table, hold at most the 200
// entries of the interpreter's lists and never run past the code's end; a
// block that does not close within those limits is reported to the caller.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "kernel/log.h"
#include "save/backlog.h"
#include "script/wrd_block_scans.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"
#include "trial/trial_controller.h"

namespace {

// The climax inference's entries are numbered 1000-2999.
bool IsClimaxNumber(const char* label) {
  char* end = nullptr;
  const long value = std::strtol(label, &end, 10);
  return end != label && value >= 1000 && value <= 2999;
}

float DecimalOf(const char* text) { return text != nullptr ? std::strtof(text, nullptr) : 0.0f; }

constexpr int32_t kTableEntries = WrdInterpreter::kTableEntries;
constexpr WrdInterpreter::WalkStep kWalkNext = WrdInterpreter::kWalkNext;
constexpr WrdInterpreter::WalkStep kWalkStop = WrdInterpreter::kWalkStop;
using BlockScanLists = WrdInterpreter::BlockScanLists;

}  // namespace

const char16_t* WrdTextAfter(const WrdInterpreter& in, uint32_t position, const WrdScriptManager& manager) {
  if (uint64_t{position} + 4 > in.GetCodeLength() || in.OpcodeAt(position) != kWrdLOC) return nullptr;
  return manager.GetScriptText(in.CodeWordAt(position + 2));
}

int32_t WrdScanClimaxEntries(WrdInterpreter& in, uint32_t position, WrdScriptManager* manager) {
  for (int32_t i = 0; i < kTableEntries; ++i) {
    in.choice_label_names[i] = nullptr;
    in.choice_label_positions[i] = 0;
    in.block_scan.entry_texts[i] = nullptr;
  }
  in.block_scan.count = 0;
  if (manager == nullptr) return -1;
  int32_t count = 0;
  int32_t result = -1;
  in.WalkBlock(position, [&](uint32_t p, uint32_t op) {
    if (op != kWrdChk) return kWalkNext;
    const char* label = in.ParamTextAt(p + 2);
    if (label == nullptr) return kWalkStop;
    if (wrd_command::Equal(label, "ChkEnd")) {
      in.block_scan.count = result = count;
      if (TrialController* trial = manager->GetTrialController(); trial != nullptr) {
        trial->SetClimaxEntries(in.choice_label_names, in.block_scan.entry_texts);
      }
      return kWalkStop;
    }
    const bool skipped = wrd_command::Equal(label, "ChkTimeOut") || wrd_command::Equal(label, "ChkHeartZero");
    if (!skipped && IsClimaxNumber(label) && in.OpcodeAt(p + 4) == kWrdLOC) {
      if (count == kTableEntries) return kWalkStop;
      in.choice_label_names[count] = label;
      in.choice_label_positions[count] = p + 4;
      in.block_scan.entry_texts[count] = WrdTextAfter(in, p + 4, *manager);
      ++count;
    }
    return kWalkNext;
  });
  return result;
}

int32_t WrdScanStatements(WrdInterpreter& in, uint32_t position, WrdScriptManager* manager) {
  // Every entry, not only the first three: the statement screen is handed
  // whole lists, and an entry left from an earlier block would show again.
  for (int32_t i = 0; i < kTableEntries; ++i) {
    in.choice_label_names[i] = nullptr;
    in.choice_label_positions[i] = 0;
  }
  in.block_scan = BlockScanLists{};
  if (manager == nullptr || manager->GetWorkingState() == nullptr) return -1;
  WrdScriptState* state = manager->GetWorkingState();
  int32_t entry = -1;
  int32_t result = -1;
  in.WalkBlock(position, [&](uint32_t p, uint32_t op) {
    if (op == kWrdChk) {
      const char* label = in.ParamTextAt(p + 2);
      if (label == nullptr) return kWalkStop;
      if (wrd_command::Equal(label, "ChkEnd")) {
        in.block_scan.count = result = entry + 1;
        return kWalkStop;
      }
      if (entry + 1 == kTableEntries) return kWalkStop;
      ++entry;
      in.choice_label_names[entry] = label;
      in.choice_label_positions[entry] = p + 4;
    } else if (op == kWrdCHN) {
      const char* name = in.ParamTextAt(p + 2);
      if (const std::optional<uint16_t> n = wrd_command::LabelOrNumber(manager, kWrdLabelChara, name)) {
        state->name_plate[WrdScriptState::kPlateSpeaker] = static_cast<int16_t>(*n);
      } else {
        KtLog(KtLogLevel::kWarning, "story: statement speaker \"%.60s\" is in no chara_label.dat",
              name != nullptr ? name : "");
      }
    } else if (entry >= 0 && op == kWrdPOS) {
      in.block_scan.first_names[entry] = in.ParamTextAt(p + 2);
      in.block_scan.second_names[entry] = in.ParamTextAt(p + 4);
      in.block_scan.positions[entry][0] = DecimalOf(in.ParamTextAt(p + 6));
      in.block_scan.positions[entry][1] = DecimalOf(in.ParamTextAt(p + 8));
    } else if (entry >= 0 && op == kWrdVOI) {
      in.block_scan.voice_cues[entry] = in.ParamTextAt(p + 2);
    } else if (entry >= 0 && op == kWrdLOC) {
      const char16_t* text = WrdTextAfter(in, p, *manager);
      in.block_scan.entry_texts[entry] = text;
      const int32_t line = state->state_number == kWrdStateMain         ? 0
                           : state->state_number == kWrdStateSecondLine ? 1
                                                                        : -1;
      if (text != nullptr && line >= 0) {
        char label[16];
        std::snprintf(label, sizeof(label), "char%03d", state->name_plate[WrdScriptState::kPlateSpeaker]);
        AddBacklogMessage(line, label, text, in.block_scan.voice_cues[entry], 0);
      }
    }
    return kWalkNext;
  });
  return result;
}
