#include "trial/trial_cutin_story.h"

#include "tables/resident_services.h"

int32_t GameTrialCutinStory::TextLanguage() { return ResidentTextLanguageIndex(); }
