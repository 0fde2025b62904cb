/*
 * Release clears m_alive before ending an object, so only a live object deleted directly is
 * reported and forgotten.
 */
#include "objects/SlotTable.h"

#include "core/Log.h"

namespace pvx
{

ISlottable::~ISlottable()
{
  if (m_alive)
  {
    m_alive = false;
    Log(4, "Cannot explicitly destroy ISlottable");
    if (m_owner)
      m_owner->Forget(this);
  }
}

}  // namespace pvx
