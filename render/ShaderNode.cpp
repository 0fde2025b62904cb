#include "render/ShaderNode.h"

#include <cstring>

#include "render/Shader.h"
#include "services/AssetManager.h"

namespace
{
const std::string kDefaultEffect = "QuarnColor.fx";

// Compared in place: this runs for every draw, and Str() copies.
bool SameText(const QuarnString& a, const std::string& b)
{
  return a.Length() == b.size() && (b.empty() || std::memcmp(a.buffer, b.data(), b.size()) == 0);
}
}  // namespace

ShaderNode::ShaderNode() : mShaderName(kDefaultEffect), mCurrentShader(kDefaultEffect), mHeldName(kDefaultEffect)
{
  mNodeType = NodeShader;
  mAttribName = "ShaderNode";
}

void ShaderNode::Apply(Shader*)
{
  if (mShader && !SameText(mShaderName, mHeldName))
    SetShader(mShaderName);
}

MatAttribNode* ShaderNode::Clone() const
{
  ShaderNode* node = new ShaderNode(*this);
  node->SetShader(node->mShaderName);
  return node;
}

void ShaderNode::SetShader(const QuarnString& fileName)
{
  const std::string name = fileName.Str();  // fileName may be one of our own members
  mCurrentShader.FromStr(name);
  mHeldName = mCurrentShader.Str();
  // Shaders are never unloaded (the loader keeps a use), so the pointer outlives the handle.
  AssetHandle<Shader> handle = AssetManager::GetInstance()->GetShader(name);
  mShader = handle.Get();
}
