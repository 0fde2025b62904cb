#pragma once
// Archive bodies of the script component, its scripts and the saved values of
// their member variables. Saved values travel as text, made and read by the
// value converters; a script is never built while an archive is read.

#include "persistence/schema/ArchiveCommon.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "script/ScriptDefaultVarValue.h"
#include "script/ScriptGlobalVar.h"

template <class Archive>
void serialize(Archive& ar, CScript& component, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, Script& script, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, ScriptGlobalVar& variable, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, ScriptDefaultVarValue& value, const unsigned int version);

BOOST_CLASS_VERSION(CScript, 2)
BOOST_CLASS_VERSION(Script, 2)
BOOST_CLASS_VERSION(ScriptGlobalVar, 2)
BOOST_CLASS_VERSION(ScriptDefaultVarValue, 1)
// Tracked like every class of the script archive, as the files have them.
BOOST_CLASS_TRACKING(ScriptGlobalVar, boost::serialization::track_always)
BOOST_CLASS_TRACKING(ScriptDefaultVarValue, boost::serialization::track_always)
BOOST_CLASS_EXPORT_KEY(CScript)
