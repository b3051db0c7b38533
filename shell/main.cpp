#include <cstdio>

#include "os/paths.h"
#include "shell/app.h"
#include "shell/options.h"

// Every way out of the game itself, a failed start included, is a normal end of the program; only a bad
// command line (2) and game files that cannot be found (1) end it otherwise.
int main(int argc, char** argv) {
    Options options;
    const int early = ParseOptions(argc, argv, options, stdout, stderr);
    if (early != RunTheGame) return early;
    if (!FindGameFiles(options.dataDir)) return 1;
    RunApp(options);
    return 0;
}
