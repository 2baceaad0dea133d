#pragma once
// Connects the model renderer to the kernel: its model service (the skinning
// switch of the start-up record), its frame hook (frame counter, end of frame)
// and the hooks of the "Light", "Model2" and "Light Probe" modules. Call once
// at start-up.

void KtModelInstall();
