// The GLUT window and run loop (see ofAppRunner.h for the order of calls the app relies on).
//
// Frames alternate strictly: the idle step runs one update once the previous one has been drawn,
// and the display step draws once per update. A repaint that GLUT asks for in between (exposure,
// the switch to full screen) is left to the next frame, at most 1/60 s away, so that every frame
// number reaches exactly one onUpdate and one onDraw.
//
// SIGTERM, SIGINT and SIGHUP end the program by the same path as Escape. Their handler only notes
// the signal; the loop, which runs its idle step whether or not the window is drawn, takes the
// exit path from there, and then ends the process by the signal itself.
//
// Every exit path starts with a watchdog (exit_watchdog.h) that ends the process 0.8 s later
// should the shut-down hang, as the sound's close does when the sound server has frozen.

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>

#include "kit/app/app_state.h"
#include "kit/app/exit_watchdog.h"
#include "kit/graphics/renderer_gl.h"
#include "kit/ofAppRunner.h"
#include "kit/ofImage.h"
#include "kit/ofLog.h"
#include "kit/ofSoundPlayer.h"
#include "kit/ofUtils.h"

namespace {
using Clock = std::chrono::steady_clock;

// GLUT hands special keys (arrows, function keys) over separately; the kit numbers them from 256
// on, which puts GLUT_KEY_LEFT..DOWN (100..103) at OF_KEY_LEFT..DOWN (356..359).
constexpr int kSpecialKeyBase = 256;

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Longer than a sound server that answers needs to close the streams, short enough that a player
// who quits sees the game go at once.
constexpr double kExitSeconds = 0.8;

// The quit signal that arrived, 0 until one has. The handler runs on whichever thread the signal
// lands on, so it touches nothing but this lock-free flag.
std::atomic<int> quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only use a lock-free atomic");

extern "C" void noteQuitSignal(int signal) { quitSignal.store(signal); }

// Owns the app from ofRunApp on. The exit callback releases it once onExit has run and the
// libraries are shut down, before any of the kit's static objects is destroyed.
std::shared_ptr<ofBaseApp> runningApp;

struct Loop {
    int windowMode = OF_WINDOW;
    bool fullScreenDone = false;
    bool frameDrawn = false;   // a display since the last update
    bool paced = false;        // lastUpdate holds the time of a paced update
    Clock::time_point lastUpdate;
    int mouseButton = 0;
};
Loop loop;

// freeglut's own complaint names no display and no remedy.
void requireDisplay() {
    if (Display* display = XOpenDisplay(nullptr)) {
        XCloseDisplay(display);
        return;
    }
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "%s: cannot open the X display %s: a window needs a running X server\n",
                 program_invocation_short_name, name && *name ? name : "(DISPLAY is not set)");
    std::exit(1);
}

// A held key then gives repeated presses and one release, instead of release/press pairs.
void useDetectableAutoRepeat() {
    if (Display* display = glXGetCurrentDisplay()) {
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, True, &supported);
    }
}

bool hasExtension(const char* list, const std::string& name) {
    std::istringstream words(list ? list : "");
    std::string word;
    while (words >> word)
        if (word == name) return true;
    return false;
}

template <typename Function>
Function glxFunction(const char* name) {
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// Sleeps out the rest of the frame from the previous update; a late frame starts the count anew
// rather than hurrying the ones after it.
void paceFrame() {
    Clock::time_point now = Clock::now();
    const int fps = kit::appState().frameRate;
    if (loop.paced && fps > 0) {
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        const Clock::time_point deadline = loop.lastUpdate + period;
        if (deadline > now) {
            std::this_thread::sleep_until(deadline);
            now = deadline;
        }
    }
    loop.lastUpdate = now;
    loop.paced = true;
}

void display() {
    if (loop.frameDrawn) return;
    if (loop.windowMode == OF_FULLSCREEN && !loop.fullScreenDone) {
        glutFullScreen();
        loop.fullScreenDone = true;
    }
    kit::drawFrame(*runningApp);
    glutSwapBuffers();
    ++kit::appState().frameNum;
    loop.frameDrawn = true;
}

using SignalHandler = void (*)(int);

SignalHandler handlerOf(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// A signal that was ignored when the program started (nohup, a background job of a script) stays
// ignored. A second signal of the same kind ends the process at once, even if the loop is stuck.
void catchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = noteQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : kQuitSignals)
        if (handlerOf(signal) != SIG_IGN) sigaction(signal, &action, nullptr);
}

// The first step of every exit path; the watchdog ends the process by the quit signal if one came.
void startExit() { kit::startExitWatchdog(kExitSeconds, quitSignal); }

// Runs inside exit() on Escape or the window's close, and from quitOnSignal on a signal. From its
// start on, a quit signal ends the process at once, so that a stuck shut-down (a frozen sound
// server) can be cut short even before the watchdog's deadline. The app goes last, after the
// libraries it used have been shut down, and before any of the kit's static objects are destroyed.
void exitCallback() {
    if (!runningApp) return;
    startExit();   // already done, unless the app called exit() itself
    for (int signal : kQuitSignals)
        if (handlerOf(signal) == noteQuitSignal) std::signal(signal, SIG_DFL);
    kit::setExitStep(kit::ExitStep::closingSound);
    runningApp->onExit();
    ofSoundShutdown();
    kit::setExitStep(kit::ExitStep::ending);
    ofImageShutdown();
    runningApp.reset();
}

// Escape and the window's close. Libraries' exit handlers registered after exitCallback run
// before it, so the watchdog starts here.
void quit() {
    startExit();
    std::exit(0);
}

// The exit path of Escape, then the signal's own default action, so that whoever started the
// program sees what ended it (a shell reports 128 + n).
void quitOnSignal() {
    const int signal = quitSignal.load();
    if (signal == 0) return;
    startExit();
    ofLog(OF_LOG_NOTICE) << "SIG" << sigabbrev_np(signal) << " received: quitting";
    exitCallback();
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);   // only if the signal could not end the process
}

void idle() {
    quitOnSignal();
    if (!loop.frameDrawn) {   // the window is not showing (yet): wait for its display without spinning
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    paceFrame();
    loop.frameDrawn = false;
    kit::updateFrame(*runningApp);
    glutPostRedisplay();
}

void reshape(int width, int height) {
    kit::setWindowSize(width, height);
    runningApp->onResize(width, height);
}

void keyDown(unsigned char key, int, int) {
    runningApp->onKeyDown(key);
    if (key == OF_KEY_ESC) quit();
}

void keyUp(unsigned char key, int, int) { runningApp->onKeyUp(key); }
void specialDown(int key, int, int) { runningApp->onKeyDown(kSpecialKeyBase + key); }
void specialUp(int key, int, int) { runningApp->onKeyUp(kSpecialKeyBase + key); }

void mouse(int button, int state, int x, int y) {
    if (state == GLUT_DOWN) {
        loop.mouseButton = button;
        runningApp->onMouseDown(x, y, button);
        return;
    }
    runningApp->onMouseUp(x, y, button);
    runningApp->onMouseReleased();
}

void drag(int x, int y) { runningApp->onMouseDrag(x, y, loop.mouseButton); }
void move(int x, int y) { runningApp->onMouseMove(x, y); }
void entry(int state) { runningApp->onWindowEntry(state); }

void registerCallbacks() {
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyDown);
    glutKeyboardUpFunc(keyUp);
    glutSpecialFunc(specialDown);
    glutSpecialUpFunc(specialUp);
    glutMouseFunc(mouse);
    glutMotionFunc(drag);
    glutPassiveMotionFunc(move);
    glutEntryFunc(entry);
    glutCloseFunc(quit);   // the way out of Escape, ahead of freeglut's own tear-down and exit
}
}  // namespace

// The window object holds nothing of its own: GLUT keeps the one window.
void ofSetupOpenGL(ofAppGlutWindow*, int width, int height, int mode) {
    requireDisplay();
    int argc = 1;
    char* argv[] = {program_invocation_short_name, nullptr};
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(0, 0);   // without a window manager, full screen is exact only from here
    glutInitWindowSize(width, height);
    glutCreateWindow(program_invocation_short_name);
    if (GLenum error = glewInit(); error != GLEW_OK)
        ofLog(OF_LOG_WARNING) << "GLEW could not load the OpenGL extensions: " << glewGetErrorString(error);
    useDetectableAutoRepeat();
    loop.windowMode = mode;
    kit::setWindowSize(width, height);
    ofSetCurrentRenderer(std::make_shared<ofGLRenderer>());
}

void ofRunApp(ofBaseApp* app) {
    runningApp.reset(app);
    std::atexit(exitCallback);
    catchQuitSignals();
    registerCallbacks();
    ofSeedRandomFromClock();
    runningApp->onStart();
    runningApp->onUpdate();
    quitOnSignal();   // one that came while the app started need not wait for the window
    glutMainLoop();
}

// Xvfb's GLX advertises no swap control, and calling the entry points that its library still
// offers fails or ends the program: only what the server lists is used. (GLEW's GLX header is
// not used here: it turns even glXGetCurrentDisplay into a pointer that is null without a window.)
void ofSetVerticalSync(bool on) {
    Display* display = glXGetCurrentDisplay();
    if (!display) return;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    const int interval = on ? 1 : 0;
    if (hasExtension(extensions, "GLX_EXT_swap_control")) {
        if (auto set = glxFunction<void (*)(Display*, GLXDrawable, int)>("glXSwapIntervalEXT"))
            set(display, glXGetCurrentDrawable(), interval);
    } else if (hasExtension(extensions, "GLX_MESA_swap_control")) {
        if (auto set = glxFunction<int (*)(unsigned int)>("glXSwapIntervalMESA")) set(interval);
    } else if (hasExtension(extensions, "GLX_SGI_swap_control") && on) {   // SGI's knows no interval 0
        if (auto set = glxFunction<int (*)(int)>("glXSwapIntervalSGI")) set(interval);
    }
}
