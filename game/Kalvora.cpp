#include "game/Kalvora.h"
