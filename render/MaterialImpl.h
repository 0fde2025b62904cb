#pragma once

#include <string>
#include <vector>

class MatAttribNode;
class Shader;

// The ordered, owned list of a material's attribute nodes.
class MaterialImpl
{
public:
  MaterialImpl() = default;
  MaterialImpl(const MaterialImpl& other);
  // Deletes nothing: appends a clone of each of other's nodes, in order.
  MaterialImpl& operator=(const MaterialImpl& other);
  ~MaterialImpl();

  MatAttribNode* FindNode(const std::string& name) const;
  // The shader of the node named "ShaderNode"; one for "QuarnColor.fx" is appended when missing.
  Shader* GetShader();
  void Clear();

  std::vector<MatAttribNode*> mAttributes;
};
