#pragma once
// The engine's window and device the rendering benchmarks share.

namespace benchscene
{

// The game's window of 800 x 600 around the 16:9 resolution 800 x 450, its
// renderer and the sample assets, made once for the program whichever
// benchmark asks first; false when no OpenGL 3.3 device is to be had here.
bool PrepareEngineDevice();
// The draw calls GL has received from the engine's device so far (a merged
// batch counts once); 0 before the device exists.
unsigned DriverDrawCount();

}  // namespace benchscene
