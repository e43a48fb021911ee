#include "game/Particle.h"
