#pragma once

// The small value types shared with scripts and archives, in one include.
#include "objects/Color.h"
#include "objects/Point3.h"
#include "objects/Point4.h"
#include "objects/Rect.h"
#include "objects/Vector.h"
#include "objects/Vector4.h"
#include "platform/dxmath/DirectXMath.h"
