/*
 * Registers persistence functions as callbacks on settings objects, texture animations and the
 * script map commands, so those folders reach the archives and the map loader only through the
 * pointers installed here.
 */
#include "persistence/PersistenceHooks.h"

#include "core/ISerializeable.h"
#include "persistence/SettingsArchiveFile.h"
#include "persistence/SpriteAnimationFile.h"
#include "persistence/StateSerializer_Bindor.h"
#include "render/CTextureAnimation.h"
#include "script/ScriptMapCommands.h"

void InstallPersistenceHooks()
{
  ISerializeable::SetArchiveWriter(&SaveSettingsArchive);
  CTextureAnimation::SetAnimationFileReader(
      [](const std::string& path, unsigned sheetWidth, unsigned sheetHeight, SpriteAnimationSet& set) {
        // The reader hands back a bool: only AnimFileResult::Loaded counts as success, and every
        // other result reads as failure.
        return LoadSpriteAnimationFile(path, sheetWidth, sheetHeight, set) == AnimFileResult::Loaded;
      });
  ScriptMapCommands::Targets maps;
  maps.loadMap = &StateSerializer_Bindor::LoadMap;
  maps.loadMapDontUnload = &StateSerializer_Bindor::LoadMapDontUnload;
  maps.unloadMap = &StateSerializer_Bindor::UnloadMap;
  maps.loadOnlyMap = &StateSerializer_Bindor::LoadOnlyMap;
  maps.reloadMap = &StateSerializer_Bindor::ReloadMap;
  maps.reloadPreviousMap = &StateSerializer_Bindor::ReloadPreviousMap;
  ScriptMapCommands::SetTargets(maps);
}
