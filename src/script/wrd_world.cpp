#include "script/wrd_world.h"

#include "media/pad_motor_manager.h"
#include "postprocess/buller_screen.h"
#include "postprocess/fade_screen_manager.h"
#include "postprocess/map_change_data_table.h"
#include "world/objects/area_point.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/stage/lens_flare_manager.h"
#include "world/objects/obj_model.h"
#include "world/prog_world/prog_world_manager.h"
#include "trial/saiban_manager.h"
#include "world/exploration/tansaku_manager.h"

BgModel* WrdWorld::Stage() const { return BgModel::GetInstance(); }
TansakuManager* WrdWorld::Exploration() const { return TansakuManager::GetInstance(); }
SaibanManager* WrdWorld::Courtroom() const { return SaibanManager::GetInstance(); }
ObjModelManager* WrdWorld::Objects() const { return ObjModelManager::GetInstance(); }
AreaPointManager* WrdWorld::AreaPoints() const { return AreaPointManager::GetInstance(); }
LensFlareManager* WrdWorld::LensFlares() const { return LensFlareManager::GetInstance(); }
BullerScreen* WrdWorld::Blur() const { return BullerScreen::GetInstance(); }
ProgWorldManager* WrdWorld::ProgramWorld() const { return ProgWorldManager::GetInstance(); }
CharaModelManager* WrdWorld::CharaModels() const { return CharaModelManager::GetInstance(); }
CameraManager* WrdWorld::Cameras() const { return CameraManager::GetInstance(); }
PadMotorManager* WrdWorld::PadMotors() const { return PadMotorManager::GetInstance(); }
FadeScreenManager& WrdWorld::Fade() const { return *FadeScreenManager::GetInstance(); }
MapChangeDataTable& WrdWorld::MapChange() const { return *MapChangeDataTable::GetInstance(); }
