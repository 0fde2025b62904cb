#pragma once
// Archive body of the state machine controller: its component part only. The
// states are built at run time by the owner's scripts and never archived.

#include "persistence/schema/ArchiveCommon.h"
#include "script/CStateMachineController.h"

template <class Archive>
void serialize(Archive& ar, CStateMachineController& controller, const unsigned int version);

BOOST_CLASS_VERSION(CStateMachineController, 1)
BOOST_CLASS_EXPORT_KEY(CStateMachineController)
