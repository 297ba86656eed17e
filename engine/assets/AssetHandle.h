#pragma once
#include <memory>
#include <string>

#include "engine/assets/AsyncOperation.h"
#include "engine/assets/CachedTemplate.h"
#include "engine/core/Node.h"

namespace engine {

class Package;

// A loaded template held for its user. The template stays loaded while any unreleased handle
// holds it; Release() (or the handle's end) lets UnloadUnusedAssetsAsync drop it.
class AssetHandle {
public:
    AssetHandle() = default;
    ~AssetHandle();
    AssetHandle(const AssetHandle&) = delete;
    AssetHandle& operator=(const AssetHandle&) = delete;

    OperationStatus Status() const { return _status; }
    // Loaded and not released.
    bool IsValid() const { return _status == OperationStatus::Succeed && _asset != nullptr; }
    const std::string& Error() const { return _error; }
    const std::string& Location() const { return _location; }
    // The template; null once released or when the load failed.
    std::shared_ptr<const Template> GetTemplate() const { return _asset ? _asset->tmpl : nullptr; }

    // A new instance under parent (the scene root when null); see engine::Instantiate.
    Node* InstantiateSync(Node* parent = nullptr) const;
    // Gives the template back. Safe to call twice.
    void Release();

private:
    friend class Package;
    std::shared_ptr<detail::CachedTemplate> _asset;
    OperationStatus _status = OperationStatus::None;
    std::string _error;
    std::string _location;
};

}  // namespace engine
