/*
 * Maps a pipeline value to its name; a value outside the enum gives "Unknown".
 */
#include "engine/assets/BuildPipeline.h"


namespace engine {

const char* BuildPipelineName(BuildPipeline pipeline) {
    switch (pipeline) {
        case BuildPipeline::BuiltinPipeline: return "BuiltinPipeline";
        case BuildPipeline::RawFilePipeline: return "RawFilePipeline";
    }
    return "Unknown";
}

}  // namespace engine
