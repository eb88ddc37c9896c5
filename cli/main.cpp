#include "Run.h"

int main(int argc, char** argv) {
    return glimt::check::run(std::vector<std::string>(argv + 1, argv + argc));
}
