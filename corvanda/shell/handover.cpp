/*
 * Joins the caller's words to a fixed ending for the error box.
 */
#include "corvanda/shell/handover.h"

#include <string>

#include "corvanda/remote/message_box.h"

namespace corvanda {

void NotAvailableYet(const char* what) {
  ErrorMessage(std::string(what) + " is not available yet.");
}

}  // namespace corvanda
