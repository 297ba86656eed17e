/*
 * Computes SHA-256 digests as lowercase hex with OpenSSL, for bytes in memory and for files. Both
 * functions take a DigestContext through Begin, Update and Finish in that order, a file in chunks
 * of 64 KiB.
 */
#include "engine/assets/Sha256.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

namespace engine {
namespace {

struct DigestContext {
    struct Free {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> ctx{EVP_MD_CTX_new()};

    // Catches a context that could not be allocated, so Update and Finish may use it unchecked
    // once this has returned true.
    bool Begin() { return ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1; }
    bool Update(const void* data, size_t n) { return EVP_DigestUpdate(ctx.get(), data, n) == 1; }
    bool Finish(std::string& hexOut) {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &len) != 1) return false;
        static constexpr char kHex[] = "0123456789abcdef";
        hexOut.clear();
        hexOut.reserve(len * 2);
        for (unsigned int i = 0; i < len; ++i) {
            // High half first: byte 0x3A gives "3a", so the 32 digest bytes become 64 characters.
            hexOut += kHex[digest[i] >> 4];
            hexOut += kHex[digest[i] & 0xF];
        }
        return true;
    }
};

}  // namespace

std::string Sha256Hex(std::span<const unsigned char> bytes) {
    DigestContext d;
    std::string hex;
    // Only an out-of-memory OpenSSL fails here; an empty string never equals a real digest.
    if (!d.Begin() || !d.Update(bytes.data(), bytes.size()) || !d.Finish(hex)) hex.clear();
    return hex;
}

bool Sha256File(const std::filesystem::path& path, std::string& hexOut) {
    hexOut.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    DigestContext d;
    if (!d.Begin()) return false;
    std::array<char, 64 * 1024> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        // The last read usually falls short and sets the fail bit, but the bytes it did get must
        // still be hashed.
        const std::streamsize got = in.gcount();
        if (got > 0 && !d.Update(buffer.data(), static_cast<size_t>(got))) return false;
    }
    // Reaching the end also sets the fail bit, so only bad() marks a real read error.
    if (in.bad()) return false;
    std::string hex;
    if (!d.Finish(hex)) return false;
    hexOut = std::move(hex);
    return true;
}

}  // namespace engine
