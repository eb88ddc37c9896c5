#pragma once

#include <functional>

namespace platform {

// Answers, between the steps of a long piece of work, whether to go on; it is given the share
// of the work done, from 0 to 1. An empty one always goes on.
using Progress = std::function<bool(double done)>;

} // namespace platform
