#include "physics/ContactList.h"

Contact* ContactList::Append()
{
  if (count < 0 || count >= kMaxContacts)
  {
    ++dropped;
    return nullptr;
  }
  if (count >= kCapacity && count - kCapacity >= OverflowCapacity())
    mOverflow.push_back(std::make_unique<Contact[]>(kCapacity));
  Contact& c = At(count);
  // Every field, so nothing of an earlier step's contact survives.
  c = Contact();
  return &c;
}
