// The code readers of the forward block walk (WrdInterpreter::WalkBlock,
// in the header as it takes a visitor): they read only inside the code of the
// interpreter's script and its parameter table.
#include "kernel/byte_order.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"

bool WrdInterpreter::HoldsScriptCode() const {
  return code_ != nullptr && script_ != nullptr && code_ == script_->GetCode();
}

uint32_t WrdInterpreter::OpcodeAt(uint32_t position) const {
  if (code_ == nullptr || uint64_t{position} + 2 > code_length_) return kNoOpcode;
  const uint32_t op = uint32_t{CodeWordAt(position)} - kWrdOpcodeHigh;
  return op < kWrdOpcodeCount ? op : kNoOpcode;
}

uint16_t WrdInterpreter::CodeWordAt(uint32_t position) const {
  if (code_ == nullptr || uint64_t{position} + 2 > code_length_) return 0;
  return ReadBe16(code_ + position);
}

const char* WrdInterpreter::ParamTextAt(uint32_t position) const {
  if (script_ == nullptr || code_ == nullptr || uint64_t{position} + 2 > code_length_) return nullptr;
  return script_->GetParamName(CodeWordAt(position));
}
