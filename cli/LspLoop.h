#pragma once

#include "LspServer.h"

namespace glimt::lsp {

// Serves the protocol on the file descriptors in and out until the client sends "exit" or the
// input ends, and returns the exit status: 0 after a shutdown and exit, 1 when the client left
// without them, 2 when the output could not be written (said on standard error).
int serve(int in, int out, ServerDefaults defaults = {});

} // namespace glimt::lsp
