/*
 * Runs short shell programs through ChildProcess and checks their lines, exit codes and stopping.
 * Start gives an empty text on success and a message on failure, TakeLines hands over what has
 * come since the last call, and Wait blocks until the program ends.
 */
#include "os/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Takes lines until `wanted` has come or the program ended.
Lines LinesUntil(ChildProcess& child, const std::string& wanted) {
    Lines seen;
    int exitCode = 0;
    while (true) {
        // Lines are handed over once, so they are gathered here across the rounds.
        for (std::string& line : child.TakeLines()) seen.push_back(std::move(line));
        if ((!seen.empty() && seen.back() == wanted) || child.Ended(exitCode)) return seen;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(ChildProcess, OutputAndErrorComeAsLinesAndTheExitCodeAtTheEnd) {
    ChildProcess child;
    ASSERT_EQ(child.Start({"/bin/sh", "-c", "echo one; echo two >&2; printf three; exit 3"}), "");
    EXPECT_EQ(child.Wait(), 3);
    // "three" has no newline behind it and must still come out as a line.
    EXPECT_EQ(child.TakeLines(), (Lines{"one", "two", "three"}));
    int exitCode = 0;
    EXPECT_TRUE(child.Ended(exitCode));
    EXPECT_EQ(exitCode, 3);
}

TEST(ChildProcess, StopLetsTheProgramTidyUp) {
    ChildProcess child;
    ASSERT_EQ(child.Start({"/bin/sh", "-c", "trap 'echo tidied; exit 5' TERM; echo ready; while :; do sleep 0.01; done"}),
              "");
    // Waiting for "ready" makes sure the trap is set; a TERM before that would kill the shell
    // without its tidying.
    EXPECT_EQ(LinesUntil(child, "ready"), Lines{"ready"});
    int exitCode = 0;
    EXPECT_FALSE(child.Ended(exitCode));
    child.Stop();
    EXPECT_EQ(child.Wait(), 5);
    EXPECT_EQ(child.TakeLines(), Lines{"tidied"});
}

// Far more output than a pipe holds, never read before the end: the wait drains it rather than hang.
TEST(ChildProcess, WaitingDrainsALongOutput) {
    ChildProcess child;
    ASSERT_EQ(child.Start({"/bin/sh", "-c", "i=0; while [ $i -lt 20000 ]; do echo line $i; i=$((i+1)); done"}), "");
    EXPECT_EQ(child.Wait(), 0);
    const Lines lines = child.TakeLines();
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines.back(), "line 19999");
}

TEST(ChildProcess, AProgramThatIsNotThereIsSaidAtTheStart) {
    ChildProcess child;
    EXPECT_NE(child.Start({"/no/such/program"}), "");
    // After a failed start there is nothing to wait for, and the code is -1.
    EXPECT_EQ(child.Wait(), -1);
}

}  // namespace
