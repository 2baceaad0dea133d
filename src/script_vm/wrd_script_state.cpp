#include "script_vm/wrd_script_state.h"

#include <cstring>

void WrdLoadState(const uint8_t* record, WrdScriptState* state) {
  if (record != nullptr && state != nullptr) std::memcpy(state, record, sizeof(WrdScriptState));
}

void WrdStoreStateBytes(const WrdScriptState& state, uint8_t* record) {
  if (record != nullptr) std::memcpy(record, &state, sizeof(WrdScriptState));
}

bool WrdRecordGetFlag(const uint8_t* record, int32_t n) {
  if (record == nullptr || n < 0 || n >= kWrdFlagCount) return false;
  uint32_t word;
  std::memcpy(&word, record + offsetof(WrdScriptState, flags) + 4 * (n / 32), sizeof(word));
  return ((word >> (n % 32)) & 1u) != 0;
}

void WrdRecordSetFlag(uint8_t* record, int32_t n, bool on) {
  if (record == nullptr || n < 0 || n >= kWrdFlagCount) return;
  uint8_t* at = record + offsetof(WrdScriptState, flags) + 4 * (n / 32);
  uint32_t word;
  std::memcpy(&word, at, sizeof(word));
  const uint32_t bit = 1u << (n % 32);
  word = on ? (word | bit) : (word & ~bit);
  std::memcpy(at, &word, sizeof(word));
}
