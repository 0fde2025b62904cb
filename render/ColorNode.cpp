/*
 * Holds one RGBA colour for a material, writes its 16 bytes to the effect variable on Apply, and
 * changes or reports it through material messages.
 */
#include "render/ColorNode.h"

#include "objects/Color.h"
#include "render/Shader.h"

ColorNode::ColorNode() { mNodeType = NodeColor; }

void ColorNode::Apply(Shader* shader)
{
  if (shader)
    Shader::WriteRawValue(mVariable.Get(*shader, mAttribName), &color, sizeof(color));
}

void ColorNode::HandleMessage(const std::string& message, void* data)
{
  // Every message carries a pointer, so null data is ignored; unknown messages fall through
  // unanswered.
  if (!data)
    return;
  if (message == "ChangeColor")
  {
    const Color& c = *static_cast<const Color*>(data);
    color = XMFLOAT4(c.r, c.g, c.b, c.a);
  }
  else if (message == "SetColorAlpha")
    color.w = *static_cast<const float*>(data);
  else if (message == "GetColorAlpha")
    *static_cast<float*>(data) = color.w;
}

MatAttribNode* ColorNode::Clone() const { return new ColorNode(*this); }
