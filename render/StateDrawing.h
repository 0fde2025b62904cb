#pragma once
// How a game state reaches the renderer each frame. The object model knows
// no renderer: start-up sets DrawState as the state's draw hook and
// PresentFrame as the state stack's present hook.

class BaseState;

// Hands the state's mesh and font renderers and its lights (at most 100) to
// the renderer's per-frame lists; an unmanaged object's renderer the table did
// not list is added once.
void GatherRenderersAndLights(BaseState& state);
// Hands the state's cameras to the renderer, sorted by camera index and then
// object id; the first becomes the active camera when none is.
void GatherCameras(BaseState& state);
// Both of the above, then the renderer draws the frame.
void DrawState(BaseState& state);
// Presents the frame (with or without vertical sync) and empties the
// renderer's per-frame lists of mesh renderers and lights.
void PresentFrame();
