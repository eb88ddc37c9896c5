#pragma once

#include <string>

namespace files {

// Why a file could not be read or written. The callers put it into their own sentences: the
// window after "Cannot create file "<path>". ", glimt-check after "<path>: not fixed: ".
struct Failure {
    enum class Kind {
        System,     // error says it
        NotRegular, // a folder, a device, a pipe: no document
        TooLarge,   // more than the reader may hold
        Changed,    // not the file, or not the text, that was read: nothing was written
        Refused,    // a write the layer will not make; reason says why
        Stopped,    // the caller's progress said stop: the file is as it was
    };
    Kind kind = Kind::System;
    int error = 0;      // the system's error number, 0 when there is none
    std::string reason; // an English sentence; empty when the error's description says it all
};

// The system's description of an error number.
std::string systemDescription(int error);

// The failure as a sentence: the reason, else the error's description, else the kind's.
std::string describe(const Failure& failure);

} // namespace files
