/*
 * Enters the engine through WinMain with this module's handle and SW_SHOWNORMAL.
 */
#include "core/Engine.h"

int main() { return WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWNORMAL); }
