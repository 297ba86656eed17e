/*
 * Signs and verifies byte ranges with Ed25519 keys held as PEM text, makes new key pairs, and
 * converts bytes to and from hex. Reading a key goes from PEM to DER by base64, then compares the
 * DER with fixed prefixes and exact lengths instead of parsing ASN.1, so a key encoded in another
 * way is refused. Generating runs the same path backwards with the same prefixes, which keeps the
 * written keys readable here. The sign, verify and generate functions start libsodium through
 * Ready first and report failure as false plus a message.
 */
#include "engine/assets/Ed25519.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace engine {
namespace {

// The DER around a raw Ed25519 key, as every tool writes it (RFC 8410): SubjectPublicKeyInfo for
// the public key, PKCS#8 for the private key's 32-byte seed, with or without the public key after.
constexpr std::array<unsigned char, 12> kPublicPrefix{0x30, 0x2a, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x03, 0x21, 0x00};
constexpr std::array<unsigned char, 16> kPrivatePrefix{0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                                                       0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};
// Both private prefixes are 16 bytes long, so the seed sits at bytes 16 to 47 in either form and
// one copy serves both.
constexpr std::array<unsigned char, 16> kPrivateWithPublicPrefix{0x30, 0x51, 0x02, 0x01, 0x01, 0x30, 0x05, 0x06,
                                                                 0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};
constexpr std::array<unsigned char, 3> kPublicTag{0x81, 0x21, 0x00};  // [1] BIT STRING after the seed
// The algorithm identifier (1.3.101.112), by which any other kind of key is told apart.
constexpr std::array<unsigned char, 7> kAlgorithm{0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70};

using Seed = std::array<unsigned char, crypto_sign_SEEDBYTES>;
using PublicKey = std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>;

// sodium_init returns 0 the first time, 1 when the library is already running and -1 on failure,
// so only a negative result is an error and this can run before every operation.
bool Ready(std::string& error) {
    if (sodium_init() < 0) {
        error = "the crypto library did not start";
        return false;
    }
    return true;
}

template <size_t N>
bool StartsWith(const std::vector<unsigned char>& der, const std::array<unsigned char, N>& prefix, size_t at = 0) {
    return der.size() >= at + N && std::equal(prefix.begin(), prefix.end(), der.begin() + static_cast<std::ptrdiff_t>(at));
}

bool Contains(const std::vector<unsigned char>& der, const std::array<unsigned char, 7>& what) {
    return std::search(der.begin(), der.end(), what.begin(), what.end()) != der.end();
}

// The bytes of the one "-----BEGIN label-----" block of `pem`; false if there is none or its
// base64 does not decode.
bool ReadPem(std::string_view pem, std::string_view label, std::vector<unsigned char>& der) {
    const std::string begin = "-----BEGIN " + std::string(label) + "-----";
    const std::string end = "-----END " + std::string(label) + "-----";
    const size_t from = pem.find(begin);
    if (from == std::string_view::npos) return false;
    const size_t bodyAt = from + begin.size();
    const size_t to = pem.find(end, bodyAt);
    if (to == std::string_view::npos) return false;
    const std::string_view body = pem.substr(bodyAt, to - bodyAt);
    der.assign(body.size(), 0);
    size_t len = 0;
    // Spaces and line ends are skipped. With no end pointer passed, libsodium fails on any other
    // leftover character, so a block with trailing junk is refused.
    if (sodium_base642bin(der.data(), der.size(), body.data(), body.size(), " \t\r\n", &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    der.resize(len);
    return true;
}

std::string WritePem(std::string_view label, const std::vector<unsigned char>& der) {
    // The encoded length includes the terminating NUL: 44 bytes of DER give 61, and the resize
    // below cuts the string to its 60 characters so that no NUL lands in the PEM.
    std::string b64(sodium_base64_ENCODED_LEN(der.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(b64.data(), b64.size(), der.data(), der.size(), sodium_base64_VARIANT_ORIGINAL);
    b64.resize(b64.find('\0'));
    std::string out = "-----BEGIN " + std::string(label) + "-----\n";
    for (size_t i = 0; i < b64.size(); i += 64) out += b64.substr(i, 64) + "\n";
    return out + "-----END " + std::string(label) + "-----\n";
}

bool ReadPublicKey(const std::string& pem, PublicKey& key, std::string& error) {
    std::vector<unsigned char> der;
    if (!ReadPem(pem, "PUBLIC KEY", der)) {
        error = "not a PEM public key";
        return false;
    }
    // Exactly 12 + 32 = 44 bytes are needed, so neither a truncated key nor one with extra bytes
    // reaches the fixed-size copy.
    if (der.size() != kPublicPrefix.size() + key.size() || !StartsWith(der, kPublicPrefix)) {
        error = Contains(der, kAlgorithm) ? "not a PEM public key" : "the public key is not an Ed25519 key";
        return false;
    }
    std::copy(der.begin() + kPublicPrefix.size(), der.end(), key.begin());
    return true;
}

bool ReadPrivateKey(const std::string& pem, Seed& seed, std::string& error) {
    std::vector<unsigned char> der;
    if (!ReadPem(pem, "PRIVATE KEY", der)) {
        error = "not a PEM private key";
        return false;
    }
    // The seed ends at 16 + 32 = 48. The plain form stops there; the longer one adds a 3-byte tag
    // and the 32-byte public key, 83 in all. That public key is not used: Ed25519Sign derives it
    // again from the seed.
    const size_t seedEnd = kPrivatePrefix.size() + seed.size();
    const bool plain = der.size() == seedEnd && StartsWith(der, kPrivatePrefix);
    const bool withPublic = der.size() == seedEnd + kPublicTag.size() + crypto_sign_PUBLICKEYBYTES &&
                            StartsWith(der, kPrivateWithPublicPrefix) && StartsWith(der, kPublicTag, seedEnd);
    if (!plain && !withPublic) {
        sodium_memzero(der.data(), der.size());
        error = Contains(der, kAlgorithm) ? "not a PEM private key" : "the private key is not an Ed25519 key";
        return false;
    }
    std::copy(der.begin() + kPrivatePrefix.size(), der.begin() + static_cast<std::ptrdiff_t>(seedEnd), seed.begin());
    // The DER holds the seed in clear, so it is wiped before the vector frees its memory;
    // sodium_memzero is not optimised away as a plain memset may be.
    sodium_memzero(der.data(), der.size());
    return true;
}

}  // namespace

bool Ed25519Verify(const std::string& publicKeyPem, std::span<const unsigned char> data,
                   std::span<const unsigned char> signature, std::string& error) {
    if (!Ready(error)) return false;
    PublicKey key;
    if (!ReadPublicKey(publicKeyPem, key, error)) return false;
    // libsodium takes the signature as a bare pointer and reads 64 bytes from it, so the length
    // has to be checked here.
    if (signature.size() != crypto_sign_BYTES) {
        error = "the signature is " + std::to_string(signature.size()) + " bytes, not 64";
        return false;
    }
    if (crypto_sign_verify_detached(signature.data(), data.data(), data.size(), key.data()) != 0) {
        error = "the signature does not match the update key";
        return false;
    }
    return true;
}

bool Ed25519Sign(const std::string& privateKeyPem, std::span<const unsigned char> data, std::vector<unsigned char>& signature,
                 std::string& error) {
    if (!Ready(error)) return false;
    Seed seed;
    if (!ReadPrivateKey(privateKeyPem, seed, error)) return false;
    PublicKey pk;
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk;
    // The seed is all that is taken from the PEM; signing needs the 64-byte secret key, which is
    // expanded from it and comes out the same each time.
    crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data());
    signature.assign(crypto_sign_BYTES, 0);
    unsigned long long len = 0;
    const bool ok = crypto_sign_detached(signature.data(), &len, data.data(), data.size(), sk.data()) == 0;
    // Both secrets are wiped before the result is looked at, so the failure return clears them
    // too.
    sodium_memzero(seed.data(), seed.size());
    sodium_memzero(sk.data(), sk.size());
    if (!ok) {
        error = "signing failed";
        return false;
    }
    signature.resize(static_cast<size_t>(len));
    return true;
}

bool Ed25519Generate(std::string& privateKeyPem, std::string& publicKeyPem, std::string& error) {
    if (!Ready(error)) return false;
    Seed seed;
    randombytes_buf(seed.data(), seed.size());
    PublicKey pk;
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk;
    crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data());
    // The plain 48-byte form is written, which ReadPrivateKey accepts as its first case.
    std::vector<unsigned char> priv(kPrivatePrefix.begin(), kPrivatePrefix.end());
    priv.insert(priv.end(), seed.begin(), seed.end());
    std::vector<unsigned char> pub(kPublicPrefix.begin(), kPublicPrefix.end());
    pub.insert(pub.end(), pk.begin(), pk.end());
    privateKeyPem = WritePem("PRIVATE KEY", priv);
    publicKeyPem = WritePem("PUBLIC KEY", pub);
    sodium_memzero(seed.data(), seed.size());
    sodium_memzero(sk.data(), sk.size());
    sodium_memzero(priv.data(), priv.size());
    return true;
}

std::string ToHex(std::span<const unsigned char> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // High half first: 0xAF gives 'a' (10), then 'f' (15).
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

bool FromHex(std::string_view hex, std::vector<unsigned char>& out) {
    // An odd length returns before `out` is touched; a bad digit later leaves the pairs decoded so
    // far in it, so `out` is meaningful only on true.
    if (hex.size() % 2) return false;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

}  // namespace engine
