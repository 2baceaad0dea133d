#pragma once
// The script command server: runs small command programs held in the block
// container format. A program's code block ("$GSC") holds entry blocks
// ("$GSA", entry id in header bytes 14-15), each a stream of 32-bit
// little-endian command words; its data block ("$GSD") holds the values the
// arguments point at. Every started entry is an action that runs command after
// command; a call command may take several frames.
//
// Program images come from files: every word, count, branch group and data
// offset is checked against the stream or data it lies in, and an action whose
// stream is malformed ends (with a warning) instead of reading outside it.
// One thread only; runs are not reentrant except through StartSubAction.
#include <cstddef>
#include <cstdint>

#include "kernel/weak_singleton.h"

// operation: kKtGscOperation*; work: the action's 64-byte work area. The two
// values are those handed to Query (0 for every other call).
using KtGscCommandFunction = int32_t (*)(int32_t operation, void* work, int64_t value1, int64_t value2);

struct KtGscCommand {
  int32_t function_id;
  KtGscCommandFunction function;  // null ends the table
};

enum : int32_t {
  kKtGscOperationBegin = 0,
  kKtGscOperationEnd = 1,
  kKtGscOperationUpdate = 2,
  kKtGscOperationNotify = 3,  // NotifyAll and Query
  kKtGscOperationAbort = 4,
};

// Low four bits of a command word.
enum : uint32_t {
  kKtGscKindEnd = 0,
  kKtGscKindCall = 1,    // bits 4-15 inline argument words, bits 16-31 function id
  kKtGscKindRun = 2,     // bits 16-31 entry id (signed): run a sub-action at once
  kKtGscKindWait = 3,    // bits 16-31 entry id (signed): start a sub-action and wait for its end
  kKtGscKindBranch = 8,  // bits 4-15 words in the group, bits 16-23 key (signed byte)
  kKtGscKindValue = 10,  // bits 8-31 offset in 4-byte units into the "$GSD" data
};

enum : uint32_t {
  kKtGscFlagBegun = 1,    // begin (operation 0) has been sent
  kKtGscFlagAborted = 2,  // abort (operation 4) has been sent
};

// Returned by SelectBranchByIndex when the command has no such group.
constexpr int32_t kKtGscNoBranch = INT32_MIN;

struct KtGscServerParameters {
  const KtGscCommand* command_table = nullptr;
  int32_t program_capacity = 10;
  int32_t action_capacity = 50;
};

// A loaded program.
struct KtGscTask {
  KtGscTask* previous;
  KtGscTask* next;
  int32_t id;               // (load counter) << 16
  int32_t action_counter;   // low half of the next action id
  uint8_t* first_block;     // the block after the one given to LoadProgram
  uint8_t* header_block;    // "$GSH" or null
  uint8_t* code_block;      // "$GSC" or null
  uint8_t* data_block;      // "$GSD" or null
  const uint8_t* code_end;  // end of the region the code block lies in
};

// A running (or free) action.
struct KtGscAction {
  KtGscAction* previous;
  KtGscAction* next;
  int32_t id;  // program id | action counter
  int32_t entry_id;
  uint8_t* data_block;        // the program's "$GSD" or null
  const uint8_t* command;     // the current command word
  const uint8_t* cursor;      // the next argument word
  const uint8_t* stream_end;  // end of the entry's whole words
  uint32_t flags;             // kKtGscFlag*
  uint32_t wait_time;         // 1/300 s, while a call command waits
  int32_t sub_action_id;
  int32_t abort;
  bool running;
  bool faulted;  // an argument read found the stream malformed: the action ends after the call
  uint32_t started_pass;  // the update pass the action was started in
  alignas(16) uint8_t work[64];
};

class KtGscServer : public KtInterfaceWeakSingleton<KtGscServer> {
 public:
  // Capacities below 0 count as 0; a pool that cannot be allocated has no records.
  explicit KtGscServer(const KtGscServerParameters& parameters = KtGscServerParameters());
  ~KtGscServer() override;
  KtGscServer(const KtGscServer&) = delete;
  KtGscServer& operator=(const KtGscServer&) = delete;

  void SetCommandTable(const KtGscCommand* table) { command_table_ = table; }
  const KtGscCommand* GetCommandTable() const { return command_table_; }
  KtGscCommandFunction FindCommand(int32_t functionId) const;

  // `block` is the program's leading block (e.g. "$CFH") and `size` the bytes
  // of the image from there. Returns the program id, or 0 (with a warning) when
  // every record is in use or the image is malformed. The image must stay
  // until the program is unloaded.
  int32_t LoadProgram(uint8_t* block, size_t size);
  // Frees the program's running actions (in running order) and the program.
  void UnloadProgram(int32_t programId);
  KtGscTask* FindProgram(int32_t programId) const;
  bool IsProgramLoaded(int32_t programId) const { return FindProgram(programId) != nullptr; }
  int32_t GetProgramCount() const { return loaded_programs_.count; }
  int32_t GetProgramCapacity() const { return program_capacity_; }
  int32_t GetActionCapacity() const { return action_capacity_; }
  bool HasEntry(int32_t programId, int32_t entryId) const;
  // The data of the first "$GSA" child of `block` with that entry id; null
  // when there is none or its data is empty. `end` bounds the region `block`
  // lies in; `sizeOut` (may be null) receives the data size.
  static uint8_t* FindEntry(uint8_t* block, const uint8_t* end, int32_t entryId, uint32_t* sizeOut = nullptr);

  // Returns the new action's id, or 0 (with a warning) when the program or
  // the entry does not exist or every action record is in use. Does not run it.
  int32_t StartAction(int32_t programId, int32_t entryId);
  int32_t StartActionDefault(int32_t programId) { return StartAction(programId, -1); }
  // Starts an action of the current action's program and runs it at once.
  int32_t StartSubAction(int32_t entryId);
  void RunAction(KtGscAction* action);
  void RunAction(int32_t actionId) { RunAction(_FindAction(actionId)); }
  // Runs every running action once, in start order. The next action is taken
  // before each run, so an action started by the last one waits for the next pass.
  void UpdateAll();
  // Runs the action again and again, without waiting for frames, until it has
  // ended. The caller makes sure it can end: nothing else runs meanwhile, so
  // an action waiting for a sub-action that does not end at once never does.
  void RunActionToEnd(int32_t programId, int32_t entryId);
  // The action sees the abort at its next run.
  void AbortAction(int32_t actionId);
  void KillAction(int32_t actionId);
  bool IsActionRunning(int32_t actionId) const { return _FindAction(actionId) != nullptr; }
  uint32_t GetActionTime(int32_t actionId) const;
  uint32_t GetActionTime() const { return current_ != nullptr ? current_->wait_time : 0; }
  int32_t GetRunningCount() const { return running_actions_.count; }
  KtGscAction* GetCurrentAction() const { return current_; }
  KtGscAction* GetFirstRunningAction() const { return running_actions_.first; }
  bool IsCurrentBegun() const { return current_ != nullptr && (current_->flags & kKtGscFlagBegun) != 0; }
  // Calls operation 3 of the function of every running action that stands on a call command.
  void NotifyAll();
  // Operation 3 of the action's current call command with the two values; 0
  // when it does not stand on a call command.
  int32_t Query(KtGscAction* action, int64_t value1, int64_t value2);
  int32_t Query(int32_t actionId, int64_t value1, int64_t value2) {
    return Query(_FindAction(actionId), value1, value2);
  }

  // Argument access of the current action (inside a command function). Once
  // a value word has pointed outside the data, no further value is read.
  void ResetArguments();
  bool NextArgumentIsValue() const;
  // The value's address in the data block when the word at the cursor is a
  // value word (the cursor advances), else null.
  uint8_t* ReadArgument();
  uint8_t* ReadArgumentAddress() { return ReadArgument(); }
  int32_t ReadArgumentInt() { return ReadArgumentInt(0); }
  int32_t ReadArgumentInt(int32_t defaultValue);
  float ReadArgumentFloat() { return ReadArgumentFloat(0.0f); }
  float ReadArgumentFloat(float defaultValue);
  // Steps over one value word; false (no step) when the cursor is on none.
  bool SkipArgument();
  int32_t CountBranches() const;
  int32_t CountBranches(int32_t key) const;
  // Cursor = first word of the n-th (0-based) group with that key.
  bool SelectBranch(int32_t key, int32_t n);
  // Cursor = first word of the n-th group; returns its key, or kKtGscNoBranch.
  int32_t SelectBranchByIndex(int32_t n);
  // The first word after a call command's inline words and branch groups (the
  // next word for other kinds); null when they run past `end`.
  static const uint8_t* NextCommand(const uint8_t* command, const uint8_t* end);

 private:
  template <class T>
  struct List {
    T* first = nullptr;
    T* last = nullptr;
    int32_t count = 0;
  };
  // An UpdateAll or NotifyAll pass in progress: freeing the action it goes to
  // next moves it on, so a run may end any action.
  struct Walk {
    KtGscAction* next;
    Walk* outer;
  };

  KtGscAction* _FindAction(int32_t actionId) const;
  KtGscAction* _StartAction(int32_t programId, int32_t entryId);
  void _FreeAction(KtGscAction* action);
  // Ends the action with a warning.
  void _EndMalformed(KtGscAction* action, const char* what);
  // After a command function returned: false when the action is gone or has
  // been ended for a malformed argument.
  bool _StillRunning(KtGscAction* action, int32_t id);
  int32_t _Call(KtGscAction* action, KtGscCommandFunction function, int32_t operation, int64_t value1 = 0,
                int64_t value2 = 0);
  // The value word at the cursor of the current action: its data address when
  // `need` bytes lie there; null for no value word; a bad offset ends the action.
  uint8_t* _ReadValue(uint32_t need);
  const uint8_t* _FindBranch(int32_t n, bool byKey, int32_t key, uint32_t* groupWord, int32_t* countOut) const;

  const KtGscCommand* command_table_ = nullptr;
  int32_t program_counter_ = 0;
  int32_t program_capacity_ = 0;
  KtGscTask* program_pool_ = nullptr;
  List<KtGscTask> loaded_programs_;
  List<KtGscTask> free_programs_;
  KtGscAction* current_ = nullptr;
  // Sub-actions started since the outermost run began (see StartSubAction).
  static constexpr int32_t kMaxSubActionStartsPerRun = 256;
  int32_t sub_action_starts_ = 0;
  uint32_t update_pass_ = 0;
  int32_t action_capacity_ = 0;
  KtGscAction* action_pool_ = nullptr;
  List<KtGscAction> running_actions_;
  List<KtGscAction> free_actions_;
  Walk* walks_ = nullptr;
};
