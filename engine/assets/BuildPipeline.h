#pragma once

namespace engine {

// How a package was built; the update flow names the pipeline it expects.
enum class BuildPipeline { BuiltinPipeline = 0, RawFilePipeline = 1 };
const char* BuildPipelineName(BuildPipeline pipeline);

}  // namespace engine
