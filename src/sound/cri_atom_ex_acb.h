#pragma once
// Cue sheets of the sound library: an ACB file with its wave banks. Waveforms
// come from the memory wave bank inside the cue sheet, or are streamed from the
// wave-bank file (AWB) named at load time, through the library's read interface.
#include <cstdint>

struct CriFsBinder;
struct CriAtomExAcb;

// Loads a cue sheet held in memory. The bytes stay the caller's, must outlive
// the cue sheet and be writable (the cue sheet keeps run-time state in them).
// `awb_path` (may be null) names the streamed wave bank, opened through the
// read interface with `awb_binder`. Null when the cue sheet is refused (the
// reader reports why) or the library is not initialised.
CriAtomExAcb* CriAtomExAcbLoadAcbData(void* acb_data, int32_t acb_size, CriFsBinder* awb_binder, const char* awb_path);
// The same for a cue-sheet file, read whole through the read interface.
CriAtomExAcb* CriAtomExAcbLoadAcbFile(CriFsBinder* acb_binder, const char* acb_path, CriFsBinder* awb_binder,
                                      const char* awb_path);
// Stops every playback of the cue sheet, closes its wave banks, frees it.
void CriAtomExAcbRelease(CriAtomExAcb* acb);
int32_t CriAtomExAcbGetNumLoaded();

struct CriAtomExCueInfo {
  int32_t id = -1;
  const char* name = nullptr;
  int64_t length = 0;  // milliseconds; -1 for a cue without end
  int32_t num_categories = 0;
  uint16_t categories[16] = {};  // category rows of the settings file
};

int32_t CriAtomExAcbGetNumCues(const CriAtomExAcb* acb);
bool CriAtomExAcbExistsId(const CriAtomExAcb* acb, int32_t id);
int32_t CriAtomExAcbGetCueIdByName(const CriAtomExAcb* acb, const char* name);  // -1 when unknown
int32_t CriAtomExAcbGetCueIdByIndex(const CriAtomExAcb* acb, int32_t index);    // -1 when out of range
const char* CriAtomExAcbGetCueNameById(const CriAtomExAcb* acb, int32_t id);    // null when unknown
bool CriAtomExAcbGetCueInfoById(const CriAtomExAcb* acb, int32_t id, CriAtomExCueInfo* info);
// The cue's length in milliseconds; -1 for a cue without end (a looping
// waveform), -2 when the cue is unknown.
int64_t CriAtomExAcbGetLengthById(const CriAtomExAcb* acb, int32_t id);

// The AISAC controls a cue can use.
struct CriAtomExAisacControlInfo {
  const char* name = nullptr;
  uint32_t id = 0;
};
int32_t CriAtomExAcbGetNumUsableAisacControlsById(const CriAtomExAcb* acb, int32_t id);
bool CriAtomExAcbGetUsableAisacControlById(const CriAtomExAcb* acb, int32_t id, int32_t index,
                                           CriAtomExAisacControlInfo* info);
// Back to the first track for sequential and shuffled cues.
void CriAtomExAcbResetCuePlayedState(CriAtomExAcb* acb, int32_t id);
