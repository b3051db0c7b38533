#pragma once
// `floeward --replay FILE --check` of the built game (FLOEWARD_PROGRAM) on the checkout's files, as a process of
// its own with the caller's environment, its output written to a file.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// True when the game says the replay reproduces (exit 0).
inline bool GameCheckReproduces(const std::string& replayPath, const std::string& outputPath) {
    std::vector<std::string> arguments = {FLOEWARD_PROGRAM, "--replay", replayPath, "--check", "--data-dir",
                                          FLOEWARD_SOURCE_DIR};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    int status = 0;
    const bool reproduced = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ) == 0 &&
                            waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&files);
    return reproduced;
}
