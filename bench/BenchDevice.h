#pragma once
// The engine's window and device the rendering benchmarks share.

namespace benchscene
{

// The game's window of 800 x 600 around the 16:9 resolution 800 x 450, its
// renderer and the sample assets, made once for the program whichever
// benchmark asks first; false when no OpenGL 3.3 device is to be had here.
bool PrepareEngineDevice();

}  // namespace benchscene
