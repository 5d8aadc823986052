#pragma once

namespace vantro::ff {

// The cores this process may run on: its CPU affinity (taskset, cgroup limits), not the
// machine's count.
int availableCores();

}  // namespace vantro::ff
