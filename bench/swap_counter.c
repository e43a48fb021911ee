/* Counts an OpenGL program's buffer swaps from outside it, for the process benchmark: loaded with
 * LD_PRELOAD, it stands in front of glXSwapBuffers and glutSwapBuffers, counts the calls and notes
 * when the first swap had returned, in milliseconds after SWAP_COUNTER_T0 (the launcher's
 * CLOCK_REALTIME in nanoseconds just before exec) or, without it, after the process's start time.
 *
 * The figures live in the file SWAP_COUNTER_FILE, mapped shared and rewritten at every swap, so a
 * reader sees them at any moment without a signal or an exit handler, and still after the program
 * has gone. freeglut swaps through glXSwapBuffers; the glutSwapBuffers count is there in case a
 * build of it calls GLX past our hook, and the line says which hook saw the calls.
 */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

enum { REPORT_SIZE = 128 };

static char* report;
static long glxSwaps;
static long glutSwaps;
static double firstSwapMs = -1;
static double startNs;

static double clockNs(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

/* The process's start in CLOCK_REALTIME nanoseconds, from its start tick when no launcher time came. */
static double processStartNs(void) {
    const char* t0 = getenv("SWAP_COUNTER_T0");
    if (t0 && *t0) return strtod(t0, NULL);
    char stat[1024] = "";
    FILE* f = fopen("/proc/self/stat", "r");
    if (!f) return clockNs(CLOCK_REALTIME);
    size_t n = fread(stat, 1, sizeof stat - 1, f);
    fclose(f);
    stat[n] = '\0';
    const char* p = strrchr(stat, ')');
    unsigned long long startTicks = 0;
    /* After the name: state is field 3, start time field 22. */
    if (p) sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu", &startTicks);
    double sinceStartNs = clockNs(CLOCK_BOOTTIME) - startTicks * 1e9 / sysconf(_SC_CLK_TCK);
    return clockNs(CLOCK_REALTIME) - sinceStartNs;
}

__attribute__((constructor)) static void openReport(void) {
    startNs = processStartNs();
    const char* path = getenv("SWAP_COUNTER_FILE");
    if (!path || !*path) return;
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, REPORT_SIZE) == 0) {
        void* map = mmap(NULL, REPORT_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) report = map;
    }
    close(fd);
}

static void writeReport(void) {
    if (firstSwapMs < 0) firstSwapMs = (clockNs(CLOCK_REALTIME) - startNs) / 1e6;
    if (!report) return;
    char line[REPORT_SIZE];
    long swaps = glxSwaps > 0 ? glxSwaps : glutSwaps;
    int n = snprintf(line, sizeof line, "swaps %ld glx %ld glut %ld first_swap_ms %.1f", swaps, glxSwaps,
                     glutSwaps, firstSwapMs);
    memset(line + n, ' ', sizeof line - n - 1);
    line[sizeof line - 1] = '\n';
    memcpy(report, line, sizeof line);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static void (*real)(Display*, GLXDrawable);
    if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    glxSwaps++;
    writeReport();
}

void glutSwapBuffers(void) {
    static void (*real)(void);
    if (!real) real = (void (*)(void))dlsym(RTLD_NEXT, "glutSwapBuffers");
    real();
    glutSwaps++;
    writeReport();
}
