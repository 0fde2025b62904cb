#include "Assets/Scripts/Missing.as"
#if NOTDEFINED
void OnStart() {}
#endif
