/*
 * Turns a caller's UTF-8 path into the absolute, prefixed UTF-16 form that Win32 calls take at
 * length, and back into the plain form shown to the user. Both directions go through longPath, so
 * two spellings of one path in slashes or dots come out alike. It also finds names that Windows
 * would not keep as ordinary files, and puts failures into words.
 */
#include "Win32Files.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cwctype>

namespace files::win32 {

std::wstring toWide(std::string_view utf8) {
    if (utf8.empty())
        return {};
    // The first call only measures. As the length is passed in, the count has no closing null and
    // fits the string exactly.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string toUtf8(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr,
                              nullptr);
    return out;
}

namespace {

std::wstring fullPath(const std::wstring& path) {
    std::wstring out(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), DWORD(out.size()), out.data(), nullptr);
        if (n == 0)
            return path;
        // On success n leaves out the closing null, but for a short buffer it is the size needed
        // with it. A path of 300 characters gives 301 at first, then 300 in a buffer of 301, which
        // passes this test.
        if (n < out.size()) {
            out.resize(n);
            return out;
        }
        out.resize(n);
    }
}

bool prefixed(const std::wstring& p) {
    return p.starts_with(L"\\\\?\\") || p.starts_with(L"\\\\.\\");
}

} // namespace

std::wstring longPath(const std::string& path) {
    std::wstring wide = toWide(path);
    // Windows takes a prefixed path as it stands, so slashes, dots and relative parts must be
    // resolved before the prefix goes on.
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    if (prefixed(wide))
        return wide;
    const std::wstring full = fullPath(wide);
    // A device name such as NUL comes back from fullPath as \\.\NUL, which must not get a second
    // prefix.
    if (prefixed(full))
        return full;
    // A network path gives up its two backslashes: \\server\share\a becomes
    // \\?\UNC\server\share\a.
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string displayPath(const std::string& path) {
    std::wstring p = longPath(path);
    if (p.starts_with(L"\\\\?\\UNC\\"))
        p = L"\\\\" + p.substr(8);
    else if (p.starts_with(L"\\\\?\\"))
        p = p.substr(4);
    return toUtf8(p);
}

// Empty means the name is accepted; a path that ends in a separator has no name to judge and
// passes.
std::string refusedName(const std::string& path) {
    const std::wstring wide = toWide(path);
    const std::size_t cut = wide.find_last_of(L"\\/");
    const std::wstring name = cut == std::wstring::npos ? wide : wide.substr(cut + 1);
    if (name.empty())
        return {};
    // Ordinary Win32 paths lose such an ending, while a prefixed path keeps it, so other programs
    // could not reach the file by its name.
    if (name.back() == L'.' || name.back() == L' ')
        return "A file name on Windows cannot end with a dot or a space";
    // The device names stand for the device whatever extension follows them ("nul.txt" too).
    std::wstring stem = name.substr(0, name.find(L'.'));
    // "nul .txt" has the stem "nul ", which must lose its space to match NUL.
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](wchar_t c) { return wchar_t(std::towupper(c)); });
    static const std::array<const wchar_t*, 4> plain = {L"CON", L"PRN", L"AUX", L"NUL"};
    bool device = std::find_if(plain.begin(), plain.end(),
                               [&](const wchar_t* d) { return stem == d; }) != plain.end();
    if (stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
        stem[3] >= L'1' && stem[3] <= L'9')
        device = true;
    if (device)
        return "The name \"" + toUtf8(name) + "\" is reserved by Windows for a device";
    return {};
}

std::string systemMessage(unsigned long error) {
    wchar_t* text = nullptr;
    // The system allocates the text, hence the LocalFree below. Inserts are ignored because no
    // arguments are passed for them.
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n > 0 && text ? std::wstring(text, n) : std::wstring();
    if (text)
        ::LocalFree(text);
    // System messages end in a full stop and a line break, which would spoil a sentence built
    // around them.
    while (!message.empty() && (std::iswspace(message.back()) || message.back() == L'.'))
        message.pop_back();
    if (message.empty())
        return "Error " + std::to_string(error);
    return toUtf8(message);
}

std::string describe(const Failure& failure) {
    if (!failure.reason.empty())
        return failure.reason;
    switch (failure.kind) {
    case Failure::Kind::NotRegular:
        return "It is not a regular file";
    case Failure::Kind::TooLarge:
        return "The file is too large to open";
    case Failure::Kind::Changed:
        return "The file changed since it was read";
    case Failure::Kind::BadName:
    case Failure::Kind::Refused:
    case Failure::Kind::System:
        break;
    }
    return systemMessage(failure.error);
}

} // namespace files::win32
