#include "game/Ship.h"
