/*
 * Turns a built package folder into a signed version in a served folder, and creates the key pair
 * such signing needs. Publishing runs in two stages: checks that only read the package, the key
 * file and the served version, then writes that begin with the files folder. Package files are
 * stored under names derived from their SHA-256, so versions share unchanged content and only the
 * manifest ties a path to its bytes. The version file links one run to the next: it is written at
 * the end and read back to refuse a version that does not go up.
 */
#include "Publisher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/assets/Ed25519.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/PackageUpdater.h"
#include "engine/assets/Sha256.h"
#include "engine/assets/UpdateSettings.h"
#include "engine/core/FileWrite.h"

namespace fs = std::filesystem;
using engine::PackageUpdater;

bool Publish(const PublishOptions& o, std::string& error) {
    // Comparing with "0" only tests the syntax: the result is empty when the version cannot be
    // parsed, and the order itself is ignored here.
    if (!PackageUpdater::CompareVersions(o.version, "0")) {
        error = "--version must be whole numbers joined by dots (\"2\", \"1.4.0\"), got '" + o.version + "'";
        return false;
    }
    auto manifest = engine::Manifest::Load(o.package / "manifest.json", error);
    if (!manifest) return false;
    if (!manifest->Verify(o.package, error)) {
        error = "the package does not match its manifest: " + error;
        return false;
    }
    for (auto& f : manifest->files) {
        if (!PackageUpdater::IsSafeFileName(f.path)) {
            error = "'" + f.path + "' is not a name the game accepts in an update";
            return false;
        }
    }
    if (manifest->files.empty()) {
        error = "the package's manifest lists no files; the game could not start from it";
        return false;
    }
    if (const std::string missing = manifest->MissingTemplate(o.required); !missing.empty()) {
        error = "the package has no template '" + missing + "', which the game opens at start";
        return false;
    }
    // The key is read before the first write, so an unreadable key file leaves the served folder
    // untouched.
    std::string pem;
    if (!engine::UpdateSettings::ReadKeyFile(o.key, pem, error)) return false;

    // Published versions only go up: refuse to announce one not above what the folder serves.
    const fs::path versionFile = o.out / PackageUpdater::VersionFileName(manifest->package);
    std::error_code ec;
    if (fs::exists(versionFile, ec)) {
        std::ifstream in(versionFile, std::ios::binary);
        std::string served((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        while (!served.empty() && (served.back() == '\n' || served.back() == '\r' || served.back() == ' ')) served.pop_back();
        const auto order = PackageUpdater::CompareVersions(o.version, served);
        // Zero is refused too: with "1.4.0" served, publishing "1.4.0" again stops here.
        if (order && *order <= 0) {
            error = "version " + o.version + " is not above the served version " + served;
            return false;
        }
    }

    fs::create_directories(o.out / "files", ec);
    if (ec) {
        error = (o.out / "files").string() + ": cannot be made (" + ec.message() + ")";
        return false;
    }
    for (auto& f : manifest->files) {
        const fs::path target = o.out / PackageUpdater::ContentFileName(f.sha256);
        std::string hex;
        // An existing file is hashed again rather than accepted by name, so a damaged one is
        // replaced. Two package paths with equal bytes share one target, and the second is skipped
        // here.
        if (fs::is_regular_file(target, ec) && engine::Sha256File(target, hex) && hex == f.sha256) continue;
        fs::path tmp = target;
        tmp += ".tmp";
        fs::copy_file(o.package / f.path, tmp, fs::copy_options::overwrite_existing, ec);
        // The rename within one folder means the final name does not show a half-copied file; ec
        // carries the failure of either step.
        if (!ec) fs::rename(tmp, target, ec);
        if (ec) {
            error = "'" + f.path + "' cannot be copied (" + ec.message() + ")";
            return false;
        }
    }

    engine::Manifest published = *manifest;
    published.version = o.version;
    // The signature covers these exact bytes, so the same string must be both signed and written;
    // serialising again after a change would break verification.
    const std::string text = published.ToJson();
    std::vector<unsigned char> signature;
    if (!engine::Ed25519Sign(pem, {reinterpret_cast<const unsigned char*>(text.data()), text.size()}, signature, error)) {
        error = o.key.string() + ": " + error;
        return false;
    }
    // The && chain stops at the first failed write, leaving the version file as it was.
    return engine::WriteFileAtomically(o.out / PackageUpdater::ManifestFileName(published.package, o.version), text, error) &&
           engine::WriteFileAtomically(o.out / PackageUpdater::SignatureFileName(published.package, o.version), engine::ToHex(signature) + "\n", error) &&
           engine::WriteFileAtomically(versionFile, o.version + "\n", error);
}

bool WriteNewKeyPair(const fs::path& privateKey, const fs::path& publicKey, std::string& error) {
    std::string priv, pub;
    if (!engine::Ed25519Generate(priv, pub, error)) return false;
    std::error_code ec;
    if (fs::exists(privateKey, ec)) {
        error = privateKey.string() + " exists; refusing to overwrite a key";
        return false;
    }
    // Made readable by its owner only from the start, and never over an existing file.
    const int fd = ::open(privateKey.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // A short write counts as failure, since a truncated PEM is no usable key.
    const bool written = fd >= 0 && ::write(fd, priv.data(), priv.size()) == static_cast<ssize_t>(priv.size());
    if (fd >= 0) ::close(fd);
    if (!written) {
        error = privateKey.string() + ": cannot be written";
        return false;
    }
    std::ofstream out(publicKey, std::ios::binary | std::ios::trunc);
    out << pub;
    if (!out) {
        error = publicKey.string() + ": cannot be written";
        return false;
    }
    return true;
}
