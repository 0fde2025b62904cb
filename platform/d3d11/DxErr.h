#pragma once
// The error trace for failed graphics calls: the part that made the call, the
// line and the call's text go to the log (level 3), optionally a message box,
// and the caller goes on.

#include "platform/d3d11/D3DCommon.h"

#include <string>

// Logs "<source>(<line>): <callText> failed: <code name> (0x...)" and returns hr.
// With popMsgBox the same text is shown in a message box (core's MessageBoxA,
// which prints instead of showing when there is no display).
HRESULT DXTrace(const char* source, DWORD line, HRESULT hr, const char* callText, BOOL popMsgBox);
HRESULT DXTrace(const char* source, DWORD line, HRESULT hr, LPCWSTR callText, BOOL popMsgBox);

// The text DXTrace would log (tests).
std::string DXTraceText(const char* source, DWORD line, HRESULT hr, const char* callText);

// Runs a call that returns a result code; a failure is traced with the source
// name ("Renderer", "Mesh", "Shader", "CCamera", "AssetManager"), this line and
// the call's text, without a message box. Evaluates to the result code.
#define HR_TRACE(source, call) DXCheck((source), __LINE__, (call), #call, FALSE)
// The same with the message box.
#define HR_TRACE_BOX(source, call) DXCheck((source), __LINE__, (call), #call, TRUE)

inline HRESULT DXCheck(const char* source, DWORD line, HRESULT hr, const char* callText, BOOL popMsgBox)
{
  if (FAILED(hr))
    DXTrace(source, line, hr, callText, popMsgBox);
  return hr;
}
