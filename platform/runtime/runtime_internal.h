// Between the run time's parts: the swap file an abnormal stop must not leave behind.
#pragma once
#include <string_view>

namespace runtime::detail {

// While set, a stop by signal or fatal error deletes this file (a DOS path).
void set_remove_on_stop(std::string_view path);
void clear_remove_on_stop();

}  // namespace runtime::detail
