/* Counts an OpenGL program's buffer swaps from outside it, for the process benchmark: loaded with
 * LD_PRELOAD, it stands in front of glXSwapBuffers and glutSwapBuffers, counts the calls and notes
 * when the first swap had returned, in milliseconds after SWAP_COUNTER_T0 (the launcher's
 * CLOCK_REALTIME in nanoseconds just before exec) or, without it, after the process's start time.
 *
 * The figures live in the file SWAP_COUNTER_FILE, mapped shared and rewritten at every swap, so a
 * reader sees them at any moment without a signal or an exit handler, and still after the program
 * has gone. freeglut swaps through glXSwapBuffers; the glutSwapBuffers count is there in case a
 * build of it calls GLX past our hook, and the line says which hook saw the calls.
 *
 * With SWAP_DUMP_FRAME=N and SWAP_DUMP_FILE=path it also writes the picture of frame N (the one
 * shown by swap N + 1, frame numbers counting from 0 as the game's do) to that file as a binary
 * PPM, read from the back buffer just before the swap, for framebuffer comparisons.
 */
#define _GNU_SOURCE
#include <GL/gl.h>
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

/* The back buffer as the viewport covers it, top row first. */
static void dumpFrame(const char* path) {
    GLint viewport[4], alignment;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    const int width = viewport[2], height = viewport[3];
    unsigned char* pixels = malloc((size_t)width * height * 3);
    FILE* out = fopen(path, "wb");
    if (pixels && out) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(viewport[0], viewport[1], width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        fprintf(out, "P6\n%d %d\n255\n", width, height);
        for (int row = height - 1; row >= 0; --row) fwrite(pixels + (size_t)row * width * 3, 3, width, out);
    }
    if (out) fclose(out);
    free(pixels);
}

static void dumpIfWanted(long swapsBefore) {
    const char* frame = getenv("SWAP_DUMP_FRAME");
    const char* path = getenv("SWAP_DUMP_FILE");
    if (frame && *frame && path && *path && atol(frame) == swapsBefore) dumpFrame(path);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static void (*real)(Display*, GLXDrawable);
    if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    dumpIfWanted(glxSwaps);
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
