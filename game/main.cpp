#include "Kalvora.h"

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1280, 720, OF_FULLSCREEN);
    ofRunApp(new Kalvora());   // value-initialised: every field no constructor sets starts at zero
    return 0;
}
