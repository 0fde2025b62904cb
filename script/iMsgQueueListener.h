#pragma once
// Receiver of queued script calls (the script component).

#include "script/ScriptFuncCallDataPack.h"

namespace pvx
{

class iMsgQueueListener
{
public:
  virtual ~iMsgQueueListener() = default;
  virtual void OnMessage(const ScriptFuncCallDataPack& pack) = 0;
};

}  // namespace pvx
