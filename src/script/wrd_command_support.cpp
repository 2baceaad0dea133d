#include "script/wrd_command_support.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "script/wrd_opcodes.h"

namespace wrd_command {

const char* Mnemonic(const WrdInterpreter* in) { return WrdGetOpcodeInfo(in->GetOp())->mnemonic; }

int32_t Fault(WrdInterpreter* in, WrdFault fault, const char* what) {
  in->Fail(fault, in->GetCommandPosition(), "%s: %s", Mnemonic(in), what);
  return 0;
}

WrdScriptManager* Run(WrdInterpreter* in) {
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  if (manager == nullptr || manager->GetWorkingState() == nullptr || manager->GetRuntimeState() == nullptr) {
    Fault(in, WrdFault::kNoScript, manager == nullptr ? "no script manager" : "no story run (no working state)");
    return nullptr;
  }
  return manager;
}

std::optional<WrdLabel> Need(WrdInterpreter* in, const WrdScriptManager* manager, int32_t kind, const char* name,
                             const char* what) {
  std::optional<WrdLabel> label = kind >= 0 ? manager->LookupName(kind, name) : manager->LookupNameAnyTable(name);
  if (!label) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "%s: %s \"%.60s\" is in no %s", Mnemonic(in), what,
             name != nullptr ? name : "", kind >= 0 ? WrdLabelTableFileName(kind) : "label table");
  }
  return label;
}

std::optional<uint16_t> LabelOrNumber(const WrdScriptManager* manager, int32_t kind, const char* word) {
  if (word == nullptr || word[0] == '\0') return std::nullopt;
  const std::optional<WrdLabel> label = kind >= 0 ? manager->LookupName(kind, word) : manager->LookupNameAnyTable(word);
  if (label) return label->number;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(word, &end, 10);
  if (end != word && *end == '\0' && errno == 0 && value >= -32768 && value <= 65535) {
    return static_cast<uint16_t>(value);
  }
  return std::nullopt;
}

bool Equal(const char* word, const char* keyword) { return word != nullptr && std::strcmp(word, keyword) == 0; }

float Float(const char* word) { return word != nullptr ? std::strtof(word, nullptr) : 0.0f; }

int32_t ScaledCount(int32_t count, float factor) {
  if (count == 0) return 0;
  const int32_t scaled = factor > 0.0f ? static_cast<int32_t>(static_cast<float>(count) / factor) : count;
  return scaled < 1 ? 1 : scaled;
}

}  // namespace wrd_command
