// Effect compilation (file -> code blob) and effect creation (code -> effect).

#include "platform/d3d11/D3DX11.h"
#include "platform/d3d11/D3DX11Effect.h"

#include "platform/PlatformLog.h"
#include "platform/d3d11/Effect.h"
#include "platform/d3d11/GLDevice.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// The compiled code is the checked source with its file name in front.
const char kCodeMagic[] = "BRIVEL-EFFECT 1\n";

// Stores hr through pHResult when one is given and returns it, so every exit reports the same code
// both ways.
HRESULT Report(HRESULT hr, HRESULT* pHResult)
{
  if (pHResult)
    *pHResult = hr;
  return hr;
}

// Copies the bytes into a new blob; a message blob gets one extra zero byte so it reads as a C
// string, while a code blob holds exactly the bytes.
ID3D10Blob* MakeBlob(const std::string& bytes, bool zeroTerminated)
{
  ID3D10Blob* blob = nullptr;
  D3DCreateBlob(bytes.size() + (zeroTerminated ? 1 : 0), &blob);
  std::memcpy(blob->GetBufferPointer(), bytes.data(), bytes.size());
  if (zeroTerminated)
    static_cast<char*>(blob->GetBufferPointer())[bytes.size()] = '\0';
  return blob;
}

// Keeps what follows the last slash or backslash, so "dir/a.fx" and "dir\a.fx" both give "a.fx"; a
// path without either comes back whole.
std::string BaseName(const std::string& path)
{
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Links every pass on the current GL context so GL's messages are reported
// at compile time; the programs are thrown away again.
void CheckWithGL(fx::EffectSource& source)
{
  // Compiled stages by name, so a stage shared by several passes is compiled once; 0 marks a stage
  // that failed, and later passes using it skip linking without repeating its messages.
  std::map<std::string, GLuint> shaders;
  for (const fx::TechniqueInfo& t : source.techniques)
    for (const fx::PassInfo& p : t.passes)
    {
      GLuint stages[2] = {0, 0};
      const std::string names[2] = {p.vertex, p.fragment};
      bool ok = true;
      for (int i = 0; i < 2 && ok; ++i)
      {
        auto found = shaders.find(names[i]);
        if (found != shaders.end())
        {
          stages[i] = found->second;
          ok = stages[i] != 0;
          continue;
        }
        const fx::Stage* stage = source.FindStage(names[i]);
        // GL's messages go into source.messages, so the HasErrors test after this call also covers
        // GL failures.
        ok = stage && d3d11::CompileStage(source, *stage, &stages[i], source.messages);
        shaders[names[i]] = ok ? stages[i] : 0;
      }
      GLuint program = 0;
      // Linking is done only for its messages; a linked program is deleted at once.
      if (ok && d3d11::LinkProgram(stages[0], stages[1], &program, p.name, source.messages))
        glDeleteProgram(program);
    }
  // Shaders are deleted only after all passes, since a later pass may still link a cached one.
  for (auto& [name, shader] : shaders)
    if (shader)
      glDeleteShader(shader);
}
}  // namespace

HRESULT D3DX11CompileFromFile(LPCSTR srcFile, const D3D10_SHADER_MACRO* defines, LPD3D10INCLUDE include,
                              LPCSTR functionName, LPCSTR profile, UINT flags1, UINT flags2, ID3DX11ThreadPump* pump,
                              ID3D10Blob** shader, ID3D10Blob** errorMsgs, HRESULT* pHResult)
{
  (void)defines;
  (void)include;
  (void)functionName;
  (void)flags1;
  (void)flags2;
  (void)pump;
  if (shader)
    *shader = nullptr;
  if (errorMsgs)
    *errorMsgs = nullptr;
  // Only the "fx_5_0" profile is accepted; defines, include handler, entry name, flags and pump
  // are ignored.
  if (!srcFile || !profile || std::strcmp(profile, "fx_5_0") != 0)
    return Report(E_INVALIDARG, pHResult);
  std::ifstream in(srcFile, std::ios::binary);
  if (!in)
  {
    if (errorMsgs)
      *errorMsgs = MakeBlob(std::string(srcFile) + ": error: the file cannot be opened\n", true);
    return Report(D3D11_ERROR_FILE_NOT_FOUND, pHResult);
  }
  // The whole file is read as bytes and compiled from memory under the name srcFile.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return D3DX11CompileFromMemory(text.data(), text.size(), srcFile, defines, include, functionName, profile, flags1,
                                 flags2, pump, shader, errorMsgs, pHResult);
}

HRESULT D3DX11CompileFromMemory(LPCSTR srcData, SIZE_T srcDataLen, LPCSTR fileName, const D3D10_SHADER_MACRO* defines,
                                LPD3D10INCLUDE include, LPCSTR functionName, LPCSTR profile, UINT flags1, UINT flags2,
                                ID3DX11ThreadPump* pump, ID3D10Blob** shader, ID3D10Blob** errorMsgs, HRESULT* pHResult)
{
  (void)defines;
  (void)include;
  (void)functionName;
  (void)flags1;
  (void)flags2;
  (void)pump;
  if (shader)
    *shader = nullptr;
  if (errorMsgs)
    *errorMsgs = nullptr;
  // A null source passes only with length 0, which parses as empty text and then fails for lack of
  // a technique.
  if ((!srcData && srcDataLen > 0) || !profile || std::strcmp(profile, "fx_5_0") != 0)
    return Report(E_INVALIDARG, pHResult);
  const std::string text = srcData ? std::string(srcData, srcDataLen) : std::string();
  fx::EffectSource source = fx::ParseEffect(text, BaseName(fileName ? fileName : ""));
  // The GL check runs only when the text parsed cleanly and a GL context is current; otherwise
  // GL's errors appear only when the effect is created.
  if (!source.HasErrors() && SDL_GL_GetCurrentContext())
    CheckWithGL(source);
  // Warnings alone also fill errorMsgs, though the call then succeeds.
  if (errorMsgs && !source.messages.empty())
    *errorMsgs = MakeBlob(source.MessagesText(), true);
  if (source.HasErrors())
    return Report(D3DX11_ERR_INVALID_DATA, pHResult);
  if (shader)
    *shader = MakeBlob(std::string(kCodeMagic) + source.fileName + "\n" + text, false);
  return Report(S_OK, pHResult);
}

HRESULT D3DX11CompileFromFile(LPCWSTR srcFile, const D3D10_SHADER_MACRO* defines, LPD3D10INCLUDE include,
                              LPCSTR functionName, LPCSTR profile, UINT flags1, UINT flags2, ID3DX11ThreadPump* pump,
                              ID3D10Blob** shader, ID3D10Blob** errorMsgs, HRESULT* pHResult)
{
  if (!srcFile)
  {
    if (shader)
      *shader = nullptr;
    if (errorMsgs)
      *errorMsgs = nullptr;
    return Report(E_INVALIDARG, pHResult);
  }
  // The wide path is narrowed and the narrow overload does the rest.
  return D3DX11CompileFromFile(d3d11::NarrowPath(srcFile).c_str(), defines, include, functionName, profile, flags1,
                               flags2, pump, shader, errorMsgs, pHResult);
}

HRESULT D3DX11CreateEffectFromMemory(const void* data, SIZE_T dataLength, UINT flags, ID3D11Device* device,
                                     ID3DX11Effect** effect)
{
  (void)flags;
  if (effect)
    *effect = nullptr;
  d3d11::GLDevice* gl = d3d11::DeviceOf(device);
  if (!data || !gl || !effect)
    return E_INVALIDARG;
  std::string code(static_cast<const char*>(data), dataLength);
  size_t magic = std::strlen(kCodeMagic);
  // The code must begin with the magic line; the file name runs to the next newline and the
  // remaining text is parsed again.
  if (code.compare(0, magic, kCodeMagic) != 0)
    return D3DX11_ERR_INVALID_DATA;
  size_t nameEnd = code.find('\n', magic);
  if (nameEnd == std::string::npos)
    return D3DX11_ERR_INVALID_DATA;
  std::string fileName = code.substr(magic, nameEnd - magic);
  fx::EffectSource source = fx::ParseEffect(code.substr(nameEnd + 1), fileName);
  if (source.HasErrors())
  {
    // Parse errors are logged at level 3 and no effect is made.
    PlatformLog(3, "Effect " + fileName + " cannot be built:\n" + source.MessagesText());
    return D3DX11_ERR_INVALID_DATA;
  }
  auto* made = new d3d11::Effect(gl);
  std::vector<fx::Message> messages;
  if (!made->Build(source, messages))
  {
    // A throwaway EffectSource is filled only to reuse MessagesText's "file(line): ..." format for
    // the build messages.
    fx::EffectSource report;
    report.fileName = fileName;
    report.messages = messages;
    PlatformLog(3, "Effect " + fileName + " cannot be built:\n" + report.MessagesText());
    // The effect is reference counted, so it is released rather than deleted.
    made->Release();
    return D3DX11_ERR_INVALID_DATA;
  }
  *effect = made;
  return S_OK;
}
