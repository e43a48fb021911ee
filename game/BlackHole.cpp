#include "game/BlackHole.h"
