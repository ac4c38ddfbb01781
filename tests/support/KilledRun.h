#pragma once

#include "store/DbfTesting.h"

#include <QtGlobal>

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// Runs `operation` in a child process that kills itself just before its `at`-th system call
// that changes a file or a folder (through the engine's seam); true when the operation
// finished first. A failure of the operation in the child ends the test.
inline bool runKilledAt(const std::function<void()>& operation, int at) {
    static int killAt = 0;
    static int callsSoFar = 0;
    const pid_t child = fork();
    if (child == 0) {
        killAt = at;
        callsSoFar = 0;
        norvix::store::testing::systemCallHook = [](const char*) {
            if (++callsSoFar == killAt)
                std::raise(SIGKILL);
        };
        try {
            operation();
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("the operation failed in the child (status %d)", status);
    return true;
}
