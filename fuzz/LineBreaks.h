#pragma once

#include <string>
#include <string_view>

// The text as the editor holds it after reading a file: each line break of whatever kind
// (CR LF, a lone CR, a lone LF) is CR LF. Written plainly, as the fuzz targets' second opinion.
inline std::string withCrLf(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += bytes[i];
        }
    }
    return out;
}
