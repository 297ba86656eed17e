#pragma once
#include <memory>
#include <string>

#include "engine/assets/AssetHandle.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/SceneLoadMode.h"
#include "engine/core/Node.h"

namespace engine {

class Package;

// Loads a scene template and puts it in as a top-level node, a couple of frames after the call.
class SceneHandle : public AsyncOperation {
public:
    SceneHandle(std::shared_ptr<Package> package, std::string location, SceneLoadMode mode);
    const std::string& Location() const { return _location; }
    SceneLoadMode Mode() const { return _mode; }
    // The scene's top-level node once loaded; null before, on failure, or once destroyed.
    Node* SceneNode() const { return _scene.Get(); }

protected:
    void OnUpdate() override;

private:
    std::shared_ptr<Package> _package;
    std::string _location;
    SceneLoadMode _mode;
    int _step = 0;
    std::shared_ptr<AssetHandle> _handle;
    NodeRef _scene;
};

}  // namespace engine
