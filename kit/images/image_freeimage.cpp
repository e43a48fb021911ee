// Images over FreeImage. Debian's shared FreeImage initialises itself when it is loaded; the kit
// still takes its own reference before the first load so that ofImageShutdown, run at exit,
// releases exactly what the kit took.

#include <FreeImage.h>

#include <algorithm>

#include "kit/ofImage.h"
#include "kit/ofLog.h"
#include "kit/ofRenderer.h"
#include "kit/ofUtils.h"

namespace {
bool freeImageStarted = false;

void startFreeImage() {
    if (freeImageStarted) return;
    FreeImage_Initialise(FALSE);
    freeImageStarted = true;
}

// Reads any format FreeImage knows, by content first and by file name second, as 32 bits.
FIBITMAP* load32(const std::string& fullPath) {
    startFreeImage();
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(fullPath.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(fullPath.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return nullptr;
    FIBITMAP* bitmap = FreeImage_Load(format, fullPath.c_str(), 0);
    if (!bitmap) return nullptr;
    FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap);
    FreeImage_Unload(bitmap);
    return converted;
}
}  // namespace

template <typename PixelType>
ofImage_<PixelType>::~ofImage_() {
    ofReleaseTexture(textureId);
}

template <typename PixelType>
bool ofImage_<PixelType>::loadImage(const std::string& path) {
    ofReleaseTexture(textureId);
    pixels_.clear();
    width_ = height_ = 0;
    const std::string fullPath = ofToDataPath(path);
    FIBITMAP* bitmap = load32(fullPath);
    if (!bitmap) {
        ofLog(OF_LOG_ERROR) << "Couldn't load image from " << fullPath;
        return false;
    }
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    pixels_.resize(rowBytes * height);
    for (int row = 0; row < height; ++row) {   // scanline 0 is the bottom row
        const BYTE* line = FreeImage_GetScanLine(bitmap, row);
        std::copy_n(line, rowBytes, pixels_.begin() + static_cast<long>(row * rowBytes));
    }
    FreeImage_Unload(bitmap);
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
