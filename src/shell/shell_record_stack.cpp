#include "shell/shell_record_stack.h"

#include "kernel/log.h"

ShellRecordStack* ShellRecordStack::GetInstance() {
  static ShellRecordStack stack;
  return &stack;
}

ShellRecordStack::ShellRecordStack() {
  if (!records_.Allocate(kCapacity)) {
    KtLog(KtLogLevel::kError, "shell record stack: no memory for %u records", kCapacity);
    return;
  }
  for (uint32_t i = 0; i < kCapacity; ++i) records_.data[i] = 0;
}

bool ShellRecordStack::Push(uint64_t record) {
  if (depth_ >= records_.capacity()) return false;
  records_.data[depth_++] = record;
  return true;
}

bool ShellRecordStack::Pop(uint64_t* record) {
  if (depth_ == 0) return false;
  --depth_;
  if (record != nullptr) *record = records_.data[depth_];
  return true;
}

bool ShellRecordStack::Peek(uint64_t* record, uint32_t depth_from_top) const {
  if (record == nullptr || depth_from_top >= depth_) return false;
  *record = records_.data[depth_ - 1 - depth_from_top];
  return true;
}
