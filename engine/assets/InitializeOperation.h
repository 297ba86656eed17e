#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AsyncOperation.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/PackageOptions.h"

namespace engine {

class FileVerifier;
class Package;

// Reads a package's manifest, checks that its files are there (their hashes are checked on
// each file's first read) and indexes them by location.
class InitializeOperation : public AsyncOperation {
public:
    InitializeOperation(std::shared_ptr<Package> package, PackageOptions options);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Refuse(const std::string& error);
    std::shared_ptr<Package> _package;
    PackageOptions _options;
    int _step = 0;
    std::filesystem::path _root;
    std::vector<std::string> _files;
    std::vector<Manifest::File> _manifestFiles;
    std::string _version;
    std::shared_ptr<FileVerifier> _verifier;
};

}  // namespace engine
