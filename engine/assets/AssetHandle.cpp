/*
 * Ties a handle's life to the use count of its cached template: instantiating needs a valid
 * handle, and releasing gives back one count.
 */
#include "engine/assets/AssetHandle.h"

#include "engine/assets/AssetText.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"

namespace engine {
using detail::Quoted;

AssetHandle::~AssetHandle() { Release(); }

Node* AssetHandle::InstantiateSync(Node* parent) const {
    if (!IsValid()) {
        Log::Error("assets", "cannot instantiate " + Quoted(_location) +
                                 (_status == OperationStatus::Succeed ? ": the handle was released" : ": " + _error));
        return nullptr;
    }
    return Instantiate(*_asset->tmpl, parent);
}

void AssetHandle::Release() {
    if (!_asset) return;
    // Reached once per held template, since the reset below makes later calls return early.
    --_asset->handles;
    _asset.reset();
}

}  // namespace engine
