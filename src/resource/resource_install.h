#pragma once
// Connects the resource layer to package loading: ".srd" entries become
// resource files, ".san" entries animation items (files/package_jobs.h service).
class Kt2IResourceFactory;

// Installs the package resource service, the "ShaderEmbedded" module's hooks
// (the built-in shaders), the render state's shader-constant service and the
// draw executor's resource service (shader-set entries are then Kt2Shader
// items); call once at start-up, before any package loads.
// Resource files are made with `factory` (null: Kt2ResourceFactory::GetInstance()).
void KtResourceInstall(Kt2IResourceFactory* factory = nullptr);
// Removes them again (tests, shut-down).
void KtResourceUninstall();
