#pragma once
// WrdWorld: the world managers and screen effects the story's commands work
// on, handed to them through their command context (WrdCommandContext::world)
// instead of fetched by each handler. The game's design makes each of them a
// singleton, which stays the owner; this is the one place the commands reach
// them from.
//
// Three kinds of owner:
// - static objects (the fade screen, the map-change effect): always there;
// - made on first use (the stage, exploration, courtroom, objects, area
//   points, lens flares, blur screen): there whenever asked, null only without
//   memory;
// - made by the game's start-up (the program world, the character models,
//   the cameras, the pad motors):
//   null before it, as in tests that leave them out. The commands treat
//   their absence as the game's own answer (MAP has no map to load, the
//   waits on them pass), so these stay nullable on purpose.
// Owners are asked for on each call: tests delete and make them between cases.
class AreaPointManager;
class BgModel;
class BullerScreen;
class CameraManager;
class CharaModelManager;
class FadeScreenManager;
class LensFlareManager;
class MapChangeDataTable;
class ObjModelManager;
class PadMotorManager;
class ProgWorldManager;
class SaibanManager;
class TansakuManager;

class WrdWorld {
 public:
  FadeScreenManager& Fade() const;
  MapChangeDataTable& MapChange() const;
  // Made on first use.
  BgModel* Stage() const;
  TansakuManager* Exploration() const;
  SaibanManager* Courtroom() const;
  ObjModelManager* Objects() const;
  AreaPointManager* AreaPoints() const;
  LensFlareManager* LensFlares() const;
  BullerScreen* Blur() const;
  // Made by the game's start-up; null before it.
  ProgWorldManager* ProgramWorld() const;
  CharaModelManager* CharaModels() const;
  CameraManager* Cameras() const;
  PadMotorManager* PadMotors() const;
};
