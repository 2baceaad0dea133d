#include "script_vm/wrd_interpreter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/byte_order.h"
#include "script_vm/wrd_machine_handlers.h"
#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"

namespace {

const char* Mnemonic(uint32_t op) {
  const WrdOpcodeInfo* info = WrdGetOpcodeInfo(op);
  return info != nullptr ? info->mnemonic : "?";
}

// The markers the interpreter runs itself.
// CAS reached in sequence: a case body ran into the next case; back to the
// switch's resume position, next frame. When a case marker stands there (the
// usual layout: the first case right after SWI), that marker would send the
// script back again every frame for ever: the script is broken, and the story
// ends with an error instead of stalling.
int32_t RunCas(WrdInterpreter* interpreter) {
  const uint32_t resume = interpreter->switch_resume;
  const uint8_t* code = interpreter->GetCode();
  if (resume + 2 <= interpreter->GetCodeLength() && code[resume] == 0x70 && code[resume + 1] == kWrdCAS) {
    interpreter->Fail(WrdFault::kCommand, interpreter->GetCommandPosition(),
                      "CAS: a case body runs into the next case (it must leave the switch with a jump)");
    return 0;
  }
  interpreter->JumpTo(interpreter->switch_resume);
  return 0;
}
// CLR, RET, MSC, ENT and LAB: running into them pauses the script for a frame.
int32_t EndRun(WrdInterpreter* /*interpreter*/) { return 0; }
// LOG, and CED when met outside a condition list.
int32_t GoOn(WrdInterpreter* /*interpreter*/) { return 1; }

constexpr WrdHandlerEntry kInterpreterEntries[] = {
    {kWrdCAS, RunCas}, {kWrdCLR, EndRun}, {kWrdRET, EndRun}, {kWrdLAB, EndRun}, {kWrdMSC, EndRun},
    {kWrdENT, EndRun}, {kWrdLOG, GoOn},   {kWrdCED, GoOn},
};

// Appends to a fixed line, dropping what does not fit.
struct LineWriter {
  char* line;
  size_t size;
  size_t used;
  void Text(const char* text) {
    if (used + 1 >= size) return;
    line[used++] = ' ';
    while (*text != '\0' && used + 1 < size) line[used++] = *text++;
    line[used] = '\0';
  }
  void Number(uint32_t value) {
    char digits[12];
    std::snprintf(digits, sizeof(digits), "%u", value);
    Text(digits);
  }
};

}  // namespace

WrdHandlerList WrdInterpreterCommandHandlers() {
  return {kInterpreterEntries, sizeof(kInterpreterEntries) / sizeof(kInterpreterEntries[0])};
}

bool WrdFindConditionEnd(const uint8_t* code, uint32_t length, uint32_t position, uint32_t* after) {
  if (code != nullptr) {
    for (uint64_t p = position; p + 2 <= length; p += 2) {
      if (ReadBe16(code + static_cast<uint32_t>(p)) == kWrdConditionEnd) {
        *after = static_cast<uint32_t>(p + 2);
        return true;
      }
    }
  }
  *after = length;
  return false;
}

bool WrdSkipCommand(const uint8_t* code, uint32_t length, uint32_t position, uint32_t* next) {
  if (code == nullptr || uint64_t{position} + 2 > length) {
    *next = length;
    return false;
  }
  uint32_t op = ReadBe16(code + position) - uint32_t{kWrdOpcodeHigh};
  uint64_t p = uint64_t{position} + 2;
  if (op < kWrdOpcodeCount) {
    if (op == kWrdIFF || op == kWrdIFW) return WrdFindConditionEnd(code, length, static_cast<uint32_t>(p), next);
    p += kWrdArgumentBytes[op];
    if (p > length) {
      *next = length;
      return false;
    }
  }
  *next = static_cast<uint32_t>(p);
  return true;
}

uint16_t WrdExecute(WrdInterpreter* interpreter, const uint8_t* code, uint16_t* pc) {
  return interpreter->Execute(code, pc);
}

WrdInterpreter::WrdInterpreter() : WrdInterpreter(WrdMachineHandlerTable()) {}

WrdInterpreter::WrdInterpreter(const WrdHandlerTable& handlers) {
  static_assert(kOps == kWrdOpcodeCount, "one slot per opcode");
  for (uint32_t op = 0; op < kOps; ++op) {
    slots_[op].handler = handlers.handlers[op];
    slots_[op].number_mask = WrdGetOpcodeInfo(op)->number_mask;
    slots_[op].bytes = kWrdArgumentBytes[op];
  }
  Reset();
}

void WrdInterpreter::Reset() {
  switch_resume = 0;
  for (int i = 0; i < kTableEntries; ++i) {
    case_values[i] = kCaseEnd;
    case_positions[i] = 0;
    choice_label_names[i] = nullptr;
    choice_label_positions[i] = 0;
  }
  choice_block_end = choice_block_start = 0;
  block_scan = BlockScanLists{};
  std::memset(kinema_camera_flags, 0, sizeof(kinema_camera_flags));
  hold_countdown = 0;
  resolver_values[0] = resolver_values[1] = 0;
  font_pair[0] = font_pair[1] = 0;
  std::memset(choice_texts, 0, sizeof(choice_texts));
  color_change_step = 0;
  std::memset(texts_, 0, sizeof(texts_));
  std::memset(numbers_, 0, sizeof(numbers_));
  code_ = nullptr;
  pc_ = command_position_ = 0;
  op_ = 0;
  trace_line_[0] = '\0';
  ClearError();
}

void WrdInterpreter::SetScript(const WrdScriptFile* script) {
  script_ = script;
  code_length_ = script != nullptr ? script->GetCodeLength() : 0;
}

void WrdInterpreter::SetPosition(const uint8_t* code, uint16_t pc) {
  code_ = code;
  pc_ = pc;
}

void WrdInterpreter::SetHandler(uint32_t op, WrdHandler handler) {
  if (op < kOps) slots_[op].handler = handler;
}

void WrdInterpreter::Fail(WrdFault fault, uint32_t position, const char* format, ...) {
  if (HasError()) return;
  error_.fault = fault;
  error_.position = static_cast<uint16_t>(position);
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(error_.text, sizeof(error_.text), format, arguments);
  va_end(arguments);
}

bool WrdInterpreter::DecodeArguments(uint32_t position, uint32_t byte_count, int32_t number0, int32_t number1,
                                     int32_t number2, int32_t number3) {
  uint32_t mask = 0;
  for (int32_t n : {number0, number1, number2, number3}) {
    if (n >= 0 && n < kArgumentSlots) mask |= 1u << n;
  }
  return Decode(position, byte_count, mask, false);
}

bool WrdInterpreter::DecodeLabelArguments(uint32_t position, uint32_t byte_count, int32_t number0,
                                          int32_t number1) {
  uint32_t mask = 0;
  for (int32_t n : {number0, number1}) {
    if (n >= 0 && n < kArgumentSlots) mask |= 1u << n;
  }
  return Decode(position, byte_count, mask, true);
}

bool WrdInterpreter::Decode(uint32_t position, uint32_t byte_count, uint32_t number_mask, bool labels) {
  std::memset(texts_, 0, sizeof(texts_));
  std::memset(numbers_, 0, sizeof(numbers_));
  uint32_t words = byte_count / 2;
  if (words > kArgumentSlots) words = kArgumentSlots;
  if (words == 0) return true;
  if (code_ == nullptr || uint64_t{position} + 2 * words > code_length_) {
    Fail(WrdFault::kArgumentsPastCode, command_position_, "%s: its argument words at %u run past the code's end (%u)",
         Mnemonic(op_), position, code_length_);
    return false;
  }
  if (script_ == nullptr && number_mask != (1u << words) - 1) {
    Fail(WrdFault::kNoScript, command_position_, "%s: no script to take argument names from", Mnemonic(op_));
    return false;
  }
  const uint8_t* p = code_ + position;
  for (uint32_t i = 0; i < words; ++i, p += 2) {
    uint16_t word = ReadBe16(p);
    if ((number_mask >> i & 1) != 0) {
      numbers_[i] = word;
      continue;
    }
    const char* text = labels ? script_->GetLabelName(word) : script_->GetParamName(word);
    if (text == nullptr) {
      if (labels) {
        Fail(WrdFault::kLabelIndex, command_position_, "%s: argument %u is label %u, past the label table (%u entries)",
             Mnemonic(op_), i, word, script_->GetLabelCount());
      } else {
        Fail(WrdFault::kParameterIndex, command_position_,
             "%s: argument %u is parameter %u, past the parameter table (%u entries)", Mnemonic(op_), i, word,
             script_->GetParamCount());
      }
      return false;
    }
    texts_[i] = text;
  }
  return true;
}

void WrdInterpreter::Trace() {
  std::snprintf(trace_line_, sizeof(trace_line_), "%s", Mnemonic(op_));
  LineWriter writer{trace_line_, sizeof(trace_line_), std::strlen(trace_line_)};
  if (op_ == kWrdIFF || op_ == kWrdIFW) {
    // Their own condition lists: four words a condition (name, operator, value,
    // then a connective or the closing word); IFW's value is a number.
    for (uint32_t p = pc_, k = 0; p + 2 <= code_length_ && writer.used + 1 < sizeof(trace_line_); p += 2, ++k) {
      uint16_t word = ReadBe16(code_ + p);
      if (k % 4 == 3 && word == kWrdConditionEnd) break;
      if (op_ == kWrdIFW && k % 4 == 2) {
        writer.Number(word);
      } else {
        const char* text = script_ != nullptr ? script_->GetParamName(word) : nullptr;
        writer.Text(text != nullptr ? text : "?");
      }
    }
  } else if (slots_[op_].handler != nullptr) {
    for (uint32_t i = 0, words = slots_[op_].bytes / 2u; i < words; ++i) {
      if (texts_[i] != nullptr) {
        writer.Text(texts_[i]);
      } else {
        writer.Number(numbers_[i]);
      }
    }
  }
  trace_sink_->TraceCommand(command_position_, trace_line_);
}

uint16_t WrdInterpreter::Execute(const uint8_t* code, uint16_t* pc) {
  code_ = code;
  pc_ = *pc;
  if (hold_countdown > 0) --hold_countdown;
  if (HasError()) return pc_;
  if (code == nullptr || script_ == nullptr || code != script_->GetCode()) {
    Fail(WrdFault::kNoScript, pc_, "the code to run is not the current script's");
    return pc_;
  }
  const uint32_t length = code_length_;
  if (pc_ >= length) {
    Fail(WrdFault::kPcPastCode, pc_, "the run starts at %u, at or past the code's end (%u)", pc_, length);
    return pc_;
  }
  for (uint32_t commands = 1;; ++commands) {
    const uint32_t position = pc_;
    if (position + 2 > length) {
      // Exactly at the end: the script is done, which the caller sees.
      if (position != length) {
        Fail(WrdFault::kWordPastCode, position, "the command word at %u is cut by the code's end (%u)", position,
             length);
      }
      break;
    }
    const uint32_t op = ReadBe16(code + position) - uint32_t{kWrdOpcodeHigh};
    pc_ = static_cast<uint16_t>(position + 2);
    // Not a command: the run ends just past the word.
    if (op >= kOps) break;
    op_ = op;
    command_position_ = static_cast<uint16_t>(position);
    const Slot& slot = slots_[op];
    if (pc_ + uint32_t{slot.bytes} > length) {
      Fail(WrdFault::kArgumentsPastCode, position, "%s: its argument words run past the code's end (%u)",
           Mnemonic(op), length);
      pc_ = static_cast<uint16_t>(position);
      break;
    }
    int32_t result = 0;
    if (slot.handler == nullptr) {
      // 0x43-0x45: the words are skipped, not decoded.
      std::memset(texts_, 0, sizeof(texts_));
      std::memset(numbers_, 0, sizeof(numbers_));
      if (trace_sink_ != nullptr) Trace();
    } else {
      if (!Decode(pc_, slot.bytes, slot.number_mask, op == kWrdLAB)) {
        pc_ = static_cast<uint16_t>(position);
        break;
      }
      if (trace_sink_ != nullptr) Trace();
      result = slot.handler(this);
    }
    pc_ = static_cast<uint16_t>(pc_ + slot.bytes);
    if (HasError()) {
      pc_ = static_cast<uint16_t>(position);
      break;
    }
    if (pc_ > length) {
      Fail(WrdFault::kPcPastCode, position, "%s: moved the program counter to %u, past the code's end (%u)",
           Mnemonic(op), pc_, length);
      pc_ = static_cast<uint16_t>(position);
      break;
    }
    if (result == 0 || commands == command_budget_) break;
  }
  *pc = pc_;
  return pc_;
}
