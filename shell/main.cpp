#include "shell/app.h"

// Every way out, a failed start included, is a normal end of the program.
int main() {
    RunApp();
    return 0;
}
