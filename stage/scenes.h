#pragma once
// The game put into states that take long to reach by flying, for screenshots, framebuffer
// comparisons and benchmarks. A scene is applied once right after Kalvora::onStart; the heavy
// play scene is then held steady after every update.
//
//   title      the game as it starts
//   play11     level 11 in play: the ship thrusting, 1000 debris particles kept alive
//   leveldone  level 4 just reached: the level-done screen
//   gameover   the ship died at level 3 with 5 essences collected
//   won        level 10's black hole passed: the won state at level 11

#include <cstddef>
#include <string>

class Kalvora;
class Universe;

namespace stage {

enum class Scene { Title, Play11, LevelDone, GameOver, Won };

constexpr int kHeavyLevel = 11;
constexpr std::size_t kHeavyParticles = 1000;

// False for a name that is not one of the scenes above.
bool parseScene(const std::string& name, Scene& scene);

// Moves a started game into the scene.
void apply(Universe& world, Scene scene);

// Undoes what one playing update at level 11 changes that would change the next one's work: play
// ends after one update there (the game is won), the debris fades or grows with bumps, the ship
// may drain its energy or open the black hole and leave the level.
void keepHeavy(Universe& world);

}  // namespace stage
