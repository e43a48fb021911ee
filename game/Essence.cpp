#include "Essence.h"

#include <cmath>

#include "Universe.h"
#include "kit/ofMain.h"

const std::string goodImageNames[4] = {"greenrecycle.png", "ocean.png", "tree.png", "windturbine.png"};
const std::string badImageNames[4] = {"industry.png", "petrol.png", "grey_car.png", "shopcart.png"};

namespace {
std::string imagePath(const std::string& name) { return "PNG32pix/" + name; }
}  // namespace

// Chooses a home planet at random: the essence is good when the home is a tone planet. Its place
// is a random point one to 2.1 home radii from the home's centre, where it stays. Every essence
// loads its own copy of its picture; one that does not load leaves the disc alone.
void Essence::setup(Universe* owner) {
    universe = owner;
    int homeIndex = static_cast<int>(ofRandom(static_cast<float>(universe->planets.size())));
    home = universe->planets[homeIndex];
    good = home->noise == 0;
    int pictureIndex = static_cast<int>(ofRandom(4));
    image.loadImage(imagePath(good ? goodImageNames[pictureIndex] : badImageNames[pictureIndex]));
    radius = ofRandom(50, 150);
    orbitAngle = ofRandom(static_cast<float>(kTwoPi));
    float homeRadius = home->radius;
    float farthest = homeRadius * 2.1;
    orbitDistance = ofRandom(homeRadius, farthest);
    pos.x = home->pos.x + orbitDistance * std::cos(orbitAngle);
    pos.y = home->pos.y + orbitDistance * std::sin(orbitAngle);
    glow = 0;
    glowSpeed = ofRandom(0.01f, 0.05f);
}

// The disc fades in and out; the glow turns back once it has passed 0 or 1, so for one frame at a
// turn the alpha lies a little outside 0 to 255. The picture takes the disc's tint and alpha.
void Essence::draw() {
    glow += glowSpeed;
    if (glow > 1 || glow < 0) glowSpeed = -glowSpeed;
    int alpha = static_cast<int>(glow * 255.0f);
    if (good) {
        ofSetColor(10, 255, 0, alpha);
    } else {
        ofSetColor(127, 127, 127, alpha);
    }
    ofCircle(pos.x, pos.y, radius);
    image.draw(pos.x - radius, pos.y - radius, 2 * radius, 2 * radius);
}
