/*
 * Builds the trace line for a failed graphics call, logs it at level 3, optionally shows it in a
 * message box, and hands the result code back unchanged.
 */
#include "platform/d3d11/DxErr.h"

#include "platform/PlatformLog.h"

#include <cstdio>

std::string DXTraceText(const char* source, DWORD line, HRESULT hr, const char* callText)
{
  char code[16];
  // The code is printed as eight hex digits, for example E_FAIL as 0x80004005.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  return std::string(source ? source : "?") + "(" + std::to_string(line) + "): " + (callText ? callText : "") +
         " failed: " + ResultCodeName(hr) + " (" + code + ")";
}

HRESULT DXTrace(const char* source, DWORD line, HRESULT hr, const char* callText, BOOL popMsgBox)
{
  std::string text = DXTraceText(source, line, hr, callText);
  PlatformLog(3, text);
  if (popMsgBox)
    MessageBoxA(nullptr, text.c_str(), "Unexpected error encountered", MB_OK | MB_ICONERROR);
  return hr;
}

HRESULT DXTrace(const char* source, DWORD line, HRESULT hr, LPCWSTR callText, BOOL popMsgBox)
{
  std::string narrow;
  // Each wide character is cut down to a char, so only ASCII text comes through unchanged.
  for (const wchar_t* p = callText; p && *p; ++p)
    narrow += static_cast<char>(*p);
  return DXTrace(source, line, hr, narrow.c_str(), popMsgBox);
}
