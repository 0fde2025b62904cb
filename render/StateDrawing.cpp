#include "render/StateDrawing.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "objects/BaseState.h"
#include "objects/GameObject.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "platform/d3d11/DXGI.h"
#include "platform/d3d11/DxErr.h"
#include "render/Renderer.h"

namespace
{
constexpr size_t kMaxLightsPerFrame = 100;

// Appends the renderers the table lists under T's name: each is cast to its
// own class (a font renderer is filed as one, not as a mesh renderer).
template <class T>
void GatherListed(BaseState& state, std::vector<CMeshRenderer*>& out)
{
  auto it = state.mPropertyTable.find(T::ClassName());
  if (it == state.mPropertyTable.end())
    return;
  for (Component* c : it->second)
    out.push_back(ListedCast<T>(c));
}
}  // namespace

void GatherRenderersAndLights(BaseState& state)
{
  Renderer* renderer = Renderer::getInstance();
  try
  {
    GatherListed<CMeshRenderer>(state, renderer->mMeshRenderers);
    GatherListed<CFontRenderer>(state, renderer->mMeshRenderers);
    auto lights = state.mPropertyTable.find("CLight");
    if (lights != state.mPropertyTable.end())
      for (Component* c : lights->second)
        if (renderer->mLights.size() < kMaxLightsPerFrame)
          renderer->mLights.push_back(ListedCast<CLight>(c));
  }
  catch (const std::exception& e)
  {
    std::cout << "No mesh renderers found for this frame [" << e.what() << "]" << std::endl;
  }
  // Unmanaged objects' renderers are not re-entered when the table is rebuilt,
  // so they are gathered from their objects as well; one that the table already
  // listed is not added twice (an additive sprite would be drawn twice as bright).
  if (state.mUnmanagedObjects.empty())
    return;
  // A sorted copy of the listed ones: searching the list itself for each
  // unmanaged object would cost objects x renderers every frame.
  std::vector<CMeshRenderer*> listed(renderer->mMeshRenderers);
  std::sort(listed.begin(), listed.end());
  const std::string meshClass = "CMeshRenderer";
  for (GameObject* obj : state.mUnmanagedObjects)
  {
    auto it = obj->mComponentLookupTable.find(meshClass);
    if (it == obj->mComponentLookupTable.end())
      continue;
    auto* mesh = ComponentCast<CMeshRenderer>(it->second);
    if (mesh && !std::binary_search(listed.begin(), listed.end(), mesh))
      renderer->mMeshRenderers.push_back(mesh);
  }
}

void GatherCameras(BaseState& state)
{
  Renderer* renderer = Renderer::getInstance();
  try
  {
    auto it = state.mPropertyTable.find("CCamera");
    if (it == state.mPropertyTable.end())
      return;
    for (Component* c : it->second)
    {
      auto* camera = ListedCast<CCamera>(c);
      renderer->mCameras.push_back(camera);
      if (!renderer->mActiveCamera)
        renderer->mActiveCamera = camera;
    }
    // One sort once all are in: the same order as sorting after every append.
    std::sort(renderer->mCameras.begin(), renderer->mCameras.end(), [](CCamera* a, CCamera* b) {
      if (a->mCamIndex != b->mCamIndex)
        return a->mCamIndex < b->mCamIndex;
      unsigned ia = a->gameObject ? a->gameObject->mID : 4294967295u;
      unsigned ib = b->gameObject ? b->gameObject->mID : 4294967295u;
      return ia < ib;
    });
  }
  catch (const std::exception& e)
  {
    std::cout << "No CCameras found for this frame [" << e.what() << "]" << std::endl;
  }
}

void DrawState(BaseState& state)
{
  GatherRenderersAndLights(state);
  GatherCameras(state);
  Renderer::getInstance()->DrawFrame();
}

void PresentFrame()
{
  Renderer* renderer = Renderer::getInstance();
  if (renderer->mSwapChain)
  {
    HRESULT hr;
    if (renderer->mVSync)
    {
      hr = renderer->mSwapChain->Present(1, 0);
      if (FAILED(hr))
        DXTrace("Renderer", 211, hr, "mSwapChain->Present(1, 0)", TRUE);
    }
    else
    {
      hr = renderer->mSwapChain->Present(0, 0);
      if (FAILED(hr))
        DXTrace("Renderer", 215, hr, "mSwapChain->Present(0, 0)", TRUE);
    }
  }
  renderer->mMeshRenderers.clear();
  renderer->mLights.clear();
}
