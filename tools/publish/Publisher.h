#pragma once
#include <filesystem>
#include <string>
#include <vector>

// What `publish` is asked to do.
struct PublishOptions {
    std::filesystem::path package;  // a built package folder (with manifest.json)
    std::string version;            // dotted whole numbers, higher than every earlier one
    std::filesystem::path key;      // PEM Ed25519 private key
    std::filesystem::path out;      // the served folder; earlier versions in it stay
    // Templates the game opens at start (the home scene and window): a package without them would
    // never show the home, so it is refused. The game's client refuses such a manifest too.
    std::vector<std::string> required{"scene_home", "UIHome"};
};

// Publishes one version into options.out: files/<sha256> for every file, then the manifest and its
// signature, and last the version file, so a server never announces a version not fully written.
// False with `error` set on any fault; what was written before it is harmless and reused next time.
bool Publish(const PublishOptions& options, std::string& error);

// Writes a new Ed25519 key pair as PEM files (the private one readable by its owner only).
bool WriteNewKeyPair(const std::filesystem::path& privateKey, const std::filesystem::path& publicKey, std::string& error);
