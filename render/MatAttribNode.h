#pragma once

#include <string>

class Shader;

enum MaterialNodeType
{
  NodeColor = 1,
  NodeTexture = 2,
  NodeUVTransform = 3,
  NodeShader = 4,
};

// One attribute of a material: feeds the effect variable mAttribName and
// answers the messages the material forwards to it.
class MatAttribNode
{
public:
  MatAttribNode() = default;
  MatAttribNode(const MatAttribNode&) = default;
  MatAttribNode& operator=(const MatAttribNode&) = default;

  virtual void Apply(Shader* shader);
  virtual void HandleMessage(const std::string& message, void* data);
  virtual ~MatAttribNode() = default;
  virtual void SetName(const std::string& name);
  virtual MatAttribNode* Clone() const;

  // A node of the given type with its defaults, or null for an unknown type.
  static MatAttribNode* CreateOfType(int type);

  int mNodeType = 0;
  std::string mAttribName;
};
