#include "kernel/gsc_server.h"

#include <cstring>

#include "kernel/byte_order.h"
#include "kernel/heap.h"
#include "kernel/log.h"
#include "kernel/resource_block.h"
#include "kernel/timer.h"

namespace {

constexpr int32_t kProgramMask = int32_t(0xFFFF0000u);

uint32_t ReadWord(const uint8_t* p) { return ReadLe32(p); }
uint32_t KindOf(uint32_t word) { return word & 15; }
uint32_t CountOf(uint32_t word) { return (word >> 4) & 0xFFF; }
int32_t EntryOf(uint32_t word) { return int16_t(word >> 16); }
int32_t KeyOf(uint32_t word) { return int8_t(word >> 16); }

// Whole words between p and end.
size_t WordsLeft(const uint8_t* p, const uint8_t* end) { return p != nullptr && p < end ? size_t(end - p) / 4 : 0; }

int16_t EntryIdOf(const uint8_t* block) { return int16_t(ReadBe16(block + 14)); }

// Visits the blocks of one list, from `block` up to its "$CT0". False when a
// block does not fit in [block, end) or the list has no terminator.
template <class Visit>
bool WalkBlocks(uint8_t* block, const uint8_t* end, Visit visit) {
  while (Kt2ResourceBlock::IsValid(block, end)) {
    if (Kt2ResourceBlock::IsTerminator(block)) return true;
    visit(block);
    block += Kt2ResourceBlock::GetTotalSize(block);
  }
  return false;
}

template <class T, class L>
void Append(L* list, T* record) {
  record->previous = list->last;
  record->next = nullptr;
  if (list->last != nullptr)
    list->last->next = record;
  else
    list->first = record;
  list->last = record;
  ++list->count;
}

template <class T, class L>
void Remove(L* list, T* record) {
  if (record->previous != nullptr)
    record->previous->next = record->next;
  else
    list->first = record->next;
  if (record->next != nullptr)
    record->next->previous = record->previous;
  else
    list->last = record->previous;
  record->previous = record->next = nullptr;
  --list->count;
}

template <class T>
T* AllocatePool(int32_t* capacity, const char* label) {
  if (*capacity <= 0) {
    *capacity = 0;
    return nullptr;
  }
  void* memory = KtHeap::GetHeapTable()[kKtHeapKernel].Alloc(uint64_t(*capacity) * sizeof(T), 16, kKtHeapBack, label);
  if (memory == nullptr) {
    KtLog(KtLogLevel::kError, "gsc: no memory for %d records \"%s\"", *capacity, label);
    *capacity = 0;
    return nullptr;
  }
  std::memset(memory, 0, uint64_t(*capacity) * sizeof(T));
  return static_cast<T*>(memory);
}

}  // namespace

KtGscServer::KtGscServer(const KtGscServerParameters& parameters)
    : command_table_(parameters.command_table),
      program_capacity_(parameters.program_capacity),
      action_capacity_(parameters.action_capacity) {
  program_pool_ = AllocatePool<KtGscTask>(&program_capacity_, "KtGscTask");
  action_pool_ = AllocatePool<KtGscAction>(&action_capacity_, "KtGscAction");
  for (int32_t i = 0; i < program_capacity_; ++i) Append(&free_programs_, &program_pool_[i]);
  for (int32_t i = 0; i < action_capacity_; ++i) Append(&free_actions_, &action_pool_[i]);
}

KtGscServer::~KtGscServer() {
  KtHeapFree(program_pool_);
  KtHeapFree(action_pool_);
}

KtGscCommandFunction KtGscServer::FindCommand(int32_t functionId) const {
  if (command_table_ == nullptr) return nullptr;
  for (const KtGscCommand* command = command_table_; command->function != nullptr; ++command)
    if (command->function_id == functionId) return command->function;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Programs

int32_t KtGscServer::LoadProgram(uint8_t* block, size_t size) {
  const uint8_t* end = block != nullptr ? block + size : nullptr;
  if (!Kt2ResourceBlock::IsValid(block, end)) {
    KtLog(KtLogLevel::kWarning, "gsc: program image of %zu bytes has no valid leading block", size);
    return 0;
  }
  KtGscTask* program = free_programs_.first;
  if (program == nullptr) {
    KtLog(KtLogLevel::kWarning, "gsc: all %d program records are in use", program_capacity_);
    return 0;
  }
  uint8_t* header = nullptr;
  uint8_t* code = nullptr;
  uint8_t* data = nullptr;
  const uint8_t* code_end = nullptr;
  uint8_t* first = block + Kt2ResourceBlock::GetTotalSize(block);
  bool children_ok = true;
  const bool top_ok = WalkBlocks(first, end, [&](uint8_t* top) {
    // A top-level block without children holds nothing of a program.
    uint8_t* child = Kt2ResourceBlock::GetFirstChild(top);
    if (child == nullptr) return;
    const uint8_t* child_end = Kt2ResourceBlock::GetChildEnd(top);
    children_ok &= WalkBlocks(child, child_end, [&](uint8_t* b) {
      if (Kt2ResourceBlock::HasTag(b, kKt2TagGscCode)) {
        code = b;
        code_end = child_end;
      } else if (Kt2ResourceBlock::HasTag(b, kKt2TagGscData)) {
        data = b;
      } else if (Kt2ResourceBlock::HasTag(b, kKt2TagGscHeader)) {
        header = b;
      }
    });
  });
  if (!top_ok || !children_ok) {
    KtLog(KtLogLevel::kWarning, "gsc: program image of %zu bytes is truncated or malformed", size);
    return 0;
  }
  // Ids keep their high half; the load after 65535 would wrap to 0, which names no program.
  program_counter_ = int32_t(uint32_t(program_counter_) + 1);
  if ((uint32_t(program_counter_) << 16) == 0) program_counter_ = int32_t(uint32_t(program_counter_) + 1);
  program->id = int32_t(uint32_t(program_counter_) << 16);
  program->action_counter = 0;
  program->first_block = first;
  program->header_block = header;
  program->code_block = code;
  program->data_block = data;
  program->code_end = code_end;
  Remove(&free_programs_, program);
  Append(&loaded_programs_, program);
  return program->id;
}

void KtGscServer::UnloadProgram(int32_t programId) {
  KtGscTask* program = FindProgram(programId);
  if (program == nullptr) return;
  for (KtGscAction* action = running_actions_.first; action != nullptr;) {
    KtGscAction* next = action->next;
    if ((action->id & kProgramMask) == programId) _FreeAction(action);
    action = next;
  }
  Remove(&loaded_programs_, program);
  Append(&free_programs_, program);
}

KtGscTask* KtGscServer::FindProgram(int32_t programId) const {
  for (KtGscTask* program = loaded_programs_.first; program != nullptr; program = program->next)
    if (program->id == programId) return program;
  return nullptr;
}

bool KtGscServer::HasEntry(int32_t programId, int32_t entryId) const {
  const KtGscTask* program = FindProgram(programId);
  return program != nullptr && FindEntry(program->code_block, program->code_end, entryId) != nullptr;
}

uint8_t* KtGscServer::FindEntry(uint8_t* block, const uint8_t* end, int32_t entryId, uint32_t* sizeOut) {
  if (sizeOut != nullptr) *sizeOut = 0;
  if (!Kt2ResourceBlock::IsValid(block, end)) return nullptr;
  const uint8_t* child_end = Kt2ResourceBlock::GetChildEnd(block);
  for (uint8_t* child = Kt2ResourceBlock::GetFirstChild(block);
       Kt2ResourceBlock::IsValid(child, child_end) && !Kt2ResourceBlock::IsTerminator(child);
       child += Kt2ResourceBlock::GetTotalSize(child)) {
    if (!Kt2ResourceBlock::HasTag(child, kKt2TagGscEntry) || EntryIdOf(child) != entryId) continue;
    uint8_t* data = Kt2ResourceBlock::GetData(child);
    if (data != nullptr && sizeOut != nullptr) *sizeOut = Kt2ResourceBlock::GetDataSize(child);
    return data;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Actions

KtGscAction* KtGscServer::_FindAction(int32_t actionId) const {
  for (KtGscAction* action = running_actions_.first; action != nullptr; action = action->next)
    if (action->id == actionId) return action;
  return nullptr;
}

KtGscAction* KtGscServer::_StartAction(int32_t programId, int32_t entryId) {
  KtGscTask* program = FindProgram(programId);
  if (program == nullptr) {
    KtLog(KtLogLevel::kWarning, "gsc: no program %08x to start entry %d of", unsigned(programId), entryId);
    return nullptr;
  }
  uint32_t size = 0;
  const uint8_t* stream = FindEntry(program->code_block, program->code_end, entryId, &size);
  if (stream == nullptr) {
    KtLog(KtLogLevel::kWarning, "gsc: program %08x has no entry %d", unsigned(programId), entryId);
    return nullptr;
  }
  KtGscAction* action = free_actions_.first;
  if (action == nullptr) {
    KtLog(KtLogLevel::kWarning, "gsc: all %d action records are in use", action_capacity_);
    return nullptr;
  }
  Remove(&free_actions_, action);
  std::memset(static_cast<void*>(action), 0, sizeof(*action));
  action->id = programId | (program->action_counter & 0xFFFF);
  ++program->action_counter;
  action->entry_id = entryId;
  action->data_block = program->data_block;
  action->command = stream;
  action->stream_end = stream + (size & ~3u);
  action->running = true;
  action->started_pass = update_pass_;
  Append(&running_actions_, action);
  return action;
}

int32_t KtGscServer::StartAction(int32_t programId, int32_t entryId) {
  KtGscAction* action = _StartAction(programId, entryId);
  return action != nullptr ? action->id : 0;
}

int32_t KtGscServer::StartSubAction(int32_t entryId) {
  if (current_ == nullptr) {
    KtLog(KtLogLevel::kWarning, "gsc: sub-action %d started outside a run", entryId);
    return 0;
  }
  // Sub-actions run at once, inside the run that starts them: a stream that
  // starts its own entry twice would double the work with every level the
  // action pool allows. One outermost run may start only so many.
  if (sub_action_starts_ >= kMaxSubActionStartsPerRun) {
    if (sub_action_starts_++ == kMaxSubActionStartsPerRun)
      KtLog(KtLogLevel::kWarning, "gsc: too many sub-actions started in one run; the rest are skipped");
    return 0;
  }
  ++sub_action_starts_;
  KtGscAction* saved = current_;
  KtGscAction* action = _StartAction(current_->id & kProgramMask, entryId);
  if (action == nullptr) return 0;
  const int32_t id = action->id;
  RunAction(action);
  current_ = saved;
  return id;
}

void KtGscServer::_FreeAction(KtGscAction* action) {
  for (Walk* walk = walks_; walk != nullptr; walk = walk->outer)
    if (walk->next == action) walk->next = action->next;
  Remove(&running_actions_, action);
  action->running = false;
  Append(&free_actions_, action);
}

void KtGscServer::_EndMalformed(KtGscAction* action, const char* what) {
  KtLog(KtLogLevel::kWarning, "gsc: action %08x (entry %d) ended: %s", unsigned(action->id), action->entry_id, what);
  _FreeAction(action);
}

bool KtGscServer::_StillRunning(KtGscAction* action, int32_t id) {
  // The function may have ended the action (or its program); its record may even run a new action by now.
  if (!action->running || action->id != id) return false;
  if (action->faulted) {
    _EndMalformed(action, "an argument lies outside its stream or data");
    return false;
  }
  return true;
}

int32_t KtGscServer::_Call(KtGscAction* action, KtGscCommandFunction function, int32_t operation, int64_t value1,
                           int64_t value2) {
  // Nested runs inside the function restore the current action when they return.
  current_ = action;
  action->cursor = action->command + 4;
  return function(operation, action->work, value1, value2);
}

void KtGscServer::RunAction(KtGscAction* action) {
  if (action == nullptr || !action->running) return;
  KtGscAction* saved = current_;
  const int32_t id = action->id;
  if (saved == nullptr) sub_action_starts_ = 0;  // an outermost run
  current_ = action;
  for (;;) {
    if (WordsLeft(action->command, action->stream_end) == 0) {
      _EndMalformed(action, "the stream ends without an end command");
      break;
    }
    const uint32_t word = ReadWord(action->command);
    const uint32_t kind = KindOf(word);
    if (kind == kKtGscKindEnd) {
      _FreeAction(action);
      break;
    }
    if (kind == kKtGscKindCall) {
      const uint8_t* next = NextCommand(action->command, action->stream_end);
      if (next == nullptr) {
        _EndMalformed(action, "a call command's arguments run past the stream");
        break;
      }
      KtGscCommandFunction function = FindCommand(int32_t(word >> 16));
      if (function == nullptr) {
        _EndMalformed(action, "its call command names no registered function");
        break;
      }
      int32_t result = 0;
      if (action->abort != 0 && (action->flags & kKtGscFlagAborted) == 0) {
        result = _Call(action, function, kKtGscOperationAbort);
        if (!_StillRunning(action, id)) break;
        action->flags |= kKtGscFlagAborted;
      } else if (action->abort == 0 && (action->flags & kKtGscFlagBegun) == 0) {
        result = _Call(action, function, kKtGscOperationBegin);
        if (!_StillRunning(action, id)) break;
        action->flags |= kKtGscFlagBegun;
      }
      if (result == 0) {
        result = _Call(action, function, kKtGscOperationUpdate);
        if (!_StillRunning(action, id)) break;
        if (result == 0) {
          const int32_t rate = GetFrameRate();
          if (rate > 0) action->wait_time += uint32_t(300 / rate);
          break;
        }
      }
      _Call(action, function, kKtGscOperationEnd);
      if (!_StillRunning(action, id)) break;
      action->command = next;
      action->flags = 0;
      action->wait_time = 0;
      continue;
    }
    if (kind == kKtGscKindRun) {
      StartSubAction(EntryOf(word));
      current_ = action;
      if (!action->running || action->id != id) break;
      action->command += 4;
      action->flags = 0;
      action->wait_time = 0;
      continue;
    }
    if (kind == kKtGscKindWait) {
      if ((action->flags & kKtGscFlagBegun) == 0) {
        const int32_t sub = StartSubAction(EntryOf(word));
        current_ = action;
        if (!action->running || action->id != id) break;
        action->sub_action_id = sub;
        action->flags |= kKtGscFlagBegun;
      }
      if (action->abort != 0) AbortAction(action->sub_action_id);
      if (IsActionRunning(action->sub_action_id)) break;
      action->command += 4;
      action->flags = 0;
      action->wait_time = 0;
      continue;
    }
    _EndMalformed(action, "a command word of no command kind");
    break;
  }
  current_ = saved;
}

void KtGscServer::UpdateAll() {
  // Actions started during this pass (appended behind the walk) wait for the
  // next one: a stream that starts its own entry again would otherwise keep
  // the pass going for ever.
  const uint32_t pass = ++update_pass_;
  Walk walk{running_actions_.first, walks_};
  walks_ = &walk;
  while (walk.next != nullptr) {
    KtGscAction* action = walk.next;
    walk.next = action->next;
    if (action->started_pass != pass) RunAction(action);
  }
  walks_ = walk.outer;
}

void KtGscServer::RunActionToEnd(int32_t programId, int32_t entryId) {
  KtGscAction* action = _StartAction(programId, entryId);
  if (action == nullptr) return;
  const int32_t id = action->id;
  while (action->running && action->id == id) RunAction(action);
}

void KtGscServer::AbortAction(int32_t actionId) {
  if (KtGscAction* action = _FindAction(actionId)) action->abort = 1;
}

void KtGscServer::KillAction(int32_t actionId) {
  if (KtGscAction* action = _FindAction(actionId)) _FreeAction(action);
}

uint32_t KtGscServer::GetActionTime(int32_t actionId) const {
  const KtGscAction* action = _FindAction(actionId);
  return action != nullptr ? action->wait_time : 0;
}

void KtGscServer::NotifyAll() {
  Walk walk{running_actions_.first, walks_};
  walks_ = &walk;
  while (walk.next != nullptr) {
    KtGscAction* action = walk.next;
    walk.next = action->next;
    Query(action, 0, 0);
  }
  walks_ = walk.outer;
}

int32_t KtGscServer::Query(KtGscAction* action, int64_t value1, int64_t value2) {
  if (action == nullptr || !action->running) return 0;
  if (WordsLeft(action->command, action->stream_end) == 0) return 0;
  const uint32_t word = ReadWord(action->command);
  if (KindOf(word) != kKtGscKindCall) return 0;
  if (NextCommand(action->command, action->stream_end) == nullptr) {
    _EndMalformed(action, "a call command's arguments run past the stream");
    return 0;
  }
  KtGscCommandFunction function = FindCommand(int32_t(word >> 16));
  if (function == nullptr) return 0;
  KtGscAction* saved = current_;
  const int32_t id = action->id;
  const int32_t result = _Call(action, function, kKtGscOperationNotify, value1, value2);
  _StillRunning(action, id);
  current_ = saved;
  return result;
}

// ---------------------------------------------------------------------------
// Arguments

void KtGscServer::ResetArguments() {
  if (current_ != nullptr) current_->cursor = current_->command + 4;
}

bool KtGscServer::NextArgumentIsValue() const {
  return current_ != nullptr && !current_->faulted && WordsLeft(current_->cursor, current_->stream_end) > 0 &&
         KindOf(ReadWord(current_->cursor)) == kKtGscKindValue;
}

uint8_t* KtGscServer::_ReadValue(uint32_t need) {
  if (!NextArgumentIsValue()) return nullptr;
  const uint32_t word = ReadWord(current_->cursor);
  const uint64_t offset = uint64_t(word >> 8) * 4;
  const uint8_t* data = current_->data_block != nullptr ? Kt2ResourceBlock::GetData(current_->data_block) : nullptr;
  const uint64_t size = data != nullptr ? Kt2ResourceBlock::GetDataSize(current_->data_block) : 0;
  if (offset + need > size) {
    KtLog(KtLogLevel::kWarning, "gsc: value word %08x points past the %llu bytes of data", word,
          static_cast<unsigned long long>(size));
    current_->faulted = true;
    return nullptr;
  }
  current_->cursor += 4;
  return const_cast<uint8_t*>(data) + offset;
}

uint8_t* KtGscServer::ReadArgument() { return _ReadValue(1); }

int32_t KtGscServer::ReadArgumentInt(int32_t defaultValue) {
  const uint8_t* value = _ReadValue(4);
  return value != nullptr ? int32_t(ReadLe32(value)) : defaultValue;
}

float KtGscServer::ReadArgumentFloat(float defaultValue) {
  const uint8_t* value = _ReadValue(4);
  if (value == nullptr) return defaultValue;
  return ReadLeF32(value);
}

bool KtGscServer::SkipArgument() {
  if (!NextArgumentIsValue()) return false;
  current_->cursor += 4;
  return true;
}

const uint8_t* KtGscServer::NextCommand(const uint8_t* command, const uint8_t* end) {
  if (WordsLeft(command, end) == 0) return nullptr;
  const uint32_t word = ReadWord(command);
  const uint8_t* p = command + 4;
  if (KindOf(word) != kKtGscKindCall) return p;
  if (WordsLeft(p, end) < CountOf(word)) return nullptr;
  p += 4 * CountOf(word);
  while (WordsLeft(p, end) > 0) {
    const uint32_t group = ReadWord(p);
    if (KindOf(group) != kKtGscKindBranch) break;
    if (WordsLeft(p, end) - 1 < CountOf(group)) return nullptr;
    p += 4 + 4 * CountOf(group);
  }
  return p;
}

// The n-th group (of that key when byKey) after the current command: its
// header word goes to groupWord and its first word is returned; null when there
// is none. countOut (may be null) receives the number of matching groups seen.
const uint8_t* KtGscServer::_FindBranch(int32_t n, bool byKey, int32_t key, uint32_t* groupWord,
                                        int32_t* countOut) const {
  *groupWord = 0;
  if (countOut != nullptr) *countOut = 0;
  if (current_ == nullptr || n < 0) return nullptr;
  const uint8_t* end = current_->stream_end;
  if (WordsLeft(current_->command, end) == 0) return nullptr;
  const uint32_t word = ReadWord(current_->command);
  const uint8_t* p = current_->command + 4;
  if (KindOf(word) != kKtGscKindCall || WordsLeft(p, end) < CountOf(word)) return nullptr;
  p += 4 * CountOf(word);
  int32_t seen = 0;
  while (WordsLeft(p, end) > 0) {
    const uint32_t group = ReadWord(p);
    if (KindOf(group) != kKtGscKindBranch || WordsLeft(p, end) - 1 < CountOf(group)) break;
    if (!byKey || KeyOf(group) == int8_t(key)) {
      if (seen++ == n) {
        if (countOut != nullptr) *countOut = seen;
        *groupWord = group;
        return p + 4;
      }
    }
    p += 4 + 4 * CountOf(group);
  }
  if (countOut != nullptr) *countOut = seen;
  return nullptr;
}

int32_t KtGscServer::CountBranches() const {
  int32_t count = 0;
  uint32_t group;
  _FindBranch(INT32_MAX, false, 0, &group, &count);
  return count;
}

int32_t KtGscServer::CountBranches(int32_t key) const {
  int32_t count = 0;
  uint32_t group;
  _FindBranch(INT32_MAX, true, key, &group, &count);
  return count;
}

bool KtGscServer::SelectBranch(int32_t key, int32_t n) {
  uint32_t group;
  const uint8_t* first = _FindBranch(n, true, key, &group, nullptr);
  if (first == nullptr) return false;
  current_->cursor = first;
  return true;
}

int32_t KtGscServer::SelectBranchByIndex(int32_t n) {
  uint32_t group;
  const uint8_t* first = _FindBranch(n, false, 0, &group, nullptr);
  if (first == nullptr) return kKtGscNoBranch;
  current_->cursor = first;
  return KeyOf(group);
}
