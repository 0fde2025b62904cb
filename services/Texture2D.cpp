/*
 * Both constructors tag the asset as a 2D texture, and the destructor releases the view when one
 * exists.
 */
#include "services/Texture2D.h"

#include "platform/d3d11/D3D11.h"

Texture2D::Texture2D() : Asset(std::string(), TypeTexture2D) {}

Texture2D::Texture2D(const std::string& name) : Asset(name, TypeTexture2D) {}

Texture2D::~Texture2D()
{
  if (mTextureSRV)
    mTextureSRV->Release();
}
