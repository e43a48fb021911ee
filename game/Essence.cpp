#include "game/Essence.h"
