// Opens arbitrary bytes as a story script and runs it on the bytecode machine
// alone, with a handler table of its own over the machine's stand-ins: JMP
// and JMN jump to the label or sub-label the script's tables give, unchecked
// (the interpreter must refuse a counter past the code), WIN waits once
// before it goes on, SWI sets where CAS goes back to, END ends the runs. At
// most 1000 runs per input of at most 256 commands each (a script that jumps
// to itself forever ends each run at the budget), until an error, END or the
// code's end. Also steps the forward-scan skip from every word and walks a
// block from every word, following each nested choice to its sub-label as the
// choice scan does. Nothing may read outside the image.
#include <cstdint>
#include <vector>

#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_machine_handlers.h"
#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"

namespace {

constexpr int kRuns = 1000;
constexpr uint32_t kCommandsPerRun = 256;

struct DiscardTrace : WrdTraceSink {
  uint32_t sum = 0;
  void TraceCommand(uint16_t position, const char* line) override { sum += position + static_cast<uint8_t>(line[0]); }
};

bool g_end = false;
bool g_waited = false;

int32_t Jmp(WrdInterpreter* in) {
  in->JumpTo(in->GetScript()->FindLabel(in->GetText(0)));
  return 1;
}
int32_t Jmn(WrdInterpreter* in) {
  in->JumpTo(in->GetScript()->FindSubLabel(in->GetNumber(0)));
  return 1;
}
int32_t Win(WrdInterpreter* in) {
  g_waited = !g_waited;
  return g_waited ? in->Wait() : 1;
}
int32_t Swi(WrdInterpreter* in) {
  in->switch_resume = static_cast<uint16_t>(in->GetPc() + in->GetArgumentBytes());
  return 1;
}
int32_t End(WrdInterpreter* /*in*/) {
  g_end = true;
  return 0;
}

constexpr WrdHandlerEntry kEntries[] = {
    {kWrdJMP, Jmp}, {kWrdJMN, Jmn}, {kWrdWIN, Win}, {kWrdSWI, Swi}, {kWrdEND, End},
};

const WrdHandlerTable& Table() {
  static const WrdHandlerTable table = [] {
    WrdHandlerTable t = WrdMachineHandlerTable();
    t.Apply({kEntries, sizeof(kEntries) / sizeof(kEntries[0])});
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DiscardTrace trace;
  // The reader only reads, but the image is its caller's: keep a copy of our own.
  std::vector<uint8_t> image(data, data + size);
  WrdScriptFile file;
  if (!file.Open(image.data(), image.size())) return 0;
  const uint8_t* code = file.GetCode();
  const uint32_t length = file.GetCodeLength();
  for (uint32_t position = 0; position < length; position += 2) {
    uint32_t next = 0;
    WrdSkipCommand(code, length, position, &next);
    if (next > length || (next <= position && next != length)) __builtin_trap();
  }

  WrdInterpreter interpreter(Table());
  interpreter.SetScript(&file);
  interpreter.SetPosition(code, 0);
  for (uint32_t position = 0; position < length; position += 2) {
    interpreter.WalkBlock(position, [&](uint32_t p, uint32_t op) {
      if (p + 2 > length) __builtin_trap();
      if (op == kWrdMOD && interpreter.ParamTextAt(p + 2) != nullptr) {
        bool found = false;
        const uint16_t target = file.FindSubLabel(interpreter.CodeWordAt(p + 12), &found);
        if (found) return WrdInterpreter::WalkStep{WrdInterpreter::WalkStep::kJump, target};
      }
      return op == kWrdChk ? WrdInterpreter::kWalkStop : WrdInterpreter::kWalkNext;
    });
  }

  g_end = g_waited = false;
  interpreter.SetTraceSink(&trace);
  interpreter.SetCommandBudget(kCommandsPerRun);
  uint16_t pc = 0;
  for (int run = 0; run < kRuns && !interpreter.HasError() && !g_end && pc < length; ++run) {
    WrdExecute(&interpreter, code, &pc);
    if (pc > length) __builtin_trap();
  }
  return 0;
}
