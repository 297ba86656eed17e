#pragma once
#include <string>

#include "engine/assets/PackageUpdater.h"

// What the player is told about a failed update step.
std::string UpdateFaultText(const engine::PackageUpdater& updater);
