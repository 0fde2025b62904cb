// placeholder, replaced by the Win32 stand-in
namespace brivel { int PlatformPlaceholder() { return 0; } }
