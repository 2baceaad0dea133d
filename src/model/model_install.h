#pragma once
// Connects the model renderer to the kernel: the engine bridge's model entries
// (frame counter, end of frame, skinning switch) and the hooks of the "Light",
// "Model2" and "Light Probe" modules. Call once at start-up.

void KtModelInstall();
