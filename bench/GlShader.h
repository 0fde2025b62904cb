#pragma once
// The one shader compile of the hand-written OpenGL peers.

#include "platform/d3d11/GLHeaders.h"

namespace benchgl
{

// A compiled shader of that kind, or 0 when the text does not compile.
inline GLuint CompileShader(GLenum kind, const char* text)
{
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE)
    return shader;
  glDeleteShader(shader);
  return 0;
}

}  // namespace benchgl
