#pragma once

#include "core/TextEncoding.h"

#include <string>
#include <string_view>

namespace glimt::check {

// A unified diff, with no lines of context, of the lines that differ between two versions of a
// text in one format, shown in UTF-8. A fix never adds or removes a line break, so the lines
// pair up one for one. Empty when nothing differs.
std::string unifiedDiff(std::string_view path, std::string_view before, std::string_view after,
                        TextFormat format);

} // namespace glimt::check
