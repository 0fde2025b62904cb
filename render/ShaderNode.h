#pragma once

#include "objects/QuarnString.h"
#include "render/MatAttribNode.h"

// Names the material's effect. A changed mShaderName takes effect on the next Apply.
class ShaderNode : public MatAttribNode
{
public:
  ShaderNode();

  void Apply(Shader* shader) override;
  MatAttribNode* Clone() const override;

  // Takes the shader of that file name from the asset manager and keeps its pointer
  // (shaders are never unloaded).
  void SetShader(const QuarnString& fileName);

  QuarnString mShaderName;     // the effect file wanted
  QuarnString mCurrentShader;  // the name of the effect held
  Shader* mShader = nullptr;

private:
  // mCurrentShader's text as SetShader left it, kept inside the node: every
  // draw compares the wanted name with it, and the string's own buffer lies
  // elsewhere on the heap.
  std::string mHeldName;
};
