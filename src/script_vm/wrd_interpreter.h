#pragma once
// The story bytecode interpreter. One run (WrdExecute) reads command after
// command from the current script's code, decodes each command's argument
// words into fixed slots and calls its handler, until a handler ends the run
// for this frame. The script manager calls it at most once per logic frame.
//
// Handler contract: a handler is called after its arguments are decoded, with
// the program counter on its first argument word. It returns 1 to go on with
// the next command in this run, 0 to end the run. After it returns, the
// interpreter adds the command's argument byte count to the program counter,
// so a handler
//   - goes on by leaving the counter alone,
//   - jumps to code position T with JumpTo(T) (counter = T - its byte count),
//   - waits with `return Wait();` (counter back on its own opcode word: the
//     same command runs again, its arguments decoded afresh, next run).
// IFF and IFW (byte count 0) decode their own condition lists and set the
// counter past them.
//
// The interpreter never reads outside the code or the script's tables: an
// argument word past the code, an operand index past its table, an opcode
// word cut by the code's end, a counter past the code (a jump there) or a
// condition list without its closing word ends the run and records an error
// (HasError, GetError) that stays until ClearError or Reset; while it is set
// WrdExecute runs nothing. The caller ends the story with the error's
// position and text. Reaching the code's end exactly is no error: the run
// ends and the caller sees the script finished.
//
// Handlers come from a table of 76 entries indexed by the opcode's low byte
// (wrd_machine_handlers.h), given when the interpreter is made: the game's
// commands are the game's (script/), the machine knows none of them.
//
// Logic thread only. No allocation: every field is a fixed array.
#include <cstddef>
#include <cstdint>

class WrdCommandContext;
class WrdInterpreter;
class WrdScriptFile;
struct WrdHandlerTable;

// A command handler: 1 go on, 0 end the run.
using WrdHandler = int32_t (*)(WrdInterpreter* interpreter);

// Where the trace of executed commands goes (installed on the interpreter;
// none = no tracing, nothing formatted).
class WrdTraceSink {
 public:
  virtual ~WrdTraceSink() = default;
  // One executed command: the code position of its opcode word and its line,
  // the mnemonic and the decoded arguments (texts as they are, raw numbers in
  // decimal), separated by single spaces, no newline.
  virtual void TraceCommand(uint16_t position, const char* line) = 0;
};

// What was wrong with the script text (the interpreter's own faults and those
// its handlers report).
enum class WrdFault : uint8_t {
  kNone,
  kNoScript,             // no script set, or the code is not the current script's
  kPcPastCode,           // a run starts at or past the code's end, or a command moved the counter past it
  kWordPastCode,         // an opcode word is cut by the code's end
  kArgumentsPastCode,    // a command's argument words run past the code's end
  kParameterIndex,       // an operand index at or past the parameter table's count
  kLabelIndex,           // a label operand at or past the label-name table's count
  kUnclosedConditions,   // an IFF or IFW condition list without its closing word
  kCommand,              // a handler's own fault (division by zero and the like)
};

struct WrdInterpreterError {
  WrdFault fault = WrdFault::kNone;
  uint16_t position = 0;  // code position of the opcode word at fault
  char text[160] = {};    // what was wrong, for the log line
};

// Moves past the command at `position` without running it: 2 plus its
// argument byte count, and for IFF and IFW on past the word that closes their
// condition list (0x7049). A word that is no opcode counts as one word. Never
// reads past `length`: when the command runs past the code (an IFF without
// its closing word included), *next is `length` and false is returned.
bool WrdSkipCommand(const uint8_t* code, uint32_t length, uint32_t position, uint32_t* next);
// The position just after the closing word 0x7049 of a condition list whose
// first word is at `position`; false (and `length`) when the code ends first.
bool WrdFindConditionEnd(const uint8_t* code, uint32_t length, uint32_t position, uint32_t* after);

// One run: returns the new program counter and stores it through `pc`.
// `code` must be the code of the script set with SetScript.
uint16_t WrdExecute(WrdInterpreter* interpreter, const uint8_t* code, uint16_t* pc);

class WrdInterpreter {
 public:
  static constexpr int kArgumentSlots = 12;
  static constexpr int kTableEntries = 200;
  static constexpr uint16_t kCaseEnd = 65535;
  static constexpr int kViews = 3;
  static constexpr int kChoiceTexts = 4;
  static constexpr int kChoiceTextBytes = 1024;
  static constexpr int kTraceLineSize = 256;

  // The initial state, with the machine's own handler table (every command
  // only consumes its arguments: WrdMachineHandlerTable).
  WrdInterpreter();
  // The initial state, running `handlers` (copied).
  explicit WrdInterpreter(const WrdHandlerTable& handlers);
  WrdInterpreter(const WrdInterpreter&) = delete;
  WrdInterpreter& operator=(const WrdInterpreter&) = delete;

  // Back to the initial state (choice block positions, kinema camera flags,
  // hold countdown and block-scan lists 0; no error). The handlers, the trace
  // sink and the script stay.
  void Reset();

  // The script whose parameter and label names the arguments decode to and
  // whose code length bounds every read: the script of the current call
  // depth, set by the manager before each run (null: none, a run fails).
  void SetScript(const WrdScriptFile* script);
  const WrdScriptFile* GetScript() const { return script_; }
  // Stores the code and the program counter without running anything (after
  // a scene restore, for commands that use the code before the next run).
  void SetPosition(const uint8_t* code, uint16_t pc);

  // The handler of opcode low byte `op` (< 76); null for 0x43-0x45, which
  // skip their words and end the run. Replaces this interpreter's entry only.
  void SetHandler(uint32_t op, WrdHandler handler);
  WrdHandler GetHandler(uint32_t op) const { return op < kOps ? slots_[op].handler : nullptr; }

  // At most this many commands in one run (0: no bound): a script that only
  // goes on (a jump to itself, a loop without a command that ends the run)
  // then ends the run after them, the counter on the next command, and goes
  // on next run, instead of holding the logic thread. Kept by Reset.
  static constexpr uint32_t kDefaultCommandBudget = 100000;
  void SetCommandBudget(uint32_t commands) { command_budget_ = commands; }
  uint32_t GetCommandBudget() const { return command_budget_; }

  // ---- The command context: what the game's handlers work on, handed to
  // each of them through the interpreter (the machine never looks inside it;
  // the game defines it). Null until the game sets it; kept by Reset.
  void SetCommandContext(WrdCommandContext* context) { command_context_ = context; }
  WrdCommandContext* GetCommandContext() const { return command_context_; }

 private:
  WrdCommandContext* command_context_ = nullptr;

 public:
  // Tracing (null: off).
  void SetTraceSink(WrdTraceSink* sink) { trace_sink_ = sink; }
  WrdTraceSink* GetTraceSink() const { return trace_sink_; }
  // The last traced line (empty while tracing is off).
  const char* GetTraceLine() const { return trace_line_; }

  // Fills the argument slots from `byte_count` bytes of words at code
  // `position`: words at the given number positions (-1 = none) as raw
  // numbers, the others as parameter names. All slots are cleared first.
  // False (and an error recorded) when the words run past the code or an
  // index is past the parameter table.
  bool DecodeArguments(uint32_t position, uint32_t byte_count, int32_t number0 = -1, int32_t number1 = -1,
                       int32_t number2 = -1, int32_t number3 = -1);
  // The same with label names in place of parameter names.
  bool DecodeLabelArguments(uint32_t position, uint32_t byte_count, int32_t number0 = -1, int32_t number1 = -1);
  // Argument i: its text (null when a number or absent), its number (0 when
  // a text or absent).
  const char* GetText(int32_t i) const { return i >= 0 && i < kArgumentSlots ? texts_[i] : nullptr; }
  uint16_t GetNumber(int32_t i) const { return i >= 0 && i < kArgumentSlots ? numbers_[i] : 0; }

  // The command being run.
  const uint8_t* GetCode() const { return code_; }
  uint32_t GetCodeLength() const { return code_length_; }
  uint16_t GetPc() const { return pc_; }
  void SetPc(uint16_t pc) { pc_ = pc; }
  uint32_t GetOp() const { return op_; }
  uint16_t GetCommandPosition() const { return command_position_; }
  uint32_t GetArgumentBytes() const { return slots_[op_].bytes; }
  // Jumps to code position `target` (after the interpreter's own advance).
  void JumpTo(uint16_t target) { pc_ = static_cast<uint16_t>(target - slots_[op_].bytes); }
  // Puts the counter back on the command's opcode word; returns 0 (end the run).
  int32_t Wait() {
    pc_ = static_cast<uint16_t>(pc_ - slots_[op_].bytes - 2);
    return 0;
  }

  bool HasError() const { return error_.fault != WrdFault::kNone; }
  const WrdInterpreterError& GetError() const { return error_; }
  // Records a fault at code `position` (the first fault of a run wins); a
  // handler that calls it returns 0.
  void Fail(WrdFault fault, uint32_t position, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void ClearError() { error_ = WrdInterpreterError{}; }

  // One run (see WrdExecute).
  uint16_t Execute(const uint8_t* code, uint16_t* pc);

  // Fields of the individual commands (set and read by their handlers).
  // SWI and CAS: where CAS goes back to, and the case table of the last SWI
  // (kCaseEnd marks an empty entry).
  uint16_t switch_resume = 0;
  uint16_t case_values[kTableEntries] = {};
  uint32_t case_positions[kTableEntries] = {};
  // The choice block: the position just after the command that opened it,
  // and that command's opcode word.
  uint16_t choice_block_end = 0;
  uint16_t choice_block_start = 0;
  // The block scans' labels and the positions after them (the game's block
  // scans fill them: script/wrd_block_scans.h).
  const char* choice_label_names[kTableEntries] = {};
  uint32_t choice_label_positions[kTableEntries] = {};
  // The block scans of the mode command.
  struct BlockScanLists {
    int32_t count = 0;
    const char16_t* entry_texts[kTableEntries] = {};  // script texts
    const char* voice_cues[kTableEntries] = {};
    float positions[kTableEntries][2] = {};
    const char* first_names[kTableEntries] = {};
    const char* second_names[kTableEntries] = {};
  };
  BlockScanLists block_scan;
  // Set by CAM, read and cleared by KNM; one per kinema view.
  uint8_t kinema_camera_flags[kViews] = {};
  // Frames KNM's move still holds LOC, PST and VIB; each run takes one off.
  int32_t hold_countdown = 0;
  // Scratch values the work-variable resolver hands back for kinds without
  // storage of their own (SKIL, the others).
  uint16_t resolver_values[2] = {};
  // The two numbers of the last FON.
  int32_t font_pair[2] = {};
  // The answer texts of a choice window.
  char choice_texts[kChoiceTexts][kChoiceTextBytes] = {};

  // ===== The walk and code readers every block scan shares (wrd_block_walk.cpp)
  // The forward walk every block scan makes: from
  // `position`, one command at a time (WrdSkipCommand's step), `visit(p, op)`
  // sees each command's position and its opcode's low byte (kNoOpcode for a
  // word that is none) and answers how the walk goes on. The walk never reads
  // past the code and takes at most kTableEntries jumps (a nested block that
  // leads back to itself ends). True when the visitor stopped it; false when
  // the code ended, a command ran past it, the jumps ran out or the
  // interpreter holds no code of its script.
  static constexpr uint32_t kNoOpcode = 0xFFFF;
  struct WalkStep {
    enum Kind : uint8_t { kNext, kStop, kJump };
    Kind kind = kNext;
    uint32_t target = 0;  // kJump: where the walk goes on
  };
  static constexpr WalkStep kWalkNext{WalkStep::kNext, 0};
  static constexpr WalkStep kWalkStop{WalkStep::kStop, 0};
  template <typename Visit>
  bool WalkBlock(uint32_t position, Visit&& visit) const;
  // The opcode low byte of the word at `position` (kNoOpcode when it is no
  // opcode word or lies past the code).
  uint32_t OpcodeAt(uint32_t position) const;
  // The code word at `position` (0 when it lies past the code).
  uint16_t CodeWordAt(uint32_t position) const;
  // The parameter text of the argument word at `position` (null past the code or the table).
  const char* ParamTextAt(uint32_t position) const;
  // ===== end of the block walk
  // ---- FDS (wrd_screen_commands.cpp): the colour change across its "out"
  // and "in" commands: 0 idle, 1 plain started, 2 2.5D started, 3 plain has
  // covered the screen, 4 2.5D has covered it, 5 plain returning. Not saved.
  int32_t color_change_step = 0;

 private:
  static constexpr uint32_t kOps = 76;
  struct Slot {
    WrdHandler handler = nullptr;
    uint16_t number_mask = 0;
    uint8_t bytes = 0;
  };

  bool Decode(uint32_t position, uint32_t byte_count, uint32_t number_mask, bool labels);
  // Whether the code held is the current script's (the block walk's precondition).
  bool HoldsScriptCode() const;
  void Trace();

  Slot slots_[kOps];
  const WrdScriptFile* script_ = nullptr;
  const uint8_t* code_ = nullptr;
  uint32_t code_length_ = 0;
  uint16_t pc_ = 0;
  uint16_t command_position_ = 0;
  uint32_t op_ = 0;
  const char* texts_[kArgumentSlots] = {};
  uint16_t numbers_[kArgumentSlots] = {};
  WrdTraceSink* trace_sink_ = nullptr;
  uint32_t command_budget_ = kDefaultCommandBudget;
  char trace_line_[kTraceLineSize] = {};
  WrdInterpreterError error_;
};

template <typename Visit>
bool WrdInterpreter::WalkBlock(uint32_t position, Visit&& visit) const {
  if (!HoldsScriptCode()) return false;
  int32_t jumps = 0;
  uint32_t p = position;
  while (uint64_t{p} + 2 <= code_length_) {
    const WalkStep step = visit(p, OpcodeAt(p));
    if (step.kind == WalkStep::kStop) return true;
    if (step.kind == WalkStep::kJump) {
      if (++jumps > kTableEntries) return false;
      p = step.target;
      continue;
    }
    uint32_t next = 0;
    if (!WrdSkipCommand(code_, code_length_, p, &next)) return false;
    p = next;
  }
  return false;
}
