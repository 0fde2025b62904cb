#pragma once

#include <string>

#include "render/Shader.h"

// The effect variable a material node feeds, found once per loaded effect and
// variable name. Every draw applies every node, so a draw only checks that the
// effect and the name are still those the variable was found for (a number
// and a short string) instead of searching the effect's variables by name.
// `Variable` is ID3DX11EffectVariable, ID3DX11EffectMatrixVariable or
// ID3DX11EffectShaderResourceVariable.
template <class Variable>
class NodeVariable
{
public:
  // Null when the shader has no effect or the effect no such variable.
  Variable* Get(Shader& shader, const std::string& name)
  {
    if (shader.EffectGeneration() != mEffect || name != mName)
      Find(shader, name);
    return mVariable;
  }

private:
  // The look-up of each kind of variable, chosen by the type of its last argument.
  static ID3DX11EffectVariable* Lookup(Shader& shader, const char* name, ID3DX11EffectVariable*)
  {
    return shader.FindVariable(name);
  }
  static ID3DX11EffectMatrixVariable* Lookup(Shader& shader, const char* name, ID3DX11EffectMatrixVariable*)
  {
    return shader.FindMatrix(name);
  }
  static ID3DX11EffectShaderResourceVariable* Lookup(Shader& shader, const char* name,
                                                     ID3DX11EffectShaderResourceVariable*)
  {
    return shader.FindResource(name);
  }
  void Find(Shader& shader, const std::string& name)
  {
    mVariable = Lookup(shader, name.c_str(), static_cast<Variable*>(nullptr));
    mEffect = shader.EffectGeneration();
    mName = name;
  }

  unsigned mEffect = 0;  // Shader::EffectGeneration of the effect it was found in
  std::string mName;
  Variable* mVariable = nullptr;
};
