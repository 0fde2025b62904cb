#pragma once
// What the editor plugs into the layers below it. Those layers never include
// the editor: they call plain function pointers, which start-up points here.
//  - the script declaration sink -> the declaration registry;
//  - the particle emitter's selected-object test -> the hierarchy panel;
//  - the state stack's change hook -> the panels let go of the old state.

// Everything below, in one call (start-up, before the script manager exists).
void InstallEditorHooks();
// Only the declaration sink: RegisterIntellisenseType and AddIntellisenseEntry
// receive what the script interface registration declares.
void ConnectIntellisenseRegistry();
class GameObject;
class StateReadGuard;
// The object selected in the editor's hierarchy panel; null without a panel
// or while `guard` is not held. Read it only while `guard` lives.
GameObject* GetEditorSelectedGameObject(const StateReadGuard& guard);
// True when `object` is the object selected in the hierarchy panel (looked
// up and compared under one guard).
bool IsEditorSelectedGameObject(const GameObject* object);
// After a map load or unload: the inspector is emptied and the hierarchy
// refreshed, at once on JUCE's message thread, else at the next pump.
void OnActiveStateChanged();
