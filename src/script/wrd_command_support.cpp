#include "script/wrd_command_support.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "script_vm/wrd_opcodes.h"
#include "shell/game_server.h"

namespace wrd_command {

const char* Mnemonic(const WrdInterpreter* in) { return WrdGetOpcodeInfo(in->GetOp())->mnemonic; }

int32_t Fault(WrdInterpreter* in, WrdFault fault, const char* what) {
  in->Fail(fault, in->GetCommandPosition(), "%s: %s", Mnemonic(in), what);
  return 0;
}

int32_t FaultFormat(WrdInterpreter* in, WrdFault fault, const char* format, ...) {
  char what[sizeof(WrdInterpreterError::text)];
  va_list list;
  va_start(list, format);
  std::vsnprintf(what, sizeof(what), format, list);
  va_end(list);
  return Fault(in, fault, what);
}

WrdCommandContext* Context(WrdInterpreter* in) {
  WrdCommandContext* context = in->GetCommandContext();
  if (context == nullptr || context->manager.GetWorkingState() == nullptr ||
      context->manager.GetRuntimeState() == nullptr) {
    Fault(in, WrdFault::kNoScript, context == nullptr ? "no script manager" : "no story run (no working state)");
    return nullptr;
  }
  return context;
}

WrdScriptManager* Run(WrdInterpreter* in) {
  WrdCommandContext* context = Context(in);
  return context != nullptr ? &context->manager : nullptr;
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

bool Contains(const char* word, const char* part) { return word != nullptr && std::strstr(word, part) != nullptr; }

float Float(const char* word) { return word != nullptr ? std::strtof(word, nullptr) : 0.0f; }

int32_t Integer(const char* word) { return word != nullptr ? static_cast<int32_t>(std::strtol(word, nullptr, 10)) : 0; }

int32_t ScaledCount(int32_t count, float factor, int32_t least) {
  const int32_t scaled = factor > 0.0f ? static_cast<int32_t>(static_cast<float>(count) / factor) : count;
  return scaled < least ? least : scaled;
}

void Pause(WrdScriptState* state, int32_t frames) {
  const int32_t kept = frames < 0 ? 0 : frames > INT16_MAX ? INT16_MAX : frames;
  state->SetWork(kWorkWait, static_cast<int16_t>(kept));
}

bool ViewTargetsOn() {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr && server->views().IsViewTargetsOn() != 0;
}

}  // namespace wrd_command
