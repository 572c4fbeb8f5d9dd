// The kit's message table: a short English text for each error code that the
// driver framework and the device code raise. The driver module's own scanner
// errors (-4700 to -4727) are texts of the module's string table, not of this
// one.
#pragma once

namespace lk {

// The text of a plain error code (-4500); null when the table has none.
const char* ErrorText(long code);

}  // namespace lk
