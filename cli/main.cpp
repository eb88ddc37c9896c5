#include "Process.h"
#include "Run.h"

int main(int argc, char** argv) {
    return glimt::check::run(glimt::check::commandArguments(argc, argv));
}
