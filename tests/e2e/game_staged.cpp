// The real game in its real window, started in a state that takes long to reach by flying, for
// the end-to-end screenshots (not shipped with the game).
//   game_staged gameover   the ship died at level 3 with 5 essences collected
//   game_staged won        level 10's black hole passed: the won state at level 11
// Everything else is the game as main runs it: window, drawing, sound and keys.

#include <cstdio>
#include <cstring>

#include "game/Kalvora.h"

namespace {

class StagedKalvora : public Kalvora {
public:
    explicit StagedKalvora(bool won) : won_(won) {}

    void onStart() override {
        Kalvora::onStart();
        Universe& world = universe;
        world.level = won_ ? 11 : 3;
        world.setLevelBounds();
        world.createPlanets();
        world.createEssences();
        world.ship.distance = won_ ? 42.5f : 7.25f;
        world.ship.essencesCollected = won_ ? 61 : 5;
        if (!won_) {
            world.ship.energy = 0;
            world.ship.alive = false;
        }
        world.state = won_ ? STATE_WON : STATE_GAME_OVER;
    }

private:
    bool won_;
};

}  // namespace

int main(int argc, char** argv) {
    bool won = argc == 2 && std::strcmp(argv[1], "won") == 0;
    if (argc != 2 || (!won && std::strcmp(argv[1], "gameover") != 0)) {
        std::fprintf(stderr, "usage: %s gameover|won\n", argv[0]);
        return 2;
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1280, 720, OF_FULLSCREEN);
    ofRunApp(new StagedKalvora(won));
    return 0;
}
