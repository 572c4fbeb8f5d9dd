// Whether the module runs as a 32-bit process on a 64-bit system (WOW64),
// where some services must be called in other forms.
#pragma once

// Asks IsWow64Process, looked up by name in "kernel32"; false when the
// system has no such function.
bool IsRunningUnderWow64();
