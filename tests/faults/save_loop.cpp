// Saves a file through the file layer again and again, the text alternating between the contents
// of two files: the program the kill sweep kills. glimt-save-loop FILE TEXT-A TEXT-B [TIMES]

#include "files/Read.h"
#include "files/Write.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: glimt-save-loop FILE TEXT-A TEXT-B [TIMES]\n", stderr);
        return 2;
    }
    files::reportFileSizeLimitAsError();
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        files::StringSink sink(texts[i]);
        files::FileIdentity seen;
        files::Failure failure;
        if (!files::readFile(argv[2 + i], {}, sink, seen, failure)) {
            std::fprintf(stderr, "%s: %s\n", argv[2 + i], files::describe(failure).c_str());
            return 2;
        }
    }
    const long times = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 1;
    for (long n = 0; n < times; ++n) {
        files::FileIdentity written;
        files::Failure failure;
        if (!files::writeFile(argv[1], texts[n % 2], {}, written, failure)) {
            std::fprintf(stderr, "%s: %s\n", argv[1], files::describe(failure).c_str());
            return 2;
        }
    }
    return 0;
}
