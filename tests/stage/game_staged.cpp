// The real game in its real window, started in one of the staged scenes (scenes.h) with a fixed
// seed, so that the same frame number shows the same picture on every run. Everything else is the
// game as main runs it: window, drawing, sound and keys.
//   game_staged SCENE [SEED]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/Kalvora.h"
#include "tests/stage/scenes.h"

namespace {

class StagedKalvora : public Kalvora {
public:
    StagedKalvora(stage::Scene scene, unsigned seed) : scene_(scene), seed_(seed) {}

    void onStart() override {
        ofSeedRandom(seed_);
        Kalvora::onStart();
        stage::apply(universe, scene_);
    }

    // Held after the update, so that every drawn frame shows play.
    void onUpdate() override {
        Kalvora::onUpdate();
        if (scene_ == stage::Scene::Play11) stage::keepHeavy(universe);
    }

private:
    stage::Scene scene_;
    unsigned seed_;
};

}  // namespace

int main(int argc, char** argv) {
    stage::Scene scene;
    if (argc < 2 || argc > 3 || !stage::parseScene(argv[1], scene)) {
        std::fprintf(stderr, "usage: %s title|play11|leveldone|gameover|won [seed]\n", argv[0]);
        return 2;
    }
    unsigned seed = argc == 3 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1280, 720, OF_FULLSCREEN);
    ofRunApp(new StagedKalvora(scene, seed));
    return 0;
}
