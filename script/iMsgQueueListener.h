#pragma once
// The listener of script call messages (the script component).

#include "script/ScriptFuncCallDataPack.h"
#include "script/iMsgQueue.h"

namespace pvx
{
using iMsgQueueListener = iMsgQueueListenerOf<ScriptFuncCallDataPack>;
}
