/*
 * Computes SHA-256 digests with libsodium and spells them as lowercase hex, over bytes in memory
 * or over a file streamed through a fixed 64 KiB buffer, so a large file needs no more memory than
 * a small one.
 */
#include "engine/assets/Sha256.h"

#include <sodium.h>

#include <array>
#include <fstream>

namespace engine {
namespace {

std::string Hex(const unsigned char (&digest)[crypto_hash_sha256_BYTES]) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(sizeof digest * 2);
    for (unsigned char b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 0xF];
    }
    return hex;
}

}  // namespace

std::string Sha256Hex(std::span<const unsigned char> bytes) {
    // libsodium's SHA-256 needs no sodium_init: it keeps no state and never fails.
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    return Hex(digest);
}

bool Sha256File(const std::filesystem::path& path, std::string& hexOut) {
    hexOut.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::array<char, 64 * 1024> buffer;
    // The last read usually comes up short and sets eof and fail together; gcount still counts its
    // bytes, so they are hashed before the loop ends.
    while (in) {
        in.read(buffer.data(), buffer.size());
        const std::streamsize got = in.gcount();
        if (got > 0) crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()), static_cast<size_t>(got));
    }
    // Reaching the end is normal; bad marks a real read error, and hexOut is still empty then.
    if (in.bad()) return false;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    hexOut = Hex(digest);
    return true;
}

}  // namespace engine
