#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/HttpDownloader.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/UpdateSettings.h"

namespace engine {

// Brings a built package up to the newest version a server publishes (docs/updates.md): fetch
// the version, fetch and check the signed manifest, download what is missing into a staging
// folder, verify it, then switch to a new version folder in one step.
//
// The cache folder (one per package) holds:
//   current        the name of the version folder in use; replaced by a rename, never edited
//   v<version>/    a complete package folder: its files, manifest.json as the server signed it
//                  and manifest.sig, checked again whenever the version is to be used
//   staging/       downloaded files named by their SHA-256; "<sha>.part" is one being fetched
//   fetch/         the version file, manifest and signature last fetched
// Nothing downloaded is used before its signature, size and hash are checked, and a manifest's
// file names cannot reach outside the new version folder.
class PackageUpdater {
public:
    enum class Result { Running, Done, Failed };
    // What went wrong, for the player's message.
    enum class Fault { None, NoServer, BadAddress, Network, Timeout, Http, TooLarge, Damaged, BadSignature, Rollback, BadManifest, Disk,
                       Tls, Redirect };

    // `cacheFolder` is this package's own folder; `shippedRoot` the package installed with the game.
    PackageUpdater(std::string package, UpdateSettings settings, std::filesystem::path cacheFolder,
                   std::filesystem::path shippedRoot);
    ~PackageUpdater();

    // Templates every version must hold (what the game opens first): a manifest without one of
    // them is refused, and a cached version without them is not used. Set before PrepareLocal.
    void SetRequiredLocations(std::vector<std::string> locations) { _required = std::move(locations); }

    // Removes what an interrupted run left behind (version folders not in use, a half-written
    // pointer) and returns the folder to initialise from: the cached version in use, else the
    // shipped package. A cached version is used only when its manifest carries a valid signature
    // of the update key, names this package and the folder's version, and the files of the
    // required templates match it; else it is dropped (and fetched again by the next update).
    std::filesystem::path PrepareLocal();
    // Forgets the cached version (it failed to initialise); the shipped package is used again.
    void DropCurrent();
    // Forgets the cached version `folderName` ("v2") of the package cached in `cacheFolder` if it
    // is still the one in use: a file of it failed its check when read. Safe from any thread.
    static void DropVersion(const std::filesystem::path& cacheFolder, const std::string& folderName, const std::string& why);
    // The package folder in use, whose manifest says what is installed. False when it has none.
    bool SetInstalled(const std::filesystem::path& root, std::string& error);
    const std::string& InstalledVersion() const { return _installed.version; }

    // The network steps: start one, then Poll() until it is not Running. Each step has an overall
    // deadline (UpdateSettings::stepTimeoutSeconds, the download more for its size), so a server
    // that trickles just above the low-speed limit still ends in a failure the player sees.
    void StartVersion();
    void StartManifest();
    void StartDownload();
    Result Poll(int waitMs = 0);
    // Stops the running step (the player chose the installed content); parts stay for resuming.
    void Cancel();

    Fault LastFault() const { return _fault; }
    // The reason for the log, and the file it concerns (empty when none).
    const std::string& Error() const { return _error; }
    const std::string& ErrorFile() const { return _errorFile; }

    const std::string& RemoteVersion() const { return _remoteVersion; }
    // After the manifest step: the server has nothing newer than what is installed.
    bool UpToDate() const { return _upToDate; }
    // After the manifest step: what must be downloaded.
    int DownloadCount() const { return static_cast<int>(_toDownload.size()); }
    std::int64_t DownloadBytes() const;
    // During the download: files and bytes done so far.
    int DoneCount() const { return _doneCount; }
    std::int64_t DoneBytes() const;

    // Builds the new version folder from the staged and installed files, then makes it current
    // with one rename; the old version folder goes after that. `newRoot` is the folder to use.
    bool Switch(std::filesystem::path& newRoot, std::string& error);

    // -1, 0 or 1 for dotted whole-number versions ("2" > "1.0.0"); nullopt when either is not one.
    static std::optional<int> CompareVersions(std::string_view a, std::string_view b);
    // A file name a manifest may use: a safe relative path (Manifest::IsSafePath), no control
    // characters, parts of at most 255 bytes, at most 1024 bytes in all.
    static bool IsSafeFileName(std::string_view path);
    // Names of the published files for a version (what tools/publish writes).
    static std::string VersionFileName(const std::string& package);
    static std::string ManifestFileName(const std::string& package, const std::string& version);
    static std::string SignatureFileName(const std::string& package, const std::string& version);
    static std::string ContentFileName(const std::string& sha256);

private:
    void Fail(Fault fault, std::string error, std::string file = {});
    std::string Url(const std::string& name) const;
    bool CheckManifest(std::string& error, Fault& fault);
    // A manifest's text and hex signature as the server signed them: checked with the update key,
    // for this package, with safe names and the required templates. `name` is for messages.
    std::optional<Manifest> CheckSigned(const std::string& text, const std::string& sigHex, const std::string& name,
                                        std::string& error, Fault& fault) const;
    bool TrustedVersion(const std::filesystem::path& folder, const std::string& name, std::string& why) const;
    void StartClock(std::int64_t extraSeconds);
    std::unique_ptr<HttpDownloader> NewDownloader() const;
    bool FinishFile(size_t index);
    std::filesystem::path Staged(const std::string& sha) const;
    static Fault TransferFault(const HttpDownloader::Status& status);

    enum class Phase { Idle, Version, Manifest, Download };
    std::string _package;
    UpdateSettings _settings;
    std::filesystem::path _cache, _shipped, _installedRoot;
    Manifest _installed;
    Manifest _remote;
    std::string _remoteText, _remoteSignature;
    std::vector<std::string> _required;
    std::chrono::steady_clock::time_point _deadline;
    std::int64_t _stepSeconds = 0;
    std::string _remoteVersion;
    bool _upToDate = false;
    std::vector<Manifest::File> _toDownload;
    std::vector<int> _jobs;
    std::vector<bool> _finished;
    int _doneCount = 0;
    std::int64_t _doneBytes = 0;
    Phase _phase = Phase::Idle;
    Fault _fault = Fault::None;
    std::string _error, _errorFile;
    std::unique_ptr<HttpDownloader> _http;
    int _jobA = -1, _jobB = -1;
};

}  // namespace engine
