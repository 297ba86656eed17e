#include "engine/assets/SceneHandle.h"

#include "engine/assets/AssetText.h"
#include "engine/assets/Package.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
using detail::Quoted;

SceneHandle::SceneHandle(std::shared_ptr<Package> package, std::string location, SceneLoadMode mode)
    : _package(std::move(package)), _location(std::move(location)), _mode(mode) {}

void SceneHandle::OnUpdate() {
    // One step a frame: read the template; clear the old scene (its tear-down runs at this
    // frame's end); put the new one in.
    switch (_step) {
        case 0: {
            _handle = _package->LoadAssetSync(_location);
            if (!_handle->IsValid()) {
                Fail(_handle->Error());
                _handle.reset();
                return;
            }
            SetProgress(0.5f);
            _step = _mode == SceneLoadMode::Single ? 1 : 2;
            return;
        }
        case 1:
            // Until the new scene has started, the window keeps showing the old one.
            Engine::Current().HoldPicture();
            Engine::Current().ClearScene();
            // Driven outside a frame (WaitForCompletion), no frame end will tear the old scene down first.
            if (!Engine::Current().InFrame()) Engine::Current().FlushDestroyed();
            SetProgress(0.9f);
            _step = 2;
            return;
        default: {
            Engine::Current().HoldPicture();
            Node* scene = _handle->InstantiateSync(Engine::Current().SceneRoot());
            _handle->Release();
            _handle.reset();
            if (!scene) {
                Fail(_package->Name() + ": scene " + Quoted(_location) + " could not be instantiated");
                return;
            }
            _scene = scene->Ref();
            Finish();
            return;
        }
    }
}

}  // namespace engine
