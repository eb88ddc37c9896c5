// Writes glimt-check's man page: the page's text with its OPTIONS section made from the option
// table, so that the page names exactly the options the program takes.
//
// usage: glimt-check-manpage TEMPLATE OUTPUT
#include "Options.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: glimt-check-manpage TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    const std::string mark = "@OPTIONS@\n";
    const auto at = page.find(mark);
    if (!in || at == std::string::npos) {
        std::cerr << "glimt-check-manpage: " << argv[1] << ": no " << mark;
        return 2;
    }
    page.replace(at, mark.size(), glimt::check::manOptions());
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page;
    out.close();
    if (!out) {
        std::cerr << "glimt-check-manpage: cannot write " << argv[2] << "\n";
        return 2;
    }
    return 0;
}
