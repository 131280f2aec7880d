// How many processors the process may run on.
#pragma once

namespace zelto_platform {

// The processors in the calling thread's affinity set (all online ones unless the process was
// started restricted, as by taskset or a container), at least 1.
unsigned usable_cpus();

}  // namespace zelto_platform
