// The baseline of the process benchmark: the least that a full-screen 60 fps GLUT program does.
// Each frame it clears and swaps; the idle step sleeps to the next 1/60 s deadline, since Xvfb
// offers no vertical sync. It uses neither the kit nor the game. Escape ends it.

#include <GL/freeglut.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::duration kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
Clock::time_point deadline;

void display() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

// A frame that comes late moves the deadline on instead of hurrying the next ones.
void idle() {
    deadline += kFrame;
    Clock::time_point now = Clock::now();
    if (deadline < now) deadline = now;
    else std::this_thread::sleep_until(deadline);
    glutPostRedisplay();
}

void keyboard(unsigned char key, int, int) {
    if (key == 27) std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(1920, 1080);
    glutCreateWindow("minimal_glut");
    glutFullScreen();
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutKeyboardFunc(keyboard);
    deadline = Clock::now();
    glutMainLoop();
    return 0;
}
