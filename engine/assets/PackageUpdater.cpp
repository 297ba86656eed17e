#include "engine/assets/PackageUpdater.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "engine/assets/Ed25519.h"
#include "engine/assets/Sha256.h"
#include "engine/core/FileRead.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
constexpr const char* kTag = "update";
constexpr const char* kPointer = "current";
constexpr const char* kPointerTmp = "current.tmp";
constexpr const char* kStaging = "staging";
constexpr const char* kFetch = "fetch";
constexpr const char* kManifestFile = "manifest.json";
constexpr std::uint64_t kVersionFileCap = 64;
constexpr std::uint64_t kSignatureFileCap = 256;
// No content file comes near this; it keeps the totals shown to the player far from overflow.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

// Empty when missing, not a regular file (a FIFO would block start-up) or larger than any
// manifest; every caller reads empty as absent or damaged.
std::string ReadSmall(const fs::path& file) {
    std::string text, why;
    if (!ReadRegularFile(file, 16 * 1024 * 1024, text, why)) return {};
    return text;
}

std::string Trim(std::string s) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// Flushes a file or folder to the disk, so a rename after it never points at missing bytes.
bool SyncPath(const fs::path& path, bool directory) {
    const int fd = ::open(path.c_str(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteSynced(const fs::path& file, const std::string& text) {
    std::string error;
    const int fd = CreateFreshFile(file, error, 0644);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool IsVersionFolderName(const std::string& name) {
    return name.size() > 1 && name.size() <= 40 && name[0] == 'v' &&
           std::all_of(name.begin() + 1, name.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

PackageUpdater::PackageUpdater(std::string package, UpdateSettings settings, fs::path cacheFolder, fs::path shippedRoot)
    : _package(std::move(package)), _settings(std::move(settings)), _cache(std::move(cacheFolder)), _shipped(std::move(shippedRoot)) {}

PackageUpdater::~PackageUpdater() = default;

std::optional<int> PackageUpdater::CompareVersions(std::string_view a, std::string_view b) {
    const auto parts = [](std::string_view v, std::vector<unsigned long long>& out) {
        if (v.empty() || v.size() > 32) return false;
        size_t start = 0;
        while (true) {
            const size_t dot = v.find('.', start);
            const std::string_view part = v.substr(start, dot == v.npos ? v.npos : dot - start);
            if (part.empty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return false;
            out.push_back(std::stoull(std::string(part)));
            if (dot == v.npos) return true;
            start = dot + 1;
        }
    };
    std::vector<unsigned long long> x, y;
    if (!parts(a, x) || !parts(b, y)) return std::nullopt;
    const size_t n = std::max(x.size(), y.size());
    x.resize(n, 0);
    y.resize(n, 0);
    return x < y ? -1 : x > y ? 1 : 0;
}

bool PackageUpdater::IsSafeFileName(std::string_view path) {
    if (path.size() > 1024 || !Manifest::IsSafePath(path)) return false;
    size_t part = 0;
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
        part = c == '/' ? 0 : part + 1;
        if (part > 255) return false;
    }
    return true;
}

std::string PackageUpdater::VersionFileName(const std::string& package) { return package + ".version"; }
std::string PackageUpdater::ManifestFileName(const std::string& package, const std::string& version) {
    return package + "_" + version + ".manifest.json";
}
std::string PackageUpdater::SignatureFileName(const std::string& package, const std::string& version) {
    return package + "_" + version + ".manifest.sig";
}
std::string PackageUpdater::ContentFileName(const std::string& sha256) { return "files/" + sha256; }

PackageUpdater::Fault PackageUpdater::TransferFault(const HttpDownloader::Status& st) {
    return st.overCap ? Fault::TooLarge : st.httpCode >= 400 ? Fault::Http : st.timedOut ? Fault::Timeout : Fault::Network;
}

fs::path PackageUpdater::Staged(const std::string& sha) const { return _cache / kStaging / sha; }

std::string PackageUpdater::Url(const std::string& name) const {
    std::string base = _settings.url;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + name;
}

void PackageUpdater::Fail(Fault fault, std::string error, std::string file) {
    _fault = fault;
    _error = std::move(error);
    _errorFile = std::move(file);
    if (_http) _http->Cancel();
    _phase = Phase::Idle;
    Log::Error(kTag, _package + ": " + (_errorFile.empty() ? "" : "'" + _errorFile + "': ") + _error);
}

fs::path PackageUpdater::PrepareLocal() {
    std::error_code ec;
    fs::create_directories(_cache, ec);
    fs::remove(_cache / kPointerTmp, ec);
    const std::string current = Trim(ReadSmall(_cache / kPointer));
    const bool valid = IsVersionFolderName(current) && fs::is_regular_file(_cache / current / kManifestFile, ec);
    // Version folders not in use are what an interrupted switch or an old version left behind.
    for (auto it = fs::directory_iterator(_cache, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsVersionFolderName(name) && (!valid || name != current)) {
            std::error_code rm;
            fs::remove_all(it->path(), rm);
        }
    }
    if (valid) return _cache / current;
    if (fs::exists(_cache / kPointer, ec)) {
        Log::Warning(kTag, _package + ": the cached version '" + current + "' is incomplete; the shipped package is used");
        fs::remove(_cache / kPointer, ec);
    }
    return _shipped;
}

void PackageUpdater::DropCurrent() {
    std::error_code ec;
    fs::remove(_cache / kPointer, ec);
    SyncPath(_cache, true);
}

bool PackageUpdater::SetInstalled(const fs::path& root, std::string& error) {
    auto m = Manifest::Load(root / kManifestFile, error);
    if (!m) return false;
    _installed = std::move(*m);
    _installedRoot = root;
    return true;
}

std::int64_t PackageUpdater::DownloadBytes() const {
    std::int64_t total = 0;
    for (auto& f : _toDownload) total += static_cast<std::int64_t>(f.size);
    return total;
}

std::int64_t PackageUpdater::DoneBytes() const {
    std::int64_t bytes = _doneBytes;
    if (_http && _phase == Phase::Download)
        for (size_t i = 0; i < _jobs.size(); ++i)
            if (!_finished[i]) bytes += static_cast<std::int64_t>(_http->Get(_jobs[i]).bytes);
    return bytes;
}

void PackageUpdater::StartVersion() {
    _fault = Fault::None;
    _error.clear();
    _errorFile.clear();
    std::string error;
    if (_settings.url.empty()) return Fail(Fault::NoServer, "no update server is set (update.json or --update-url)");
    // Checked first, or a missing libcurl would read as a bad address: it fails like a network.
    if (!HttpDownloader::Available(error)) return Fail(Fault::Network, error, VersionFileName(_package));
    if (!HttpDownloader::IsAllowedUrl(Url(VersionFileName(_package)), error)) return Fail(Fault::BadAddress, error);
    std::error_code ec;
    fs::create_directories(_cache / kFetch, ec);
    _http = std::make_unique<HttpDownloader>(HttpDownloader::Limits{_settings.connectTimeoutSeconds, _settings.lowSpeedBytesPerSecond,
                                                                    _settings.lowSpeedSeconds, _settings.maxTransfers});
    _jobA = _http->Add({Url(VersionFileName(_package)), _cache / kFetch / "version", kVersionFileCap, false});
    _phase = Phase::Version;
}

void PackageUpdater::StartManifest() {
    _fault = Fault::None;
    _error.clear();
    _errorFile.clear();
    if (_remoteVersion.empty()) return Fail(Fault::BadManifest, "no version was fetched");
    _http = std::make_unique<HttpDownloader>(HttpDownloader::Limits{_settings.connectTimeoutSeconds, _settings.lowSpeedBytesPerSecond,
                                                                    _settings.lowSpeedSeconds, _settings.maxTransfers});
    _jobA = _http->Add({Url(ManifestFileName(_package, _remoteVersion)), _cache / kFetch / "manifest.json",
                        _settings.maxManifestBytes, false});
    _jobB = _http->Add({Url(SignatureFileName(_package, _remoteVersion)), _cache / kFetch / "manifest.sig", kSignatureFileCap, false});
    _phase = Phase::Manifest;
}

bool PackageUpdater::CheckManifest(std::string& error, Fault& fault) {
    const std::string text = ReadSmall(_cache / kFetch / "manifest.json");
    const std::string sigHex = Trim(ReadSmall(_cache / kFetch / "manifest.sig"));
    std::vector<unsigned char> sig;
    fault = Fault::BadSignature;
    if (_settings.publicKeyPem.empty()) {
        error = "no update key is set (update.json or --update-key); the manifest cannot be trusted";
        return false;
    }
    if (!FromHex(sigHex, sig)) {
        error = "the signature file is not hex";
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    if (!Ed25519Verify(_settings.publicKeyPem, {bytes, text.size()}, sig, error)) return false;

    // Signed by us: still checked, a mistake in publishing must not reach the disk.
    fault = Fault::BadManifest;
    auto m = Manifest::Parse(text, ManifestFileName(_package, _remoteVersion), error);
    if (!m) return false;
    if (m->package != _package) {
        error = "the manifest is for package '" + m->package + "'";
        return false;
    }
    if (m->version != _remoteVersion) {
        error = "the manifest is for version '" + m->version + "', not the published '" + _remoteVersion + "'";
        return false;
    }
    for (auto& f : m->files) {
        if (!IsSafeFileName(f.path) || f.path == kManifestFile) {
            error = "the manifest names a file that may not be written: '" + f.path.substr(0, 80) + "'";
            return false;
        }
        if (f.size > kMaxFileBytes) {
            error = "the manifest lists '" + f.path + "' with " + std::to_string(f.size) + " bytes, more than a package file may have";
            return false;
        }
    }
    const auto order = CompareVersions(m->version, _installed.version.empty() ? "0" : _installed.version);
    if (!order) {
        error = "versions '" + m->version + "' and '" + _installed.version + "' cannot be compared";
        return false;
    }
    if (*order < 0) {
        fault = Fault::Rollback;
        error = "the server offers version " + m->version + ", older than the installed " + _installed.version;
        return false;
    }
    _upToDate = *order == 0;
    _remote = std::move(*m);

    // What is neither installed (same hash) nor already staged must be downloaded.
    std::set<std::string> local;
    for (auto& f : _installed.files) local.insert(f.sha256);
    std::set<std::string> wanted;
    _toDownload.clear();
    if (_upToDate) return true;
    for (auto& f : _remote.files) {
        if (local.contains(f.sha256) || !wanted.insert(f.sha256).second) continue;
        std::error_code ec;
        std::string hex;
        const fs::path staged = Staged(f.sha256);
        if (fs::is_regular_file(staged, ec) && fs::file_size(staged, ec) == f.size && Sha256File(staged, hex) && hex == f.sha256)
            continue;
        _toDownload.push_back(f);
    }
    return true;
}

void PackageUpdater::StartDownload() {
    _fault = Fault::None;
    _error.clear();
    _errorFile.clear();
    std::error_code ec;
    fs::create_directories(_cache / kStaging, ec);
    _http = std::make_unique<HttpDownloader>(HttpDownloader::Limits{_settings.connectTimeoutSeconds, _settings.lowSpeedBytesPerSecond,
                                                                    _settings.lowSpeedSeconds, _settings.maxTransfers});
    _jobs.clear();
    _finished.assign(_toDownload.size(), false);
    _doneCount = 0;
    _doneBytes = 0;
    for (size_t i = 0; i < _toDownload.size(); ++i) {
        const Manifest::File& f = _toDownload[i];
        // Verified by an earlier try of this run: not fetched again.
        if (fs::is_regular_file(Staged(f.sha256), ec)) {
            _jobs.push_back(-1);
            _finished[i] = true;
            ++_doneCount;
            _doneBytes += static_cast<std::int64_t>(f.size);
            continue;
        }
        fs::path part = Staged(f.sha256);
        part += ".part";
        _jobs.push_back(_http->Add({Url(ContentFileName(f.sha256)), part, f.size, true}));
    }
    _phase = Phase::Download;
}

bool PackageUpdater::FinishFile(size_t i) {
    const Manifest::File& f = _toDownload[i];
    const auto& st = _http->Get(_jobs[i]);
    fs::path part = Staged(f.sha256);
    part += ".part";
    std::error_code ec;
    if (!st.ok) {
        // A cut transfer keeps its part for resuming; one that ran over its size is worthless.
        if (st.overCap) fs::remove(part, ec);
        Fail(TransferFault(st), st.error, f.path);
        return false;
    }
    std::string hex;
    const auto size = fs::file_size(part, ec);
    if (ec || size != f.size || !Sha256File(part, hex) || hex != f.sha256) {
        fs::remove(part, ec);
        Fail(Fault::Damaged, ec ? "cannot be read" : size != f.size ? "has " + std::to_string(size) + " bytes, expected " + std::to_string(f.size)
                                                                    : "does not match its SHA-256",
             f.path);
        return false;
    }
    fs::rename(part, Staged(f.sha256), ec);
    if (ec) {
        Fail(Fault::Disk, "cannot be stored: " + ec.message(), f.path);
        return false;
    }
    _finished[i] = true;
    ++_doneCount;
    _doneBytes += static_cast<std::int64_t>(f.size);
    return true;
}

PackageUpdater::Result PackageUpdater::Poll(int waitMs) {
    if (_phase == Phase::Idle) return _fault == Fault::None ? Result::Done : Result::Failed;
    _http->Poll(waitMs);
    switch (_phase) {
        case Phase::Version: {
            const auto& st = _http->Get(_jobA);
            if (!st.done) return Result::Running;
            if (!st.ok) {
                Fail(TransferFault(st), st.error, VersionFileName(_package));
                return Result::Failed;
            }
            const std::string v = Trim(ReadSmall(_cache / kFetch / "version"));
            if (!CompareVersions(v, "0")) {
                Fail(Fault::BadManifest, "the version file does not hold a version", VersionFileName(_package));
                return Result::Failed;
            }
            _remoteVersion = v;
            _phase = Phase::Idle;
            return Result::Done;
        }
        case Phase::Manifest: {
            const auto& a = _http->Get(_jobA);
            const auto& b = _http->Get(_jobB);
            for (const auto* st : {&a, &b}) {
                if (st->done && !st->ok) {
                    const std::string file = st == &a ? ManifestFileName(_package, _remoteVersion) : SignatureFileName(_package, _remoteVersion);
                    Fail(TransferFault(*st), st->error, file);
                    return Result::Failed;
                }
            }
            if (!a.done || !b.done) return Result::Running;
            std::string error;
            Fault fault = Fault::None;
            if (!CheckManifest(error, fault)) {
                Fail(fault, error, ManifestFileName(_package, _remoteVersion));
                return Result::Failed;
            }
            _phase = Phase::Idle;
            return Result::Done;
        }
        case Phase::Download: {
            for (size_t i = 0; i < _jobs.size(); ++i)
                if (!_finished[i] && _http->Get(_jobs[i]).done && !FinishFile(i)) return Result::Failed;
            if (_doneCount < static_cast<int>(_jobs.size())) return Result::Running;
            _phase = Phase::Idle;
            return Result::Done;
        }
        case Phase::Idle: break;
    }
    return Result::Done;
}

bool PackageUpdater::Switch(fs::path& newRoot, std::string& error) {
    std::error_code ec;
    const std::string name = "v" + _remote.version;
    const fs::path folder = _cache / name;
    const fs::path oldRoot = _installedRoot;
    std::map<std::string, fs::path> installedByHash;
    for (auto& f : _installed.files) installedByHash.emplace(f.sha256, _installedRoot / f.path);

    if (folder == oldRoot) {
        error = "version " + _remote.version + " is already in use";
        return false;
    }
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (ec) {
        error = folder.string() + ": cannot be made: " + ec.message();
        return false;
    }
    for (auto& f : _remote.files) {
        fs::path source = Staged(f.sha256);
        if (!fs::is_regular_file(source, ec)) {
            auto it = installedByHash.find(f.sha256);
            if (it == installedByHash.end()) {
                error = "'" + f.path + "' was neither downloaded nor installed";
                return false;
            }
            source = it->second;
        }
        const fs::path target = folder / fs::path(f.path);
        fs::create_directories(target.parent_path(), ec);
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (ec || !SyncPath(target, false)) {
            error = "'" + f.path + "' cannot be written: " + (ec ? ec.message() : std::string("sync failed"));
            return false;
        }
    }
    if (!_remote.Save(folder / kManifestFile, error) || !SyncPath(folder / kManifestFile, false) || !SyncPath(folder, true)) {
        if (error.empty()) error = "the new manifest cannot be written";
        return false;
    }
    // The one step that changes what is in use.
    if (!WriteSynced(_cache / kPointerTmp, name + "\n")) {
        error = "the version pointer cannot be written";
        return false;
    }
    fs::rename(_cache / kPointerTmp, _cache / kPointer, ec);
    if (ec) {
        error = "the version pointer cannot be replaced: " + ec.message();
        return false;
    }
    SyncPath(_cache, true);
    Log::Debug(_package + ": now at version " + _remote.version);

    // Only now is the old content no longer needed.
    if (oldRoot.parent_path() == _cache) fs::remove_all(oldRoot, ec);
    fs::remove_all(_cache / kStaging, ec);
    _installed = _remote;
    _installedRoot = folder;
    newRoot = folder;
    return true;
}

}  // namespace engine
