// The system colours and their brushes.
#pragma once

#include <memory>

#include "gdi/gdi_object.h"

namespace zefwin {

// The brush of a handle that FillRect and the window classes take: a
// brush, or a system colour index plus one. Null for neither.
std::shared_ptr<Brush> BrushOf(HBRUSH handle);

}  // namespace zefwin
