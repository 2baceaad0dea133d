#pragma once
// Hooks of the "Light" module: the shared resources every light kind draws
// with. They need the graphics device, which is why they are soft hooks.

void LightModuleSoftInit();
void LightModuleSoftFinal();
