#pragma once

#include <fstream>
#include <string>

// The process's peak resident memory so far in KiB (VmHWM), -1 where the kernel does not say.
inline long long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

// Starts the peak over from the resident memory now, so that what came before (the bench making
// its own text) is not taken for the program's; false where the kernel cannot.
inline bool resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}
