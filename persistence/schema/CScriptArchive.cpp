#include "persistence/schema/CScriptArchive.h"

#include <algorithm>
#include <vector>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/vector.hpp>

#include "objects/GUIViewModel.h"
#include "persistence/ObjectArchives.h"
#include "persistence/schema/ArchiveOwnership.h"

namespace
{

// The text of an entry's value: empty without a value or a converter of its
// type name. A converter reading more bytes than the entry holds is not asked.
std::string SavedText(const ScriptDefaultVarValue& value)
{
  GUIViewModel* model = FindViewModel(value.ASvar.typeName);
  if (!model || !value.mValue)
    return std::string();
  if (value.ValueKind() == ScriptDefaultVarValue::Kind::Bytes && value.ASvar.dataSize < model->elementSize)
    return std::string();
  return model->ToString(value.mValue);
}

template <class Archive>
void ReadScripts(Archive& ar, CScript& component)
{
  std::vector<Script*> read;
  ArchiveMember(ar, "scripts", read);
  for (Script* script : read)
  {
    // A script is owned once; a damaged file may name one twice.
    if (!script || !ArchiveOwnership::ClaimOnce(ar, script))
      continue;
    // The holder is the component whose list it is in, whatever the
    // file said (or failed to say) of its owner.
    script->myCScript = &component;
    component.scripts.push_back(script);
  }
}

}  // namespace

template <class Archive>
void serialize(Archive& ar, CScript& component, const unsigned int version)
{
  ArchiveBase<Component>(ar, "Component", component);
  if (!GateFrom(version, 2))
    return;
  if constexpr (Archive::is_loading::value)
  {
    ReadScripts(ar, component);
  }
  else
  {
    const std::vector<Script*> written = component.scripts.ToVector();
    ArchiveMember(ar, "scripts", written);
  }
}

template <class Archive>
void serialize(Archive& ar, Script& script, const unsigned int version)
{
  if (!GateFrom(version, 1))
    return;
  ArchiveMember(ar, "scriptName", script.scriptName);
  ArchiveMember(ar, "moduleName", script.moduleName);
  ArchiveMember(ar, "scriptPath", script.scriptPath);
  ArchiveMember(ar, "lastWriteTime", script.lastWriteTime);
  ArchiveMember(ar, "myCScript", script.myCScript);
  if (GateFrom(version, 2))
    ArchiveMember(ar, "globalVarDefaults", script.globalVarDefaults);
}

template <class Archive>
void serialize(Archive& ar, ScriptGlobalVar& variable, const unsigned int version)
{
  if (GateFrom(version, 1))
  {
    ArchiveMember(ar, "name", variable.name);
    ArchiveMember(ar, "name_space", variable.name_space);
    ArchiveMember(ar, "typeID", variable.typeID);
    ArchiveMember(ar, "typeName", variable.typeName);
    ArchiveMember(ar, "isConst", variable.isConst);
    ArchiveMember(ar, "dataSize", variable.dataSize);
    ArchiveMember(ar, "isPrimitive", variable.isPrimitive);
  }
  if (GateFrom(version, 2))
  {
    ArchiveMember(ar, "memOffset", variable.memOffset);
    ArchiveMember(ar, "propertyIndex", variable.propertyIndex);
  }
}

// Written: the value as text. Read: the text only; the value itself is made
// when the script is next instantiated.
template <class Archive>
void serialize(Archive& ar, ScriptDefaultVarValue& value, const unsigned int version)
{
  if (!GateFrom(version, 1))
    return;
  ArchiveMember(ar, "ASvar", value.ASvar);
  if constexpr (Archive::is_saving::value)
  {
    std::string text = SavedText(value);
    ArchiveMember(ar, "savedDefault", text);
  }
  else
  {
    ArchiveMember(ar, "savedDefault", value.savedDefault);
    value.FreeValue();
  }
}

BRIVEL_ARCHIVE_BODY(CScript)
BRIVEL_ARCHIVE_BODY(Script)
BRIVEL_ARCHIVE_BODY(ScriptGlobalVar)
BRIVEL_ARCHIVE_BODY(ScriptDefaultVarValue)
