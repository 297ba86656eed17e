#pragma once

namespace engine {

// Where a package is in its initialisation.
enum class PackageState { Uninitialized, Initializing, Ready, Failed };

}  // namespace engine
