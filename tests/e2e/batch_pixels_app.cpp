// The batched GL renderer held to its promise: pixels identical to drawing each shape in call
// order. Each frame draws one scene (batch_scenes.h) through the kit's renderer and reads the back
// buffer, then clears and draws the same scene through a renderer that draws each call as it comes
// (immediate_renderer.h) and reads it again. Prints one line a frame, "same" or how many bytes
// differ and where the first is, and quits after the last frame with code 0 if every frame was the
// same and 1 if not. With a folder given, both pictures of each differing frame are kept there as
// kit-N.ppm and reference-N.ppm.
// Usage: batch_pixels_app DATA_FOLDER [PICTURES_FOLDER]

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kit/ofMain.h"
#include "kit/ofRenderer.h"
#include "tests/e2e/batch_scenes.h"
#include "tests/e2e/immediate_renderer.h"

namespace {
constexpr int kBackground = 30;

// The back buffer as RGB rows, bottom row first, after whatever the current renderer holds.
std::vector<unsigned char> readFrame() {
    ofGetCurrentRenderer()->flush();
    std::vector<unsigned char> pixels(static_cast<size_t>(ofGetWidth()) * ofGetHeight() * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, ofGetWidth(), ofGetHeight(), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void writePicture(const std::string& file, const std::vector<unsigned char>& pixels) {
    const int width = ofGetWidth(), height = ofGetHeight();
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int row = height - 1; row >= 0; --row)
        out.write(reinterpret_cast<const char*>(&pixels[static_cast<size_t>(row) * width * 3]), width * 3);
}

class BatchPixelsApp : public ofBaseApp {
public:
    BatchPixelsApp(std::string dataFolder, std::string picturesFolder)
        : scenes_(std::move(dataFolder)), picturesFolder_(std::move(picturesFolder)) {}

    void onStart() override { ofBackground(kBackground); }

    void onDraw() override {
        const int frame = ofGetFrameNum();
        scenes_.prepare(frame);
        scenes_.draw(frame);
        const std::vector<unsigned char> kit = readFrame();
        const std::vector<unsigned char> reference = drawReference(frame);
        report(frame, kit, reference);
        if (frame + 1 < scenes_.frames()) return;
        std::printf("%d of %d frames differ\n", differingFrames_, scenes_.frames());
        std::fflush(stdout);
        std::exit(differingFrames_ == 0 ? 0 : 1);
    }

private:
    // The kit's renderer keeps track of the GL state it set, so everything the reference changes
    // is put back before the kit draws again.
    std::vector<unsigned char> drawReference(int frame) {
        const std::shared_ptr<ofBaseRenderer> kitRenderer = ofGetCurrentRenderer();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        ofSetCurrentRenderer(reference_);
        ofBackground(kBackground);
        ofSetupScreen();
        scenes_.draw(frame);
        std::vector<unsigned char> pixels = readFrame();
        ofSetCurrentRenderer(kitRenderer);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopClientAttrib();
        glPopAttrib();
        return pixels;
    }

    void report(int frame, const std::vector<unsigned char>& kit, const std::vector<unsigned char>& reference) {
        long differing = 0;
        size_t first = 0;
        for (size_t i = 0; i < kit.size(); ++i)
            if (kit[i] != reference[i] && differing++ == 0) first = i;
        if (differing == 0) {
            std::printf("frame %2d: same (%s)\n", frame, scenes_.name(frame));
            return;
        }
        ++differingFrames_;
        const long pixel = static_cast<long>(first / 3);
        std::printf("frame %2d: %ld bytes differ, the first at (%ld, %ld) from the top left (%s)\n", frame,
                    differing, pixel % ofGetWidth(), ofGetHeight() - 1 - pixel / ofGetWidth(), scenes_.name(frame));
        if (picturesFolder_.empty()) return;
        writePicture(picturesFolder_ + "/kit-" + std::to_string(frame) + ".ppm", kit);
        writePicture(picturesFolder_ + "/reference-" + std::to_string(frame) + ".ppm", reference);
    }

    BatchScenes scenes_;
    std::string picturesFolder_;
    std::shared_ptr<ImmediateRenderer> reference_ = std::make_shared<ImmediateRenderer>();
    int differingFrames_ = 0;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER [PICTURES_FOLDER]\n", argv[0]);
        return 2;
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 800, 600, OF_WINDOW);
    ofRunApp(new BatchPixelsApp(argv[1], argc == 3 ? argv[2] : ""));
    return 0;
}
