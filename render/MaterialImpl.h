#pragma once

#include <string>
#include <string_view>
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

  MatAttribNode* FindNode(std::string_view name) const;
  // The shader of the node named "ShaderNode"; one for "QuarnColor.fx" is appended when missing.
  Shader* GetShader();
  void Clear();

  std::vector<MatAttribNode*> mAttributes;
};
