#pragma once

#include <string>
#include <string_view>

namespace glimt::check {

// A unified diff between two versions of a file's bytes, as `git apply` and `patch -p1` take
// it: "a/" and "b/" before the path, three lines of context, hunks that would touch merged.
// The lines are the file's own bytes, split where the tools split them (after each byte 0x0A),
// so that carriage returns, a byte order mark, code page 1251 and UTF-16 come through as they
// are; a last line without a line feed is marked "\ No newline at end of file". Empty when
// nothing differs.
std::string unifiedDiff(std::string_view path, std::string_view before, std::string_view after);

} // namespace glimt::check
