// The Windows core stand-in (kernel32, shell32, advapi32, version.dll): the
// one header the module includes for them.
#pragma once

#include "win32/types.h"
#include "win32/error.h"
#include "win32/memory.h"
#include "win32/sync.h"
#include "win32/thread.h"
#include "win32/clock.h"
#include "win32/file.h"
#include "win32/shell.h"
#include "win32/crt.h"
#include "win32/profile.h"
#include "win32/registry.h"
#include "win32/module.h"
#include "win32/process.h"
#include "win32/environment.h"
#include "win32/resource.h"
#include "win32/version.h"
#include "win32/code_page.h"
