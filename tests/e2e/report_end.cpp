// Runs a program as its child and writes down how it ended, which a shell cannot tell: bash's
// wait gives 128 + n both for a process ended by signal n and for one that called exit(128 + n).
// The child starts as from a terminal, every signal at its default action and none blocked,
// except those named with -i, which it starts with ignored, as under nohup.
// Usage: report_end FILE [-i SIGNAL]... PROGRAM [ARGS...]
// FILE gets the child's process id on its first line, then once it has ended "exit N" or
// "signal NAME" (NAME as in SIGNAME, without the SIG) and the time of its end, in milliseconds
// of the real-time clock (what `date +%s%3N` prints).

#include <signal.h>
#include <sys/prctl.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {
int signalNumber(const char* name) {
    for (int signal = 1; signal < NSIG; ++signal)
        if (const char* abbreviation = sigabbrev_np(signal); abbreviation && strcmp(abbreviation, name) == 0)
            return signal;
    std::fprintf(stderr, "report_end: no signal named %s\n", name);
    std::exit(2);
}

// The child goes with its parent, should a test's clean-up kill this one.
[[noreturn]] void runChild(pid_t parent, const std::vector<int>& ignored, char** program) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    for (int number = 1; number < NSIG; ++number) std::signal(number, SIG_DFL);
    for (int number : ignored) std::signal(number, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execvp(program[0], program);
    std::fprintf(stderr, "report_end: cannot run %s: %s\n", program[0], strerror(errno));
    _exit(127);
}

long long nowMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE [-i SIGNAL]... PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    FILE* report = std::fopen(argv[1], "w");
    if (!report) {
        std::fprintf(stderr, "report_end: cannot write %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    std::vector<int> ignored;
    int next = 2;
    for (; next + 1 < argc && strcmp(argv[next], "-i") == 0; next += 2) ignored.push_back(signalNumber(argv[next + 1]));
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "report_end: cannot start a process: %s\n", strerror(errno));
        return 1;
    }
    if (child == 0) runChild(parent, ignored, argv + next);
    std::fprintf(report, "%d\n", static_cast<int>(child));
    std::fflush(report);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return 1;
    const long long ended = nowMs();
    if (WIFSIGNALED(status)) std::fprintf(report, "signal %s %lld\n", sigabbrev_np(WTERMSIG(status)), ended);
    else std::fprintf(report, "exit %d %lld\n", WEXITSTATUS(status), ended);
    return std::fclose(report) == 0 ? 0 : 1;
}
