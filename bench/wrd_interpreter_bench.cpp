// Story interpreter throughput on a flow-control loop, in commands per second:
//   WRK wkCount += 1 / FLG on flgLoop / IFF flgLoop == on (else JMN) /
//   IFW wkCount S_ N (else JMN) / JMP lab_Loop
// run through the script manager as the story step runs it (one WrdExecute a
// run, a run ending at WRK and at FLG), with tracing off. Baselines measured
// in the same run, on the same script state:
// - "vs_switch": a bare switch-dispatch loop over the same commands with
//   their arguments decoded beforehand (the parameter texts), doing the same
//   work: the same label-table lookups, work-variable resolver and flag
//   bits. Interpreter commands/s / bare commands/s; goal at least 0.5. What
//   it leaves out is the interpreter's own cost: reading and checking the
//   words, decoding the arguments, the handler call, runs that end.
// - "vs_resolved": the same loop with the names already turned into numbers
//   (no lookups at all), for scale: the cost of names looked up per command.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "script/wrd_interpreter.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_work_variables.h"
#include "writers/dat_writer.h"
#include "writers/wrd_assembler.h"

namespace {

constexpr int kLoops = 10000;
constexpr int kCommandsPerLoop = 5;
constexpr int kFlagLoop = 10;
constexpr int kWorkCount = 20;

std::vector<uint8_t> LabelTable(const char* rows) {
  std::vector<uint8_t> image;
  std::string error;
  if (!DatBuildFromText(std::string("ラベル:LABEL\t種類:ASCII\tNo:u16\n") + rows, &image, &error)) {
    std::fprintf(stderr, "wrd_interpreter_bench: %s\n", error.c_str());
  }
  return image;
}

// Label tables of the size a game's have (a few hundred rows each), the loop's
// names among them.
std::string Rows(const char* prefix, const char* kind, int count, const char* extra) {
  std::string rows = extra;
  for (int i = 0; i < count; ++i)
    rows += std::string(prefix) + std::to_string(i) + "\t" + kind + "\t" + std::to_string(100 + i % 400) + "\n";
  return rows;
}

struct Sample {
  std::vector<uint8_t> script, flags, works, words;
};

const Sample& GetSample() {
  static const Sample sample = [] {
    Sample s;
    const std::string text =
        "label lab_Loop\n WRK wkCount += 1\n FLG on flgLoop\n IFF flgLoop == on\n JMN 1\n"
        " IFW wkCount S_ " +
        std::to_string(kLoops) + "\n JMN 1\n JMP lab_Loop\nsublabel 1\nEND\n";
    std::string error;
    if (!WrdAssemble(text, "bench.wrd.txt", &s.script, &error))
      std::fprintf(stderr, "wrd_interpreter_bench: %s\n", error.c_str());
    s.flags = LabelTable(Rows("flgSample", "FLG", 400, "flgLoop\tFLG\t10\n").c_str());
    s.works = LabelTable(Rows("wkSample", "WAK", 100, "wkCount\tWAK\t20\n").c_str());
    s.words = LabelTable(Rows("cmd", "CMD", 200, "on\tCMD\t1\noff\tCMD\t0\n").c_str());
    return s;
  }();
  return sample;
}

struct Manager {
  WrdScriptManager* manager = nullptr;
  Manager() {
    const Sample& s = GetSample();
    manager = WrdScriptManager::Create();
    manager->BindLabelTable(kWrdLabelFlag, s.flags.data(), s.flags.size());
    manager->BindLabelTable(kWrdLabelWork, s.works.data(), s.works.size());
    manager->BindLabelTable(kWrdLabelCommand, s.words.data(), s.words.size());
    manager->BeginTemporaryRun();
    manager->BindDepth(0, s.script.data(), s.script.size(), nullptr, 0);
  }
  ~Manager() { WrdScriptManager::Destroy(); }
};

// The interpreter: the loop to its end; the commands executed.
int64_t RunInterpreter(WrdScriptManager* manager) {
  WrdScriptState* state = manager->GetWorkingState();
  WrdInterpreter* interpreter = manager->GetInterpreter();
  const WrdScriptFile* reader = manager->GetReader(0);
  state->pc[0] = 0;
  state->SetWork(kWorkCount, 0);
  state->SetFlag(kFlagLoop, false);
  manager->end_requested = 0;
  while (manager->end_requested == 0 && !interpreter->HasError()) {
    interpreter->SetScript(reader);
    WrdExecute(interpreter, reader->GetCode(), &state->pc[0]);
  }
  return int64_t{kLoops} * kCommandsPerLoop;
}

// The bare loops: the same commands decoded beforehand.
enum class Op : uint8_t { kAddWork, kSetFlag, kIfFlagOn, kIfWorkLess, kJump, kEnd };
struct Command {
  Op op;
  int16_t a, b, target;
  const char* texts[3];  // the parameter texts of the arguments
};

// The same work as the handlers: names through the label tables.
__attribute__((noinline)) int64_t RunSwitchWithNames(WrdScriptManager* manager, const Command* program) {
  WrdScriptState* state = manager->GetWorkingState();
  WrdInterpreter* interpreter = manager->GetInterpreter();
  state->SetWork(kWorkCount, 0);
  state->SetFlag(kFlagLoop, false);
  int64_t commands = 0;
  for (int pc = 0;;) {
    const Command& c = program[pc];
    ++commands;
    switch (c.op) {
      case Op::kAddWork: {
        const std::optional<WrdLabel> work = manager->LookupName(kWrdLabelWork, c.texts[0]);
        const WrdOperator op = WrdParseOperator(c.texts[1]);
        const uint16_t value = static_cast<uint16_t>(std::strtol(c.texts[2], nullptr, 10));
        int16_t* variable = WrdResolveWorkVariable(manager, interpreter, *work, value, op);
        int32_t result = *variable;
        WrdApplyOperator(op, &result, static_cast<int16_t>(value));
        *variable = static_cast<int16_t>(result);
        ++pc;
        break;
      }
      case Op::kSetFlag: {
        const std::optional<WrdLabel> word = manager->LookupName(kWrdLabelCommand, c.texts[0]);
        const std::optional<WrdLabel> flag = manager->LookupName(kWrdLabelFlag, c.texts[1]);
        state->SetFlag(flag->number, word->number != 0);
        ++pc;
        break;
      }
      case Op::kIfFlagOn: {
        const std::optional<WrdLabel> flag = manager->LookupName(kWrdLabelFlag, c.texts[0]);
        const bool on = std::strcmp(c.texts[2], "on") == 0;
        const bool result = std::strcmp(c.texts[1], "==") == 0 && state->GetFlag(flag->number) == on;
        pc = result ? pc + 1 : c.target;
        break;
      }
      case Op::kIfWorkLess: {
        const std::optional<WrdLabel> work = manager->LookupNameAnyTable(c.texts[0]);
        const int16_t value = *WrdResolveWorkVariable(manager, interpreter, *work, kWrdNoValue, WrdOperator::kNone);
        const bool result = c.texts[1][0] == 'S' && c.texts[1][1] == '_' && value < c.b;
        pc = result ? pc + 1 : c.target;
        break;
      }
      case Op::kJump:
        pc = c.target;
        break;
      case Op::kEnd:
        return commands - 1;
    }
  }
}

__attribute__((noinline)) int64_t RunSwitch(WrdScriptState* state, const Command* program) {
  state->SetWork(kWorkCount, 0);
  state->SetFlag(kFlagLoop, false);
  int64_t commands = 0;
  for (int pc = 0;;) {
    const Command& c = program[pc];
    ++commands;
    switch (c.op) {
      case Op::kAddWork:
        state->SetWork(c.a, static_cast<int16_t>(state->GetWork(c.a) + c.b));
        ++pc;
        break;
      case Op::kSetFlag:
        state->SetFlag(c.a, c.b != 0);
        ++pc;
        break;
      case Op::kIfFlagOn:
        pc = state->GetFlag(c.a) ? pc + 1 : c.target;
        break;
      case Op::kIfWorkLess:
        pc = state->GetWork(c.a) < c.b ? pc + 1 : c.target;
        break;
      case Op::kJump:
        pc = c.target;
        break;
      case Op::kEnd:
        return commands - 1;
    }
  }
}

void BM_FlowLoop(benchmark::State& bench) {
  Manager m;
  static const Command kProgram[] = {
      {Op::kAddWork, kWorkCount, 1, 0, {"wkCount", "+=", "1"}},
      {Op::kSetFlag, kFlagLoop, 1, 0, {"on", "flgLoop", nullptr}},
      {Op::kIfFlagOn, kFlagLoop, 0, 5, {"flgLoop", "==", "on"}},
      {Op::kIfWorkLess, kWorkCount, kLoops, 5, {"wkCount", "S_", nullptr}},
      {Op::kJump, 0, 0, 0, {}},
      {Op::kEnd, 0, 0, 0, {}},
  };
  WrdScriptState* state = m.manager->GetWorkingState();
  double interpreter_seconds = 0, switch_seconds = 0, resolved_seconds = 0;
  int64_t interpreter_commands = 0, switch_commands = 0, resolved_commands = 0;
  for (auto _ : bench) {
    const auto t0 = std::chrono::steady_clock::now();
    interpreter_commands += RunInterpreter(m.manager);
    const auto t1 = std::chrono::steady_clock::now();
    bench.PauseTiming();
    const auto t2 = std::chrono::steady_clock::now();
    switch_commands += RunSwitchWithNames(m.manager, kProgram);
    const auto t3 = std::chrono::steady_clock::now();
    resolved_commands += RunSwitch(state, kProgram);
    const auto t4 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(state->work[kWorkCount]);
    bench.ResumeTiming();
    interpreter_seconds += std::chrono::duration<double>(t1 - t0).count();
    switch_seconds += std::chrono::duration<double>(t3 - t2).count();
    resolved_seconds += std::chrono::duration<double>(t4 - t3).count();
  }
  if (m.manager->GetInterpreter()->HasError()) {
    bench.SkipWithError(m.manager->GetInterpreter()->GetError().text);
    return;
  }
  const double interpreter_rate = interpreter_commands / interpreter_seconds;
  const double switch_rate = switch_commands / switch_seconds;
  bench.counters["commands_per_s"] = interpreter_rate;
  bench.counters["switch_commands_per_s"] = switch_rate;
  bench.counters["vs_switch"] = interpreter_rate / switch_rate;
  bench.counters["vs_resolved"] = interpreter_rate / (resolved_commands / resolved_seconds);
}
BENCHMARK(BM_FlowLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
