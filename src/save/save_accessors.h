#pragma once
// The field accessors of the save image, one family a file; SaveData derives
// from all of them, so every caller writes SaveData::AddItem and the like.
// The families hold no data: SaveData keeps its size and layout.
#include "save/save_casino.h"
#include "save/save_characters.h"
#include "save/save_currencies.h"
#include "save/save_debug_unlock.h"
#include "save/save_galleries.h"
#include "save/save_gauges.h"
#include "save/save_items.h"
#include "save/save_kotodama.h"
#include "save/save_options.h"
#include "save/save_progress.h"
#include "save/save_skills.h"
#include "save/save_story_marks.h"
#include "save/save_trial_results.h"
#include "save/save_unlocks.h"

struct SaveDataAccessors : SaveOptions,
                           SaveProgress,
                           SaveGauges,
                           SaveSkills,
                           SaveCurrencies,
                           SaveItems,
                           SaveCostumes,
                           SaveKotodama,
                           SaveGalleries,
                           SaveUnlocks,
                           SaveCasino,
                           SaveCharacters,
                           SaveStoryMarks,
                           SaveTrialResults,
                           SaveDebugUnlock {};
