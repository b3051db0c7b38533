#pragma once
// A program run beside the game, followed without ever waiting for it: its output (standard output and error
// together) is taken a line at a time as it comes, and it can be asked to stop. The game uses it for work that
// needs a kit of its own, such as making a replay into a video while the menus keep running.

#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // One still running is asked to stop (SIGTERM) and waited for, so none outlives its owner.
    ~ChildProcess();

    // Starts arguments[0] (a path) with the arguments, its input from /dev/null, in the game's working folder and
    // environment. "" when it started; otherwise why not, as a clause for one line.
    std::string Start(const std::vector<std::string>& arguments);
    // The complete lines it has written since the last call, without their line ends. Never waits.
    std::vector<std::string> TakeLines();
    // Whether it has ended; its exit code then goes to `exitCode` (128 + the signal when a signal ended it).
    // Never waits.
    bool Ended(int& exitCode);
    // Asks it to stop (SIGTERM): a program that catches it can still tidy up before it ends.
    void Stop();
    // Waits until it has ended and gives its exit code (-1 when none was started).
    int Wait();

private:
    void ReadOutput();
    void Reap(int status);

    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    bool ended_ = false;
    int exitCode_ = -1;
};

// Runs arguments[0] (a path) with the arguments in this process's place: the same process, with its input,
// output, working folder and environment. Returns only when it could not, with why as a clause for one line.
std::string RunInstead(const std::vector<std::string>& arguments);
