// Images over FreeImage. Debian's shared FreeImage initialises itself when it is loaded; the kit
// still takes its own reference before the first load so that ofImageShutdown, run at exit,
// releases exactly what the kit took.
//
// A PNG's header says how large the picture is, and FreeImage allocates all of it before it reads
// a single row: a kilobyte file that claims 30000 x 30000 pixels would take gigabytes and seconds
// of the main thread. So the header is read on its own first, and a picture above kMaxSide on
// either side is refused before any pixel is decoded.

#include <FreeImage.h>

#include <algorithm>

#include "kit/graphics/renderer_gl.h"
#include "kit/ofImage.h"
#include "kit/ofLog.h"
#include "kit/ofRenderer.h"
#include "kit/ofUtils.h"
#include "kit/utils/data_file.h"

namespace {
// The essence icons are 32 x 32; every essence keeps its own copy, up to 31 at a time.
constexpr unsigned kMaxSide = 1024;

bool freeImageStarted = false;

void startFreeImage() {
    if (freeImageStarted) return;
    FreeImage_Initialise(FALSE);
    freeImageStarted = true;
}

// Owns a FreeImage bitmap.
struct Bitmap {
    FIBITMAP* handle;
    ~Bitmap() {
        if (handle) FreeImage_Unload(handle);
    }
};

// Why the picture cannot be loaded, from its file and its header alone; "" when it can.
std::string pictureProblem(const std::string& fullPath) {
    if (std::string problem = kit::dataFileProblem(fullPath); !problem.empty()) return problem;
    startFreeImage();
    if (FreeImage_GetFileType(fullPath.c_str(), 0) != FIF_PNG) return "not a PNG picture";
    Bitmap header{FreeImage_Load(FIF_PNG, fullPath.c_str(), FIF_LOAD_NOPIXELS)};
    if (!header.handle) return "damaged: its header cannot be read";
    const unsigned width = FreeImage_GetWidth(header.handle), height = FreeImage_GetHeight(header.handle);
    if (width > kMaxSide || height > kMaxSide)
        return "too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels (at most " +
               std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) + ")";
    return "";
}

// Decodes a PNG that passed pictureProblem as 32 bits; null when its data is damaged.
FIBITMAP* load32(const std::string& fullPath) {
    Bitmap bitmap{FreeImage_Load(FIF_PNG, fullPath.c_str(), 0)};
    return bitmap.handle ? FreeImage_ConvertTo32Bits(bitmap.handle) : nullptr;
}
}  // namespace

template <typename PixelType>
ofImage_<PixelType>::~ofImage_() {
    kit::releaseTexture(textureId);
}

template <typename PixelType>
bool ofImage_<PixelType>::loadImage(const std::string& path) {
    kit::releaseTexture(textureId);
    pixels_.clear();
    width_ = height_ = 0;
    const std::string fullPath = ofToDataPath(path);
    std::string problem = pictureProblem(fullPath);
    Bitmap bitmap{problem.empty() ? load32(fullPath) : nullptr};
    if (problem.empty() && !bitmap.handle) problem = "damaged: its pixels cannot be decoded";
    if (!problem.empty()) {
        ofLog(OF_LOG_ERROR) << "Couldn't load image from " << fullPath << ": " << problem;
        return false;
    }
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap.handle));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap.handle));
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    pixels_.resize(rowBytes * height);
    for (int row = 0; row < height; ++row) {   // scanline 0 is the bottom row
        const BYTE* line = FreeImage_GetScanLine(bitmap.handle, row);
        std::copy_n(line, rowBytes, pixels_.begin() + static_cast<long>(row * rowBytes));
    }
    width_ = width;
    height_ = height;
    return true;
}

template <typename PixelType>
void ofImage_<PixelType>::draw(float x, float y, float width, float height) const {
    if (!isAllocated()) return;
    if (std::shared_ptr<ofBaseRenderer> renderer = ofGetCurrentRenderer())
        renderer->image(*this, x, y, width, height, ofGetCurrentColor());
}

template class ofImage_<unsigned char>;

void ofImageShutdown() {
    if (!freeImageStarted) return;
    FreeImage_DeInitialise();
    freeImageStarted = false;
}
