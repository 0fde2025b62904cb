// Shared by every script class: this text is part of each class, before the
// script file's own members. gameObject and transform are set before OnStart.
GameObject@ gameObject;
CTransform@ transform;

void ___SetRegistrations___(GameObject@+ gObj, CTransform@+ trans)
{
  @gameObject = gObj;
  @transform = trans;
}
