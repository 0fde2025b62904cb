#pragma once

#include "objects/Color.h"
#include "platform/dxmath/DirectXMath.h"

// A world-space line queued on the renderer while debug drawing is on.
struct DebugLine
{
  XMFLOAT3 start;
  XMFLOAT3 end;
  Color color;
};
