#include "GameRegistry.h"

void RegisterGameComponents() {}
