#pragma once
// The flash and sprite managers' name for the kernel's post batch: posts
// made under their slot locks leave once the lock is let go.
#include "kernel/window_post_batch.h"

using FlashPostBatch = KtWindowPostBatch;
