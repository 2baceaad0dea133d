#pragma once
// Hooks of the "Light" module: the shared resources every light kind draws
// with (kt2_light_resource.h). They need the graphics device, which is why
// they are soft hooks; GetLightResource answers between the two.

void LightModuleSoftInit();
void LightModuleSoftFinal();
