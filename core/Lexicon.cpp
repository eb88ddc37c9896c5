#include "Lexicon.h"

#include <hunspell/hunspell.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace glimt::words {

namespace {

constexpr std::size_t Languages = 8;

// The file names Debian gives each language's dictionary, the first found wins.
std::vector<const char*> namesOf(Language language) {
    switch (language) {
    case Language::English:
        return {"en_US", "en_GB"};
    case Language::Russian:
        return {"ru_RU"};
    case Language::Ukrainian:
        return {"uk_UA"};
    case Language::Belarusian:
        return {"be_BY"};
    case Language::Bulgarian:
        return {"bg_BG"};
    case Language::Serbian:
        return {"sr_RS", "sr"};
    case Language::Kazakh:
        return {"kk_KZ"};
    case Language::Auto:
        break;
    }
    return {};
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::u32string_view w) const {
        return std::hash<std::u32string_view>{}(w);
    }
};

// libhunspell keeps a table for UTF-8 dictionaries that its handles share, made by the first one
// created and freed by the last one destroyed, with no lock of its own: two dictionaries loaded
// at once on two threads made it twice and lost one (seen as a leak under the sanitizers).
std::mutex& lifetimeLock() {
    static std::mutex lock;
    return lock;
}

// One dictionary: libhunspell's handle is not safe to share between threads, so each call
// holds the mutex. Its answers are kept: a text asks about the same few words again and again
// (the twins of its look-alike words), and a kept answer is read by any number of threads at
// once, where hunspell would take them one at a time.
struct Dictionary {
    std::once_flag loaded;
    Hunhandle* handle = nullptr;
    UConverter* converter = nullptr; // null for a UTF-8 dictionary
    std::mutex m;
    std::shared_mutex answersLock;
    std::unordered_map<std::u32string, bool, WordHash, std::equal_to<>> answers;
    // Past this many the answers are forgotten and gathered anew, so that a text of ever new
    // words does not grow the memory without end.
    static constexpr std::size_t MaxAnswers = 1 << 16;

    ~Dictionary() {
        if (handle) {
            const std::lock_guard lock(lifetimeLock());
            Hunspell_destroy(handle);
        }
        if (converter)
            ucnv_close(converter);
    }

    void load(const std::vector<std::string>& folders, Language language) {
        for (const std::string& folder : folders) {
            for (const char* name : namesOf(language)) {
                const std::string base = folder + "/" + name;
                if (!exists(base + ".aff") || !exists(base + ".dic"))
                    continue;
                {
                    const std::lock_guard lock(lifetimeLock());
                    handle = Hunspell_create((base + ".aff").c_str(), (base + ".dic").c_str());
                }
                if (!handle)
                    continue;
                const std::string encoding = Hunspell_get_dic_encoding(handle);
                if (encoding != "UTF-8" && encoding != "utf-8") {
                    UErrorCode error = U_ZERO_ERROR;
                    converter = ucnv_open(encoding.c_str(), &error);
                    if (U_FAILURE(error)) {
                        const std::lock_guard lock(lifetimeLock());
                        Hunspell_destroy(handle);
                        handle = nullptr;
                        converter = nullptr;
                        continue;
                    }
                }
                return;
            }
        }
    }

    bool spell(std::u32string_view word) {
        {
            std::shared_lock lock(answersLock);
            if (const auto it = answers.find(word); it != answers.end())
                return it->second;
        }
        const bool answer = ask(word);
        std::unique_lock lock(answersLock);
        if (answers.size() >= MaxAnswers)
            answers.clear();
        answers.emplace(word, answer);
        return answer;
    }

    bool ask(std::u32string_view word) {
        std::string bytes;
        if (!converter) {
            for (const char32_t c : word) {
                if (c < 0x80) {
                    bytes += char(c);
                } else if (c < 0x800) {
                    bytes += char(0xC0 | (c >> 6));
                    bytes += char(0x80 | (c & 0x3F));
                } else if (c < 0x10000) {
                    bytes += char(0xE0 | (c >> 12));
                    bytes += char(0x80 | ((c >> 6) & 0x3F));
                    bytes += char(0x80 | (c & 0x3F));
                } else {
                    bytes += char(0xF0 | (c >> 18));
                    bytes += char(0x80 | ((c >> 12) & 0x3F));
                    bytes += char(0x80 | ((c >> 6) & 0x3F));
                    bytes += char(0x80 | (c & 0x3F));
                }
            }
        } else {
            std::u16string units;
            for (const char32_t c : word) {
                if (c >= 0x10000)
                    return false;
                units += char16_t(c);
            }
            UErrorCode error = U_ZERO_ERROR;
            std::lock_guard lock(m);
            bytes.resize(units.size() * 4 + 4);
            const int32_t n = ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()),
                                              reinterpret_cast<const UChar*>(units.data()),
                                              int32_t(units.size()), &error);
            if (U_FAILURE(error))
                return false;
            bytes.resize(std::size_t(n));
            return Hunspell_spell(handle, bytes.c_str()) != 0;
        }
        std::lock_guard lock(m);
        return Hunspell_spell(handle, bytes.c_str()) != 0;
    }
};

} // namespace

struct Lexicon::Private {
    std::vector<std::string> folders;
    std::array<Dictionary, Languages> dictionaries;

    Dictionary* get(Language language) {
        const auto i = static_cast<std::size_t>(language);
        if (language == Language::Auto || i >= Languages)
            return nullptr;
        Dictionary& dictionary = dictionaries[i];
        std::call_once(dictionary.loaded, [&] { dictionary.load(folders, language); });
        return dictionary.handle ? &dictionary : nullptr;
    }
};

Lexicon::Lexicon(std::string folder) : d(std::make_unique<Private>()) {
    if (!folder.empty()) {
        d->folders.push_back(std::move(folder));
        return;
    }
    if (const char* named = std::getenv("GLIMT_DICTIONARIES"); named && *named) {
        d->folders.emplace_back(named);
        return;
    }
#ifdef _WIN32
    // Beside the program: the folder it is installed in carries them.
    char exe[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    const std::string program(exe, n > 0 && n < MAX_PATH ? n : 0);
    d->folders = {program.substr(0, program.find_last_of("\\/") + 1) + "dictionaries"};
#else
    d->folders = {"/usr/share/hunspell", "/usr/local/share/hunspell", "/usr/share/myspell"};
#endif
}

Lexicon::~Lexicon() = default;

const Lexicon& Lexicon::system() {
    static const Lexicon lexicon;
    return lexicon;
}

bool Lexicon::has(Language language) const {
    return d->get(language) != nullptr;
}

bool Lexicon::installed(Language language) const {
    for (const std::string& folder : d->folders)
        for (const char* name : namesOf(language))
            if (exists(folder + "/" + name + ".aff") && exists(folder + "/" + name + ".dic"))
                return true;
    return false;
}

bool Lexicon::isWord(Language language, std::u32string_view word) const {
    Dictionary* dictionary = d->get(language);
    return dictionary && !word.empty() && dictionary->spell(word);
}

} // namespace glimt::words
