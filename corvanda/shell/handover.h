// Commands whose work is not built yet answer through one operation: an error box
// that names what is missing, so nothing silently does nothing.
#pragma once

namespace corvanda {

// "Error" box: "<what> is not available yet."
void NotAvailableYet(const char* what);

}  // namespace corvanda
