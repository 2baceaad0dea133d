#pragma once
// Connects the resource layer to package loading: ".srd" entries become
// resource files, ".san" entries animation items (files/package_jobs.h hooks).
class Kt2IResourceFactory;

// Installs the package hooks, the "ShaderEmbedded" module's hooks (the
// built-in shaders) and the render state's shader-constant hooks (shader-set
// entries are then Kt2Shader items); call once at start-up, before any package loads.
// Resource files are made with `factory` (null: Kt2ResourceFactory::GetInstance()).
void KtResourceInstall(Kt2IResourceFactory* factory = nullptr);
// Removes the hooks again (tests, shut-down).
void KtResourceUninstall();
