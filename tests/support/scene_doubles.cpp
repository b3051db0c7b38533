/*
 * Holds the one call log, built on first use and shared program-wide.
 */
#include "tests/support/scene_doubles.h"

std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

int RecordPresent() {
    CallLog().push_back("present");
    return 0;
}
