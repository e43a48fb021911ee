// The real game in its real window, started in one of the staged scenes (scenes.h) with a fixed
// seed, so that the same frame number shows the same picture on every run. Everything else is the
// game as main runs it: window, drawing, sound and keys.
//   game_staged SCENE [SEED]
// With STAGE_DRAW_TIMES=file it writes, at exit, one line per frame: the wall time and the main
// thread's CPU time of that frame's onDraw, in microseconds (what the game costs the main thread
// to submit a frame through the real driver).

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/Kalvora.h"
#include "stage/scenes.h"

namespace {

double microseconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// onDraw's wall and CPU time per frame, kept in memory and written out at exit.
class DrawTimes {
public:
    explicit DrawTimes(const char* path) : path_(path ? path : "") {
        if (!path_.empty()) times_.reserve(1 << 16);
    }
    bool wanted() const { return !path_.empty(); }
    void add(double wall, double cpu) {
        if (times_.size() < times_.capacity()) times_.push_back({wall, cpu});
    }
    void write() const {
        if (FILE* out = std::fopen(path_.c_str(), "w")) {
            for (const Time& t : times_) std::fprintf(out, "%.1f %.1f\n", t.wall, t.cpu);
            std::fclose(out);
        }
    }

private:
    struct Time { double wall, cpu; };
    std::string path_;
    std::vector<Time> times_;
};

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

    void onDraw() override {
        if (!drawTimes_.wanted()) return Kalvora::onDraw();
        const double wall = microseconds(CLOCK_MONOTONIC), cpu = microseconds(CLOCK_THREAD_CPUTIME_ID);
        Kalvora::onDraw();
        drawTimes_.add(microseconds(CLOCK_MONOTONIC) - wall, microseconds(CLOCK_THREAD_CPUTIME_ID) - cpu);
    }

    void onExit() override {
        Kalvora::onExit();
        if (drawTimes_.wanted()) drawTimes_.write();
    }

private:
    stage::Scene scene_;
    unsigned seed_;
    DrawTimes drawTimes_{std::getenv("STAGE_DRAW_TIMES")};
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
