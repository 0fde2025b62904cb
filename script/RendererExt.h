#pragma once
// Post-process brightness functions scripts call as globals.

class RendererExt
{
public:
  static void SetBlueCamBrightness(float value);
  static void SetRedCamBrightness(float value);
  // Writes a float variable of the post-process effect; it shows in the next
  // post-process pass. A name the effect lacks writes nothing.
  static void SetPostProcessScalar(const char* name, float value);
};
