// Checks on names that become parts of Windows paths: a name taken from a
// setting, a file or a dialog must name one file or folder, never climb out
// of the folder it is put in or reach another drive.
#pragma once

#include <string_view>

// One component of a path: not empty, not "." or "..", and without "\",
// "/" or ":".
bool SDKIsPathComponent(std::string_view name);

// A path whose every component is one: an optional drive ("C:"), leading
// separators, then components separated by "\" or "/", the last one a file
// or folder name (no trailing separator).
bool SDKIsPlainPath(std::string_view path);
