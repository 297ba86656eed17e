// In this file:
//   file helpers        ReadSmall, Trim, SyncPath, WriteSynced, IsVersionFolderName
//   names and versions  CompareVersions, IsSafeFileName, ManifestFileName, SignatureFileName, Url
//   local state         PrepareLocal, DropCurrent, SetInstalled, DownloadBytes, DoneBytes
//   the steps           StartVersion, StartManifest, CheckManifest, StartDownload, FinishFile
//   driving             Poll (once a frame), Switch (the finished version becomes the package)
#include "engine/assets/PackageUpdater.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
// Written beside the pointer it replaces, so the rename in Switch stays inside one folder.
constexpr const char* kPointerTmp = "current.tmp";
constexpr const char* kStaging = "staging";
constexpr const char* kFetch = "fetch";
constexpr const char* kManifestFile = "manifest.json";
constexpr const char* kSignatureFile = "manifest.sig";
// CompareVersions accepts at most 32 characters, so 64 leaves room for a line end or blanks around
// the version.
constexpr std::uint64_t kVersionFileCap = 64;
constexpr std::uint64_t kPointerCap = 64;
// An Ed25519 signature is 64 bytes, or 128 hex digits; the rest is room for a line end.
constexpr std::uint64_t kSignatureFileCap = 256;
// No content file comes near this; it keeps the totals shown to the player far from overflow.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

// Empty when missing, not a regular file (a FIFO would block start-up) or larger than `cap`;
// every caller reads empty as absent or damaged.
std::string ReadSmall(const fs::path& file, std::uint64_t cap) {
    std::string text, why;
    // The reason is dropped here; TrustedVersion, which reports it, calls ReadRegularFile itself.
    if (!ReadRegularFile(file, static_cast<std::size_t>(cap), text, why)) return {};
    return text;
}

std::string Trim(std::string s) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
    // For text that is all blanks the first loop has already emptied the string, so this is
    // substr(0) of an empty string, which is valid and gives an empty result.
    return s.substr(i);
}

// Flushes a file or folder to the disk, so a rename after it never points at missing bytes.
bool SyncPath(const fs::path& path, bool directory) {
    // A folder has to be synced as well as its files: renames and removals are changes to the
    // folder, and syncing a file does not make them durable.
    const int fd = ::open(path.c_str(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Made with CreateFreshFile, so a link planted under the name is replaced, not followed.
bool WriteSynced(const fs::path& file, const std::string& text) {
    std::string error;
    const int fd = CreateFreshFile(file, error, 0644);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // The close stands first in the condition so that the descriptor is released even when the
    // write or the sync failed.
    return ::close(fd) == 0 && ok;
}

// Accepts "v1.0.2" but not "v", "current", "staging" or "fetch". PrepareLocal relies on both sides
// of this: it deletes folders by this pattern, and it joins the pointer's text to the cache path
// only when it matches. With no slash possible, the name stays a direct child of the cache folder.
// A version has at most 32 characters, so its folder name has at most 33 and fits the limit of 40.
bool IsVersionFolderName(const std::string& name) {
    return name.size() > 1 && name.size() <= 40 && name[0] == 'v' &&
           std::all_of(name.begin() + 1, name.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

PackageUpdater::PackageUpdater(std::string package, UpdateSettings settings, fs::path cacheFolder, fs::path shippedRoot)
    : _package(std::move(package)), _settings(std::move(settings)), _cache(std::move(cacheFolder)), _shipped(std::move(shippedRoot)) {}

PackageUpdater::~PackageUpdater() = default;

// Splits both texts at the dots and compares the numbers from left to right, so "1.10" is above
// "1.9" although it sorts lower as text. An empty part refuses the whole text, which rules out "",
// "1." and "1..2". Poll also uses this as the test of whether a fetched text is a version at all.
std::optional<int> PackageUpdater::CompareVersions(std::string_view a, std::string_view b) {
    const auto parts = [](std::string_view v, std::vector<unsigned long long>& out) {
        if (v.empty() || v.size() > 32) return false;
        size_t start = 0;
        while (true) {
            const size_t dot = v.find('.', start);
            const std::string_view part = v.substr(start, dot == v.npos ? v.npos : dot - start);
            // With at most nine digits, stoull below can neither overflow nor throw.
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
    // Missing parts count as zero: "1.2" becomes {1, 2, 0} beside "1.2.0", and the two compare
    // equal.
    x.resize(n, 0);
    y.resize(n, 0);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Counts the bytes since the last slash in `part`, because a name may fit the total limit and
// still hold one part that is too long for a folder entry.
bool PackageUpdater::IsSafeFileName(std::string_view path) {
    if (path.size() > 1024 || !Manifest::IsSafePath(path)) return false;
    size_t part = 0;
    for (char c : path) {
        // Without the cast, bytes from 0x80 up are negative where char is signed, and UTF-8 names
        // would be refused as control characters.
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
// Neither package nor version is part of the name, so versions that share a file's bytes also
// share its address.
std::string PackageUpdater::ContentFileName(const std::string& sha256) { return "files/" + sha256; }

// Meant for a transfer that is done but not ok. Several flags can describe one failure, so the
// order decides: a transfer over its cap is TooLarge whatever its HTTP code was. What matches
// nothing else ends as Network.
PackageUpdater::Fault PackageUpdater::TransferFault(const HttpDownloader::Status& st) {
    if (st.overCap) return Fault::TooLarge;
    if (st.writeFailed) return Fault::Disk;
    if (st.tlsFailed) return Fault::Tls;
    if (st.redirectRefused) return Fault::Redirect;
    if (st.httpCode >= 400) return Fault::Http;
    return st.timedOut ? Fault::Timeout : Fault::Network;
}

// Each step gets its own downloader, and assigning it to _http destroys the one before. Job
// numbers are therefore valid only within the step that added them.
std::unique_ptr<HttpDownloader> PackageUpdater::NewDownloader() const {
    return std::make_unique<HttpDownloader>(HttpDownloader::Limits{_settings.connectTimeoutSeconds, _settings.lowSpeedBytesPerSecond,
                                                                   _settings.lowSpeedSeconds, _settings.maxTransfers});
}

// At least one second is given, so a zero or negative setting does not fail a step at once. The
// steady clock keeps the deadline unaffected when the system time is changed.
void PackageUpdater::StartClock(std::int64_t extraSeconds) {
    _stepSeconds = std::max<std::int64_t>(1, _settings.stepTimeoutSeconds) + extraSeconds;
    _deadline = std::chrono::steady_clock::now() + std::chrono::seconds(_stepSeconds);
}

// Leaves _fault as the step's start cleared it, so a Poll after this returns Done; the caller must
// not take that as the step having completed.
void PackageUpdater::Cancel() {
    if (_http) _http->Cancel();
    _phase = Phase::Idle;
}

// FinishFile gives a download this name only after checking its size and hash; until then the
// bytes lie under the same name with ".part" added.
fs::path PackageUpdater::Staged(const std::string& sha) const { return _cache / kStaging / sha; }

std::string PackageUpdater::Url(const std::string& name) const {
    std::string base = _settings.url;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + name;
}

// Ends the running step: with the phase Idle and a fault set, later Polls return Failed until
// another step starts. The strings are taken by value because callers pass text out of a
// transfer's status, and the copy must exist before Cancel touches the downloader.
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
    // A pointer still under its temporary name was never made current, so nothing refers to it.
    fs::remove(_cache / kPointerTmp, ec);
    const std::string current = Trim(ReadSmall(_cache / kPointer, kPointerCap));
    std::string why = "it is not a version folder";
    // The name test comes first, so only text that is a plain version folder name is joined to the
    // cache path. `why` keeps its initial text when that test fails, and TrustedVersion replaces
    // it otherwise.
    const bool valid = IsVersionFolderName(current) && TrustedVersion(_cache / current, current, why);
    // Version folders not in use are what an interrupted switch or an old version left behind.
    for (auto it = fs::directory_iterator(_cache, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // With a valid "v2", the folders v1 and v3 go and v2 stays; without a valid version all
        // version folders go. The staging folder does not match the pattern, so finished downloads
        // and parts survive for the next update.
        if (IsVersionFolderName(name) && (!valid || name != current)) {
            std::error_code rm;
            fs::remove_all(it->path(), rm);
        }
    }
    if (valid) return _cache / current;
    // Looks at the entry itself without following it, so a link that leads nowhere still counts as
    // present. On a first start there is no pointer, and the shipped package is used without a
    // warning.
    if (fs::symlink_status(_cache / kPointer, ec).type() != fs::file_type::not_found) {
        Log::Warning(kTag, _package + ": the cached version '" + current.substr(0, 40) + "' is not used (" + why +
                               "); the shipped package is used and the update fetched again");
        // A folder planted as the pointer would block every later switch's rename.
        fs::remove_all(_cache / kPointer, ec);
        SyncPath(_cache, true);
    }
    return _shipped;
}

// Repeats at each start the checks the manifest passed when it was downloaded, since the folder
// may have changed on the disk in between. Only the files behind the required templates are read
// and hashed here, not the whole package.
bool PackageUpdater::TrustedVersion(const fs::path& folder, const std::string& name, std::string& why) const {
    std::string text, sig, reason;
    if (!ReadRegularFile(folder / kManifestFile, static_cast<std::size_t>(_settings.maxManifestBytes), text, reason)) {
        why = "its manifest " + reason;
        return false;
    }
    if (!ReadRegularFile(folder / kSignatureFile, kSignatureFileCap, sig, reason)) {
        why = "its manifest signature " + reason;
        return false;
    }
    // Needed only for the call; the caller here reports `why` and has no use for the kind of
    // fault.
    Fault fault = Fault::None;
    auto m = CheckSigned(text, Trim(sig), (folder / kManifestFile).string(), why, fault);
    if (!m) return false;
    // Compared as text, not as versions: a manifest for "2.0" does not fit the folder "v2". This
    // also stops a correctly signed manifest of another version from passing under this folder's
    // name.
    if ("v" + m->version != name) {
        why = "its manifest is for version '" + m->version + "'";
        return false;
    }
    // What the game opens first must read back as signed: a flipped byte there is a dead start.
    for (const std::string& location : _required) {
        // CheckSigned has already refused a manifest that lacks a required template, which is why
        // the result is used without a null check.
        const Manifest::File* f = m->FindTemplate(location);
        std::string bytes, hex;
        // The extra byte lets a file that is one byte too long be read and then caught by the size
        // comparison: for a listed size of 100 the cap is 101. CheckSigned limits the size to
        // kMaxFileBytes, so the addition cannot overflow.
        if (!ReadRegularFile(folder / f->path, static_cast<std::size_t>(f->size) + 1, bytes, reason)) {
            why = "'" + f->path + "' " + reason;
            return false;
        }
        hex = Sha256Hex({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
        if (bytes.size() != f->size || hex != f->sha256) {
            why = "'" + f->path + "' does not match its manifest";
            return false;
        }
    }
    return true;
}

// Works from its arguments alone and touches no updater's members. The pointer is read first
// because a switch may have happened since the file was opened: if it now names v3, a complaint
// about v2 changes nothing. Only the pointer is removed; the folder itself stays until the next
// PrepareLocal, so this run can go on reading from it.
void PackageUpdater::DropVersion(const fs::path& cacheFolder, const std::string& folderName, const std::string& why) {
    if (Trim(ReadSmall(cacheFolder / kPointer, kPointerCap)) != folderName) return;
    std::error_code ec;
    fs::remove(cacheFolder / kPointer, ec);
    SyncPath(cacheFolder, true);
    Log::Warning(kTag, cacheFolder.filename().string() + ": the cached version '" + folderName + "' is dropped (" + why +
                           "); the next start uses the shipped package and fetches the update again");
}

// Removes the pointer whatever it names. _installed and _installedRoot go on describing the
// dropped version until SetInstalled is called with another folder.
void PackageUpdater::DropCurrent() {
    std::error_code ec;
    fs::remove(_cache / kPointer, ec);
    SyncPath(_cache, true);
}

// CheckManifest needs this done first: the version set here is the lowest it accepts, and the
// files are what it can reuse. When loading fails, the previous package stays set.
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

// Adds the bytes of transfers under way to those of finished files. With a finished file of 100
// bytes and another at 20 of 50, the result is 120.
std::int64_t PackageUpdater::DoneBytes() const {
    std::int64_t bytes = _doneBytes;
    if (_http && _phase == Phase::Download)
        for (size_t i = 0; i < _jobs.size(); ++i)
            if (!_finished[i]) bytes += static_cast<std::int64_t>(_http->Get(_jobs[i]).bytes);
    return bytes;
}

void PackageUpdater::StartVersion() {
    // Poll reads Idle with no fault as Done, so a fault from an earlier try must be cleared before
    // the step starts.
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
    _http = NewDownloader();
    _jobA = _http->Add({Url(VersionFileName(_package)), _cache / kFetch / "version", kVersionFileCap, false});
    StartClock(0);
    _phase = Phase::Version;
}

void PackageUpdater::StartManifest() {
    _fault = Fault::None;
    _error.clear();
    _errorFile.clear();
    // The version step has to finish first: it sets _remoteVersion, from which both file names
    // below are built.
    if (_remoteVersion.empty()) return Fail(Fault::BadManifest, "no version was fetched");
    _http = NewDownloader();
    // The cap is the one TrustedVersion reads with, so a manifest accepted here is not too long to
    // be read at the next start under the same settings.
    _jobA = _http->Add({Url(ManifestFileName(_package, _remoteVersion)), _cache / kFetch / "manifest.json",
                        _settings.maxManifestBytes, false});
    _jobB = _http->Add({Url(SignatureFileName(_package, _remoteVersion)), _cache / kFetch / "manifest.sig", kSignatureFileCap, false});
    StartClock(0);
    _phase = Phase::Manifest;
}

// Shared by the update and by the check of the cached version. `fault` is set ahead of each group
// of checks, so a plain return of nullopt already carries the right kind: BadSignature up to the
// verification, BadManifest after it.
std::optional<Manifest> PackageUpdater::CheckSigned(const std::string& text, const std::string& sigHex, const std::string& name,
                                                    std::string& error, Fault& fault) const {
    std::vector<unsigned char> sig;
    fault = Fault::BadSignature;
    if (_settings.publicKeyPem.empty()) {
        error = "no update key is set (update.json or --update-key); the manifest cannot be trusted";
        return std::nullopt;
    }
    if (!FromHex(sigHex, sig)) {
        error = "the signature file is not hex";
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Verified over the exact bytes received and before parsing, so the parser sees only text
    // signed with the update key.
    if (!Ed25519Verify(_settings.publicKeyPem, {bytes, text.size()}, sig, error)) return std::nullopt;

    // Signed by us: still checked, a mistake in publishing must not reach the disk.
    fault = Fault::BadManifest;
    auto m = Manifest::Parse(text, name, error);
    if (!m) return std::nullopt;
    if (m->package != _package) {
        error = "the manifest is for package '" + m->package + "'";
        return std::nullopt;
    }
    for (auto& f : m->files) {
        // The two manifest names are reserved because Switch writes them into the same folder
        // after the content, and would overwrite a package file of that name.
        if (!IsSafeFileName(f.path) || f.path == kManifestFile || f.path == kSignatureFile) {
            error = "the manifest names a file that may not be written: '" + f.path.substr(0, 80) + "'";
            return std::nullopt;
        }
        if (f.size > kMaxFileBytes) {
            error = "the manifest lists '" + f.path + "' with " + std::to_string(f.size) + " bytes, more than a package file may have";
            return std::nullopt;
        }
    }
    // A version that would start to an empty window at every start.
    if (m->files.empty()) {
        error = "the manifest lists no files";
        return std::nullopt;
    }
    if (const std::string missing = m->MissingTemplate(_required); !missing.empty()) {
        error = "the manifest lacks '" + missing + "', which the game opens at start";
        return std::nullopt;
    }
    return m;
}

// Decides whether the fetched version may be installed and fills _toDownload with what it lacks.
// The members for the remote version are set only after every check has passed. The failures below
// that do not set `fault` keep the BadManifest that CheckSigned left there.
bool PackageUpdater::CheckManifest(std::string& error, Fault& fault) {
    const std::string text = ReadSmall(_cache / kFetch / "manifest.json", _settings.maxManifestBytes);
    const std::string sigHex = Trim(ReadSmall(_cache / kFetch / "manifest.sig", kSignatureFileCap));
    auto m = CheckSigned(text, sigHex, ManifestFileName(_package, _remoteVersion), error, fault);
    if (!m) return false;
    // The texts must be identical: "2.0" published with a manifest for "2" is refused, although
    // CompareVersions calls them equal.
    if (m->version != _remoteVersion) {
        error = "the manifest is for version '" + m->version + "', not the published '" + _remoteVersion + "'";
        return false;
    }
    // An installed package without a version counts as "0", so any published version is at least
    // as new.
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
    // From here on an equal version is a success with an empty download list; the hashing of
    // installed files is skipped for it.
    _upToDate = *order == 0;
    _remote = std::move(*m);
    _remoteText = text;
    _remoteSignature = sigHex;

    // What is neither installed (same hash) nor already staged must be downloaded.
    // An installed file is reused only when its bytes still match: one changed on the disk since
    // it was installed is downloaded like a new one.
    std::map<std::string, const Manifest::File*> installed;
    // When several installed files have the same content, the first path stands for all of them.
    for (auto& f : _installed.files) installed.emplace(f.sha256, &f);
    std::set<std::string> local;
    if (!_upToDate)
        for (auto& f : _remote.files) {
            auto it = installed.find(f.sha256);
            std::string hex;
            if (it != installed.end() && Sha256File(_installedRoot / it->second->path, hex) && hex == f.sha256) local.insert(f.sha256);
        }
    std::set<std::string> wanted;
    _toDownload.clear();
    if (_upToDate) return true;
    for (auto& f : _remote.files) {
        // The insert fails for a hash already seen, so content listed under two paths is fetched
        // once; Switch copies it to both.
        if (local.contains(f.sha256) || !wanted.insert(f.sha256).second) continue;
        std::error_code ec;
        std::string hex;
        const fs::path staged = Staged(f.sha256);
        // The cheap tests come first, so a file is hashed only when its size already fits.
        if (fs::is_regular_file(staged, ec) && fs::file_size(staged, ec) == f.size && Sha256File(staged, hex) && hex == f.sha256)
            continue;
        _toDownload.push_back(f);
    }
    return true;
}

// _jobs, _finished and _toDownload run in parallel by index, so _toDownload must not change while
// the step runs. With nothing to download, the first Poll within the deadline returns Done.
void PackageUpdater::StartDownload() {
    _fault = Fault::None;
    _error.clear();
    _errorFile.clear();
    std::error_code ec;
    fs::create_directories(_cache / kStaging, ec);
    _http = NewDownloader();
    // The whole download may take as long as its size at the slowest average rate still useful.
    StartClock(DownloadBytes() / std::max<std::int64_t>(1, _settings.minAverageBytesPerSecond));
    _jobs.clear();
    _finished.assign(_toDownload.size(), false);
    _doneCount = 0;
    _doneBytes = 0;
    for (size_t i = 0; i < _toDownload.size(); ++i) {
        const Manifest::File& f = _toDownload[i];
        // Verified by an earlier try of this run: not fetched again.
        if (fs::is_regular_file(Staged(f.sha256), ec)) {
            // A placeholder that keeps the later job numbers at the index of their file.
            _jobs.push_back(-1);
            _finished[i] = true;
            ++_doneCount;
            _doneBytes += static_cast<std::int64_t>(f.size);
            continue;
        }
        fs::path part = Staged(f.sha256);
        // Appends to the file name itself; the / operator would make a folder of it.
        part += ".part";
        // The size in the signed manifest is the cap, so a server sending more than was promised
        // is cut off.
        _jobs.push_back(_http->Add({Url(ContentFileName(f.sha256)), part, f.size, true}));
    }
    _phase = Phase::Download;
}

// Checks one completed transfer and moves it into place. On failure it has already called Fail,
// which stops the other transfers too, so the caller only has to return. Files finished earlier
// remain staged for a retry.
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
    // Source and target are in the same folder, so the final name appears at once with its whole
    // content.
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

// Moves the transfers on, then looks at the running step. A finished step goes back to Idle
// without a fault, so further calls keep returning Done until the next step is started.
PackageUpdater::Result PackageUpdater::Poll(int waitMs) {
    if (_phase == Phase::Idle) return _fault == Fault::None ? Result::Done : Result::Failed;
    _http->Poll(waitMs);
    // Tested before the results, so a step whose last bytes arrive after the deadline still fails.
    if (std::chrono::steady_clock::now() > _deadline) {
        const std::string file = _phase == Phase::Version    ? VersionFileName(_package)
                                 : _phase == Phase::Manifest ? ManifestFileName(_package, _remoteVersion)
                                                             : std::string();
        Fail(Fault::Timeout, "the step took more than " + std::to_string(_stepSeconds) + " s; given up", file);
        return Result::Failed;
    }
    switch (_phase) {
        case Phase::Version: {
            const auto& st = _http->Get(_jobA);
            if (!st.done) return Result::Running;
            if (!st.ok) {
                Fail(TransferFault(st), st.error, VersionFileName(_package));
                return Result::Failed;
            }
            const std::string v = Trim(ReadSmall(_cache / kFetch / "version", kVersionFileCap));
            // Any version would do for comparison; only whether the text parses matters. It must
            // be checked before it is stored, because it becomes part of addresses, and digits and
            // dots cannot alter their path.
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
            // Either failure ends the step at once, without waiting for the other transfer.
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
            // Each file is checked as soon as its transfer ends, while the others are still
            // running.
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

// Copies everything into a new folder, syncs it, and only then moves the pointer, so a stop at any
// earlier point leaves the old version in use. Failures are returned through `error` and _fault
// without going through Fail. Disk is the default fault, and damaged content overrides it.
bool PackageUpdater::Switch(fs::path& newRoot, std::string& error) {
    _fault = Fault::Disk;
    std::error_code ec;
    const std::string name = "v" + _remote.version;
    const fs::path folder = _cache / name;
    const fs::path oldRoot = _installedRoot;
    std::map<std::string, fs::path> installedByHash;
    for (auto& f : _installed.files) installedByHash.emplace(f.sha256, _installedRoot / f.path);

    // The next step empties the target folder, which here would be the package in use.
    if (folder == oldRoot) {
        error = "version " + _remote.version + " is already in use";
        return false;
    }
    // An earlier switch to the same version may have stopped halfway; its files must not mix with
    // the new ones.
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
                // Put on the download list so that a retry fetches it.
                _toDownload.push_back(f);
                _fault = Fault::Damaged;
                return false;
            }
            source = it->second;
        }
        const fs::path target = folder / fs::path(f.path);
        fs::create_directories(target.parent_path(), ec);
        // Copied, not moved: one staged file may serve several paths, and a switch that fails
        // later can be tried again from the same staged files.
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (ec || !SyncPath(target, false)) {
            error = "'" + f.path + "' cannot be written: " + (ec ? ec.message() : std::string("sync failed"));
            return false;
        }
        // Every byte of the new version is checked before it is made current: an installed file
        // copied over may have been changed since it was checked, a staged one since its download.
        std::string hex;
        if (!Sha256File(target, hex) || hex != f.sha256 || fs::file_size(target, ec) != f.size) {
            error = "'" + f.path + "' does not match its SHA-256 after copying from " + source.string();
            // Fetched again by the download step the retry goes through.
            if (source.parent_path() == _cache / kStaging) fs::remove(source, ec);
            else if (std::none_of(_toDownload.begin(), _toDownload.end(), [&](auto& d) { return d.sha256 == f.sha256; }))
                _toDownload.push_back(f);
            _fault = Fault::Damaged;
            return false;
        }
    }
    // The manifest is kept as the server signed it, with its signature: a start checks both.
    if (!WriteSynced(folder / kManifestFile, _remoteText) || !WriteSynced(folder / kSignatureFile, _remoteSignature + "\n") ||
        !SyncPath(folder, true)) {
        error = "the new manifest cannot be written";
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
    // The next manifest step now compares and reuses files against the new version, without
    // another SetInstalled.
    _installed = _remote;
    _installedRoot = folder;
    _fault = Fault::None;
    newRoot = folder;
    return true;
}

}  // namespace engine
