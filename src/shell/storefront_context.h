#pragma once
// The record through which the game reaches the storefront's interfaces: the
// applications (the game language), utilities (the application id), user
// statistics (achievements) and remote storage (save files). It is filled from
// the running storefront on first use; with none running every pointer stays
// null and each user takes its path for a missing storefront.
#include "platform/storefront.h"

struct StorefrontContext {
  platform::StorefrontApps* apps = nullptr;
  platform::StorefrontUtils* utils = nullptr;
  platform::StorefrontUserStats* user_stats = nullptr;
  platform::StorefrontRemoteStorage* remote_storage = nullptr;

  // Takes the running storefront's interfaces; false (and the pointers left null)
  // when none runs.
  bool Init();
};

// Clears the pointers, then fills them when a storefront runs.
void InitStorefrontContext(StorefrontContext* context);
// The process's record, filled on first use and again after the storefront was
// started or stopped. Filled on the first thread during start-up; afterwards only read.
StorefrontContext& GetStorefrontContext();
// The applications interface of the record; null without a storefront.
platform::StorefrontApps* GetStorefrontApps();
// The current game language name; null without a storefront.
const char* GetStorefrontGameLanguage();
