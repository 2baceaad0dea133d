#pragma once
// Players of the sound library: one player plays one cue (of a loaded cue
// sheet) at a time with its own volume, pitch, pan and category; each start
// gives a playback id through which the running sound is queried. A player
// bound to a 3D listener and a 3D source is placed by them in the mix: its
// volume falls with the distance and its pan follows the direction.
#include <cstdint>

struct CriAtomExAcb;
struct CriAtomExPlayer;
struct CriAtomEx3dListener;
struct CriAtomEx3dSource;

using CriAtomExPlaybackId = uint32_t;
constexpr CriAtomExPlaybackId kCriAtomExInvalidPlaybackId = 0xFFFFFFFF;

enum CriAtomExPlayerStatus : int32_t {
  kCriAtomExPlayerStatusStop = 0,
  kCriAtomExPlayerStatusPrep = 1,
  kCriAtomExPlayerStatusPlaying = 2,
  kCriAtomExPlayerStatusPlayEnd = 3,
  kCriAtomExPlayerStatusError = 4,
};

struct CriAtomExPlayerConfig {
  int32_t max_path = 0;             // not used (no file playback by path)
  int32_t updates_time = 1;         // the one non-default option the game may pick; stored
};

// Null when the library is not initialised or max_players are alive.
CriAtomExPlayer* CriAtomExPlayerCreate(const CriAtomExPlayerConfig* config);  // null: defaults
// Stops its playbacks at once and frees it.
void CriAtomExPlayerDestroy(CriAtomExPlayer* player);

// Fader: playbacks fade in over the first time and out over the second on stop
// (milliseconds; 0 or less: no fade).
bool CriAtomExPlayerAttachFader(CriAtomExPlayer* player);
void CriAtomExPlayerDetachFader(CriAtomExPlayer* player);
void CriAtomExPlayerSetFadeInTime(CriAtomExPlayer* player, int32_t ms);
void CriAtomExPlayerSetFadeOutTime(CriAtomExPlayer* player, int32_t ms);

// Cue to play next (cue sheet and id or name). An unknown cue makes the next
// start fail (status error, invalid playback id).
void CriAtomExPlayerSetCueId(CriAtomExPlayer* player, CriAtomExAcb* acb, int32_t id);
void CriAtomExPlayerSetCueName(CriAtomExPlayer* player, CriAtomExAcb* acb, const char* name);
// Parameters of the next start (and, after CriAtomExPlayerUpdateAll, of the running playbacks).
void CriAtomExPlayerSetVolume(CriAtomExPlayer* player, float volume);  // 0 to 1 (clamped)
void CriAtomExPlayerSetPitch(CriAtomExPlayer* player, float cents);    // resampling ratio 2^(cents/1200)
void CriAtomExPlayerSetPan3dAngle(CriAtomExPlayer* player, float degrees);  // -90 left .. 90 right (clamped)
void CriAtomExPlayerSetCategoryById(CriAtomExPlayer* player, uint32_t id);
void CriAtomExPlayerUnsetCategory(CriAtomExPlayer* player);
void CriAtomExPlayerSetAisacControlById(CriAtomExPlayer* player, uint32_t control_id, float value);
void CriAtomExPlayerSetVoiceControlMethod(CriAtomExPlayer* player, int32_t method);
void CriAtomExPlayerSetStartTime(CriAtomExPlayer* player, int64_t ms);
void CriAtomExPlayerSetFirstBlockIndex(CriAtomExPlayer* player, int32_t index);
// Volume 1, pitch 0, pan 0, no category, no AISAC values, start time 0.
void CriAtomExPlayerResetParameters(CriAtomExPlayer* player);
void CriAtomExPlayerSet3dListenerHn(CriAtomExPlayer* player, CriAtomEx3dListener* listener);
void CriAtomExPlayerSet3dSourceHn(CriAtomExPlayer* player, CriAtomEx3dSource* source);

// Expands the cue and starts its voices; the playback id, or the invalid id
// when nothing could start (no cue, cue refused).
CriAtomExPlaybackId CriAtomExPlayerStart(CriAtomExPlayer* player);
// As Start, but the voices wait (status Prep until their data is ready, then
// Playing while still held) until CriAtomExPlayerResume(kPreparedPlayback).
CriAtomExPlaybackId CriAtomExPlayerPrepare(CriAtomExPlayer* player);
// Stops every playback of the player (with the fader's fade-out when attached).
void CriAtomExPlayerStop(CriAtomExPlayer* player);
void CriAtomExPlayerStopWithoutReleaseTime(CriAtomExPlayer* player);

enum CriAtomExResumeMode : int32_t {
  kCriAtomExResumeAllPlayback = 0,
  kCriAtomExResumePausedPlayback = 1,
  kCriAtomExResumePreparedPlayback = 2,
};
void CriAtomExPlayerPause(CriAtomExPlayer* player, bool sw);
void CriAtomExPlayerResume(CriAtomExPlayer* player, CriAtomExResumeMode mode);
bool CriAtomExPlayerIsPaused(const CriAtomExPlayer* player);
// Pushes the current parameters to the running playbacks.
void CriAtomExPlayerUpdateAll(CriAtomExPlayer* player);
void CriAtomExPlayerUpdate(CriAtomExPlayer* player, CriAtomExPlaybackId id);
// Status of the player's last start. Stop, PlayEnd and Error stay as they
// are until a start or prepare on that player, or until one of the events
// SoundStatusEvents counts.
CriAtomExPlayerStatus CriAtomExPlayerGetStatus(const CriAtomExPlayer* player);
// The events so far that can move a player off Stop, PlayEnd or Error
// without a start on it: a playback stopped or deleted (a cue sheet's
// release, a voice limit, a mix's clean-up), a player destroyed (it reports
// Error, and its address may come back as a new player). Read without the lock.
uint64_t SoundStatusEvents();

// Playbacks (by id). The queries fail for ids that have ended and been reused.
CriAtomExPlayerStatus CriAtomExPlaybackGetStatus(CriAtomExPlaybackId id);
// Samples played (at the waveform's own rate) of the playback's first voice;
// false before it plays.
bool CriAtomExPlaybackGetNumPlayedSamples(CriAtomExPlaybackId id, int64_t* samples, int32_t* sampling_rate);
// Milliseconds since the playback started playing (pauses excluded); -1 for an unknown id.
int64_t CriAtomExPlaybackGetTime(CriAtomExPlaybackId id);
int32_t CriAtomExPlaybackGetCurrentBlockIndex(CriAtomExPlaybackId id);
void CriAtomExPlaybackSetNextBlockIndex(CriAtomExPlaybackId id, int32_t index);
void CriAtomExPlaybackStop(CriAtomExPlaybackId id);

// ---- 3D (cri_atom_ex_3d.cpp) ---------------------------------------------
// Gain: 1 up to one unit of distance x the listener's distance factor, then
// the inverse of it. Pan: the sine of the angle between the listener's front
// and the source, towards the right of (front, top), as the pan angle.
struct CriAtomExVector {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

CriAtomEx3dListener* CriAtomEx3dListenerCreate();
void CriAtomEx3dListenerDestroy(CriAtomEx3dListener* listener);
void CriAtomEx3dListenerSetPosition(CriAtomEx3dListener* listener, const CriAtomExVector* position);
void CriAtomEx3dListenerSetVelocity(CriAtomEx3dListener* listener, const CriAtomExVector* velocity);
void CriAtomEx3dListenerSetOrientation(CriAtomEx3dListener* listener, const CriAtomExVector* front,
                                       const CriAtomExVector* top);
void CriAtomEx3dListenerSetDistanceFactor(CriAtomEx3dListener* listener, float factor);
void CriAtomEx3dListenerSetFocusPoint(CriAtomEx3dListener* listener, const CriAtomExVector* point);
void CriAtomEx3dListenerSetDistanceFocusLevel(CriAtomEx3dListener* listener, float level);
void CriAtomEx3dListenerSetDirectionFocusLevel(CriAtomEx3dListener* listener, float level);
void CriAtomEx3dListenerUpdate(CriAtomEx3dListener* listener);
CriAtomExVector CriAtomEx3dListenerGetPosition(const CriAtomEx3dListener* listener);

CriAtomEx3dSource* CriAtomEx3dSourceCreate();
void CriAtomEx3dSourceDestroy(CriAtomEx3dSource* source);
void CriAtomEx3dSourceSetPosition(CriAtomEx3dSource* source, const CriAtomExVector* position);
void CriAtomEx3dSourceSetVelocity(CriAtomEx3dSource* source, const CriAtomExVector* velocity);
void CriAtomEx3dSourceSetConeOrientation(CriAtomEx3dSource* source, const CriAtomExVector* direction);
void CriAtomEx3dSourceUpdate(CriAtomEx3dSource* source);
CriAtomExVector CriAtomEx3dSourceGetPosition(const CriAtomEx3dSource* source);
