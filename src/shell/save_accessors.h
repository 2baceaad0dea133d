#pragma once
// The field accessors of the save image, one family a file; SaveData derives
// from all of them, so every caller writes SaveData::AddItem and the like.
// The families hold no data: SaveData keeps its size and layout.
#include "shell/save_casino.h"
#include "shell/save_characters.h"
#include "shell/save_currencies.h"
#include "shell/save_debug_unlock.h"
#include "shell/save_galleries.h"
#include "shell/save_gauges.h"
#include "shell/save_items.h"
#include "shell/save_kotodama.h"
#include "shell/save_options.h"
#include "shell/save_progress.h"
#include "shell/save_skills.h"
#include "shell/save_story_marks.h"
#include "shell/save_trial_results.h"
#include "shell/save_unlocks.h"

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
