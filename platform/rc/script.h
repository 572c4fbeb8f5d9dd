// The statements of a resource script after preprocessing: LANGUAGE,
// STRINGTABLE, and "name TYPE ..." for DIALOG, DIALOGEX, BITMAP, CURSOR,
// ICON and VERSIONINFO. Resources take the language of the last LANGUAGE
// statement before them (English, United States, before the first), or
// their own LANGUAGE option. File names are quoted and relative to the
// script that names them.
#pragma once

#include <vector>

#include "rc/lexer.h"
#include "rc/resource_set.h"

namespace zefrc {

void ParseScript(const std::vector<Token>& tokens, ResourceSet& set);

}  // namespace zefrc
