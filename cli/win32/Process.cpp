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
    return args;
}

bool readStandardInput(std::string& bytes, std::string& error) {
    // Bytes as they come: no line ends turned, no end at a Ctrl-Z.
    _setmode(_fileno(stdin), _O_BINARY);
    char buf[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, stdin);
        bytes.append(buf, n);
        if (n < sizeof buf) {
            if (std::ferror(stdin)) {
                error = win32::systemMessage(::GetLastError());
                return false;
            }
            return true;
        }
    }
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
    // A file or a pipe gets the bytes, its line ends as they are.
    _setmode(_fileno(to), _O_BINARY);
    return std::fwrite(text.data(), 1, text.size(), to) == text.size();
}

} // namespace glimt::check
