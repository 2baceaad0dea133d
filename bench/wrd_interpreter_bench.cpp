// Story interpreter throughput on a flow-control loop, in commands per second:
//   WRK wkCount += 1 / FLG on flgLoop / IFF flgLoop == on (else JMN) /
//   IFW wkCount S_ N (else JMN) / JMP lab_Loop
// run on the bytecode machine alone as the story step runs it (one
// WrdExecute a run, a run ending at WRK and at FLG), with tracing off, by
// handlers of the bench's own that do the loop's work on a script state and
// label tables. Baselines measured in the same run, on the same script state:
// - "vs_switch": a bare switch-dispatch loop over the same commands with
//   their arguments decoded beforehand (the parameter texts), doing the same
//   work through the same functions: the same label-table lookups, work
//   variables and flag bits. Interpreter commands/s / bare commands/s; goal at least 0.5. What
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

#include "bench_runner.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_machine_handlers.h"
#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"
#include "script_vm/wrd_script_label_table.h"
#include "script_vm/wrd_script_state.h"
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
  if (!DatBuildFromText(std::string("ラベル:LABEL\t種類:ASCII\tNo:u16\n") + rows, &image, &error))
    q7bench::SetupFailed("a label table: " + error);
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
      q7bench::SetupFailed("the script: " + error);
    s.flags = LabelTable(Rows("flgSample", "FLG", 400, "flgLoop\tFLG\t10\n").c_str());
    s.works = LabelTable(Rows("wkSample", "WAK", 100, "wkCount\tWAK\t20\n").c_str());
    s.words = LabelTable(Rows("cmd", "CMD", 200, "on\tCMD\t1\noff\tCMD\t0\n").c_str());
    return s;
  }();
  return sample;
}

// The story's records and label tables, bound once; the bench's handlers
// reach them here (a handler only gets its interpreter).
struct Story {
  WrdScriptFile script;
  WrdScriptLabelTbl flags, works, words;
  WrdScriptState state{};
  bool ended = false;
  Story() {
    const Sample& s = GetSample();
    script.Open(s.script.data(), s.script.size());
    flags.Load(s.flags.data(), s.flags.size());
    works.Load(s.works.data(), s.works.size());
    words.Load(s.words.data(), s.words.size());
  }
};
Story* g_story = nullptr;

// The same work in the handlers and in the bare loop below: names through
// the label tables, the flag bits and the work variables of the record.
void AddWork(const char* name, const char* op, const char* value_text) {
  const std::optional<WrdLabel> work = g_story->works.Find(name);
  const int16_t value = static_cast<int16_t>(std::strtol(value_text, nullptr, 10));
  const int16_t now = g_story->state.GetWork(work->number);
  g_story->state.SetWork(work->number, op[0] == '+' ? static_cast<int16_t>(now + value) : value);
}
void SetFlag(const char* word_name, const char* flag_name) {
  const std::optional<WrdLabel> word = g_story->words.Find(word_name);
  const std::optional<WrdLabel> flag = g_story->flags.Find(flag_name);
  g_story->state.SetFlag(flag->number, word->number != 0);
}
bool FlagIs(const char* name, const char* op, const char* value) {
  const std::optional<WrdLabel> flag = g_story->flags.Find(name);
  return std::strcmp(op, "==") == 0 && g_story->state.GetFlag(flag->number) == (std::strcmp(value, "on") == 0);
}
bool WorkBelow(const char* name, const char* op, int16_t number) {
  const std::optional<WrdLabel> work = g_story->works.Find(name);
  return op[0] == 'S' && op[1] == '_' && g_story->state.GetWork(work->number) < number;
}

// The loop's commands as handlers: WRK and FLG end the run as the story's do;
// IFF and IFW take one condition, true going on past the else jump.
int32_t RunWrk(WrdInterpreter* in) {
  AddWork(in->GetText(0), in->GetText(1), in->GetText(2));
  return 0;
}
int32_t RunFlg(WrdInterpreter* in) {
  SetFlag(in->GetText(0), in->GetText(1));
  return 0;
}
int32_t LeaveCondition(WrdInterpreter* in, bool result) {
  in->SetPc(static_cast<uint16_t>(in->GetPc() + 8 + (result ? 4 : 0)));
  return 1;
}
int32_t RunIff(WrdInterpreter* in) {
  if (!in->DecodeArguments(in->GetPc(), 8, 3)) return 0;
  return LeaveCondition(in, FlagIs(in->GetText(0), in->GetText(1), in->GetText(2)));
}
int32_t RunIfw(WrdInterpreter* in) {
  if (!in->DecodeArguments(in->GetPc(), 8, 2, 3)) return 0;
  return LeaveCondition(in, WorkBelow(in->GetText(0), in->GetText(1), static_cast<int16_t>(in->GetNumber(2))));
}
int32_t RunJmp(WrdInterpreter* in) {
  in->JumpTo(in->GetScript()->FindLabel(in->GetText(0)));
  return 1;
}
int32_t RunJmn(WrdInterpreter* in) {
  in->JumpTo(in->GetScript()->FindSubLabel(in->GetNumber(0)));
  return 1;
}
int32_t RunEnd(WrdInterpreter* /*in*/) {
  g_story->ended = true;
  return 0;
}

const WrdHandlerTable& Table() {
  static const WrdHandlerEntry kEntries[] = {
      {kWrdWRK, RunWrk}, {kWrdFLG, RunFlg}, {kWrdIFF, RunIff}, {kWrdIFW, RunIfw},
      {kWrdJMP, RunJmp}, {kWrdJMN, RunJmn}, {kWrdEND, RunEnd},
  };
  static const WrdHandlerTable table = [] {
    WrdHandlerTable t = WrdMachineHandlerTable();
    t.Apply({kEntries, sizeof(kEntries) / sizeof(kEntries[0])});
    return t;
  }();
  return table;
}

// The interpreter: the loop to its end; the commands executed.
int64_t RunInterpreter(WrdInterpreter* interpreter) {
  uint16_t pc = 0;
  g_story->state.SetWork(kWorkCount, 0);
  g_story->state.SetFlag(kFlagLoop, false);
  g_story->ended = false;
  while (!g_story->ended && !interpreter->HasError()) {
    interpreter->SetScript(&g_story->script);
    WrdExecute(interpreter, g_story->script.GetCode(), &pc);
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
__attribute__((noinline)) int64_t RunSwitchWithNames(const Command* program) {
  g_story->state.SetWork(kWorkCount, 0);
  g_story->state.SetFlag(kFlagLoop, false);
  int64_t commands = 0;
  for (int pc = 0;;) {
    const Command& c = program[pc];
    ++commands;
    switch (c.op) {
      case Op::kAddWork:
        AddWork(c.texts[0], c.texts[1], c.texts[2]);
        ++pc;
        break;
      case Op::kSetFlag:
        SetFlag(c.texts[0], c.texts[1]);
        ++pc;
        break;
      case Op::kIfFlagOn:
        pc = FlagIs(c.texts[0], c.texts[1], c.texts[2]) ? pc + 1 : c.target;
        break;
      case Op::kIfWorkLess:
        pc = WorkBelow(c.texts[0], c.texts[1], c.b) ? pc + 1 : c.target;
        break;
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
  Story story;
  g_story = &story;
  WrdInterpreter interpreter(Table());
  static const Command kProgram[] = {
      {Op::kAddWork, kWorkCount, 1, 0, {"wkCount", "+=", "1"}},
      {Op::kSetFlag, kFlagLoop, 1, 0, {"on", "flgLoop", nullptr}},
      {Op::kIfFlagOn, kFlagLoop, 0, 5, {"flgLoop", "==", "on"}},
      {Op::kIfWorkLess, kWorkCount, kLoops, 5, {"wkCount", "S_", nullptr}},
      {Op::kJump, 0, 0, 0, {}},
      {Op::kEnd, 0, 0, 0, {}},
  };
  WrdScriptState* state = &story.state;
  double interpreter_seconds = 0, switch_seconds = 0, resolved_seconds = 0;
  int64_t interpreter_commands = 0, switch_commands = 0, resolved_commands = 0;
  for (auto _ : bench) {
    const auto t0 = std::chrono::steady_clock::now();
    interpreter_commands += RunInterpreter(&interpreter);
    const auto t1 = std::chrono::steady_clock::now();
    bench.PauseTiming();
    const auto t2 = std::chrono::steady_clock::now();
    switch_commands += RunSwitchWithNames(kProgram);
    const auto t3 = std::chrono::steady_clock::now();
    resolved_commands += RunSwitch(state, kProgram);
    const auto t4 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(state->work[kWorkCount]);
    bench.ResumeTiming();
    interpreter_seconds += std::chrono::duration<double>(t1 - t0).count();
    switch_seconds += std::chrono::duration<double>(t3 - t2).count();
    resolved_seconds += std::chrono::duration<double>(t4 - t3).count();
  }
  g_story = nullptr;
  if (interpreter.HasError()) {
    bench.SkipWithError(interpreter.GetError().text);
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
