#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

struct StartupSettings;

// Where content updates come from and how they are fetched: the install's "update.json" in the
// built-in resources, with --update-url and --update-key over it. Lives in the engine's context,
// made from its start-up settings on first use.
struct UpdateSettings {
    // Base address of the published versions ("https://cdn.example.com/brainpass/"); empty: none.
    std::string url;
    // PEM text of the Ed25519 key manifests are signed with; empty: none (every manifest is refused).
    std::string publicKeyPem;
    // Folder the host mode keeps downloaded versions in (under the data folder).
    std::filesystem::path cacheFolder;
    // Folder the web mode downloads into for this run only.
    std::filesystem::path sessionFolder;

    long connectTimeoutSeconds = 10;
    long lowSpeedBytesPerSecond = 256;
    long lowSpeedSeconds = 15;
    int maxTransfers = 3;
    // The longest a version or manifest step may take in all; the download step gets as much
    // again plus its size at minAverageBytesPerSecond.
    long stepTimeoutSeconds = 60;
    long minAverageBytesPerSecond = 4096;
    std::uint64_t maxManifestBytes = 4u << 20;

    // The settings of the current engine.
    static UpdateSettings& Current();
    // The install's file (update.json in the built-in root), the command line's address and key
    // over it, and the download folders in the data folder; what is not given stays as declared.
    static UpdateSettings FromStartup(const StartupSettings& startup);
    // Applies a settings file over `settings`: "url", "publicKeyFile" (relative to the file's
    // folder), "connectTimeoutSeconds", "lowSpeedBytesPerSecond", "lowSpeedSeconds", "maxTransfers", "stepTimeoutSeconds", "minAverageBytesPerSecond".
    // A missing file is skipped; a bad one or a bad key costs an error line and keeps the value.
    static void ApplyFile(UpdateSettings& settings, const std::filesystem::path& file);
    // Reads a PEM key file (at most 16 KB) into publicKeyPem; false with `error` when it cannot.
    static bool ReadKeyFile(const std::filesystem::path& file, std::string& pem, std::string& error);
};

}  // namespace engine
