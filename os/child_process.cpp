/*
 * Runs another program as a child with its input empty and its output and errors sharing one pipe,
 * which is read without blocking and cut into lines. After a successful start the caller polls for
 * lines and for the end. Stopping only sends a signal, while waiting blocks until the child is
 * reaped. The last function instead replaces the current process.
 */
#include "os/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

constexpr useconds_t WaitStepMicros = 5000;

// The arguments as exec takes them; they point into `arguments`, which must outlive them.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !ended_) Stop();
    Wait();
}

std::string ChildProcess::Start(const std::vector<std::string>& arguments) {
    // A pid stays set after the child ends, so one object runs one program; only a failed spawn
    // lets it be tried again.
    if (pid_ > 0 || arguments.empty()) return "already started, or nothing to start";
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the child except as its duplicated output and
    // errors.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> argv = ArgumentVector(arguments);
    const int failure = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While our own write end stayed open, reading would never report the end of output.
    close(pipeEnds[1]);
    if (failure != 0) {
        pid_ = -1;
        close(pipeEnds[0]);
        return std::strerror(failure);
    }
    output_ = pipeEnds[0];
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    return "";
}

void ChildProcess::ReadOutput() {
    if (output_ < 0) return;
    char buffer[4096];
    while (true) {
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got > 0) {
            pending_.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // The end of its output (every writer gone) closes our end; nothing yet leaves it open.
        if (got == 0) {
            close(output_);
            output_ = -1;
            if (!pending_.empty() && pending_.back() != '\n') pending_ += '\n';
        }
        break;
    }
    // An unfinished line waits for more: "ab\ncd" yields "ab" and keeps "cd".
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        lines_.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
}

std::vector<std::string> ChildProcess::TakeLines() {
    ReadOutput();
    std::vector<std::string> taken;
    taken.swap(lines_);
    return taken;
}

void ChildProcess::Reap(int status) {
    ended_ = true;
    // A child killed by a signal gets 128 plus its number, so SIGTERM (15) gives 143.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ChildProcess::Ended(int& exitCode) {
    if (pid_ > 0 && !ended_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) Reap(status);
    }
    exitCode = exitCode_;
    return ended_;
}

void ChildProcess::Stop() {
    // Once reaped, the pid may belong to another process, so it is no longer signalled.
    if (pid_ > 0 && !ended_) kill(pid_, SIGTERM);
}

int ChildProcess::Wait() {
    // Its output is drained while it ends, so that a program with more to say never blocks on a full pipe.
    int exitCode = 0;
    while (pid_ > 0 && !Ended(exitCode)) {
        ReadOutput();
        usleep(WaitStepMicros);
    }
    // Picks up what was written between the last drain and the exit.
    ReadOutput();
    // A descendant of the child may still hold the pipe open, so its end is not awaited.
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
    return exitCode_;
}

std::string RunInstead(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return "nothing to run";
    std::vector<char*> argv = ArgumentVector(arguments);
    // What this process has written but not yet flushed would be lost with it.
    std::fflush(stdout);
    std::fflush(stderr);
    // Returns only on failure; argv[0] must be a path, as PATH is not searched.
    execve(argv[0], argv.data(), environ);
    return std::strerror(errno);
}
