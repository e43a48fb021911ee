#include "game/Planet.h"
