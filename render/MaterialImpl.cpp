#include "render/MaterialImpl.h"

#include <cstring>
#include <typeinfo>

#include "render/MatAttribNode.h"
#include "render/ShaderNode.h"

MaterialImpl::MaterialImpl(const MaterialImpl& other) { *this = other; }

MaterialImpl& MaterialImpl::operator=(const MaterialImpl& other)
{
  // Size taken first: assigning a container to itself appends each node once.
  const size_t count = other.mAttributes.size();
  for (size_t i = 0; i < count; ++i)
    if (other.mAttributes[i])
      mAttributes.push_back(other.mAttributes[i]->Clone());
  return *this;
}

MaterialImpl::~MaterialImpl() { Clear(); }

MatAttribNode* MaterialImpl::FindNode(std::string_view name) const
{
  for (MatAttribNode* node : mAttributes)
    if (node && node->mAttribName == name)
      return node;
  return nullptr;
}

namespace
{
// Every draw asks twice for the shader: compared inline, without a call.
bool IsShaderNodeName(const std::string& name)
{
  return name.size() == 10 && std::memcmp(name.data(), "ShaderNode", 10) == 0;
}

MatAttribNode* FindShaderNode(const std::vector<MatAttribNode*>& nodes)
{
  for (MatAttribNode* node : nodes)
    if (node && IsShaderNodeName(node->mAttribName))
      return node;
  return nullptr;
}
}  // namespace

Shader* MaterialImpl::GetShader()
{
  if (MatAttribNode* found = FindShaderNode(mAttributes))
  {
    // The exact class is the usual case and needs no search of the hierarchy.
    ShaderNode* node =
        typeid(*found) == typeid(ShaderNode) ? static_cast<ShaderNode*>(found) : dynamic_cast<ShaderNode*>(found);
    return node ? node->mShader : nullptr;
  }
  ShaderNode* node = new ShaderNode();
  node->SetShader(QuarnString("QuarnColor.fx"));
  mAttributes.push_back(node);
  return node->mShader;
}

void MaterialImpl::Clear()
{
  for (MatAttribNode* node : mAttributes)
    delete node;
  mAttributes.clear();
}
