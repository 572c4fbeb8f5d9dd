// Files and folders on the mapped drives: CreateFileA and its siblings, searches, temporary names.
#pragma once

#include "win32/types.h"
