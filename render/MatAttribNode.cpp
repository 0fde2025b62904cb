/*
 * A base attribute node whose apply and message handling do nothing, plus the factory that maps a
 * node-type number to its subclass.
 */
#include "render/MatAttribNode.h"

#include "render/ColorNode.h"
#include "render/ShaderNode.h"
#include "render/TextureNode.h"
#include "render/UVTransformNode.h"

void MatAttribNode::Apply(Shader*) {}

void MatAttribNode::HandleMessage(const std::string&, void*) {}

void MatAttribNode::SetName(const std::string& name) { mAttribName = name; }

MatAttribNode* MatAttribNode::Clone() const { return new MatAttribNode(*this); }

// Called for shader attributes the material has no node for; an unknown type gives null, which the
// caller drops.
MatAttribNode* MatAttribNode::CreateOfType(int type)
{
  switch (type)
  {
    case NodeColor:
      return new ColorNode();
    case NodeTexture:
      return new TextureNode();
    case NodeUVTransform:
      return new UVTransformNode();
    case NodeShader:
      return new ShaderNode();
    default:
      return nullptr;
  }
}
