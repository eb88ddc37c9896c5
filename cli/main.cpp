#include "Process.h"
#include "Run.h"

#include "files/Write.h"

#include <cstdio>
#include <new>

int main(int argc, char** argv) {
    // A file past the size limit is an error of that file, with its temporary file removed,
    // not the end of the program.
    files::reportFileSizeLimitAsError();
    try {
        return glimt::check::run(glimt::check::commandArguments(argc, argv));
    } catch (const std::bad_alloc&) {
        std::fputs("glimt-check: out of memory\n", stderr);
        return 2;
    }
}
