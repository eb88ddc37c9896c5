#include "cli/Process.h"

#include "files/win32/Win32Files.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace glimt::check {

namespace win32 = files::win32;

// The arguments as the system holds them, UTF-16: the narrow ones are in the ANSI code page,
// which has no room for most names.
std::vector<std::string> commandArguments(int, char**) {
    std::vector<std::string> args;
    int n = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    for (int i = 1; wide && i < n; ++i)
        args.push_back(win32::toUtf8(wide[i]));
    ::LocalFree(wide);
    // Bytes as they come and go: no line ends turned, no end of input at a Ctrl-Z.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return args;
}

bool writeOut(std::FILE* to, std::string_view text) {
    const HANDLE h = ::GetStdHandle(to == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode)) {
        // A console shows characters, whatever its code page.
        std::fflush(to);
        const std::wstring wide = win32::toWide(text);
        DWORD written = 0;
        if (::WriteConsoleW(h, wide.data(), DWORD(wide.size()), &written, nullptr) &&
            written == wide.size())
            return true;
        errno = EIO;
        return false;
    }
    return std::fwrite(text.data(), 1, text.size(), to) == text.size();
}

} // namespace glimt::check
