#pragma once
// How many processors this process may run on: those of its affinity mask (taskset, a container's cpuset), which
// can be fewer than the machine has. Threads sized by it never outnumber the cores they share.

// At least 1.
int UsableProcessors();
