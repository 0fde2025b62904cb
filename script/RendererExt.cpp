/*
 * Forwards script brightness settings to named float variables of the renderer's post-process
 * shader, and writes nothing while no such shader is loaded.
 */
#include "script/RendererExt.h"

#include "render/Renderer.h"
#include "render/Shader.h"

void RendererExt::SetBlueCamBrightness(float value) { SetPostProcessScalar("BlueCamValue", value); }

void RendererExt::SetRedCamBrightness(float value) { SetPostProcessScalar("RedCamValue", value); }

void RendererExt::SetPostProcessScalar(const char* name, float value)
{
  if (Shader* shader = Renderer::getInstance()->mPostProcessShader.Get())
    shader->SetRawValue(name, &value, sizeof(float));
}
