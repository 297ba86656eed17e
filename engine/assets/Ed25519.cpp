/*
 * Signs and verifies byte ranges with Ed25519 through OpenSSL, makes key pairs, and converts bytes
 * to and from hex. Verifying and signing both go through ReadKey, which parses the PEM text and
 * rejects other key types before the data is touched. OpenSSL objects sit in unique_ptrs, so early
 * returns free them. Failures come back as text in `error`, and the error paths empty OpenSSL's
 * per-thread error queue where it may have been filled.
 */
#include "engine/assets/Ed25519.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace engine {
namespace {

struct FreeKey {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct FreeBio {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct FreeMd {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct FreeKeyCtx {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, FreeKey>;

// Takes the earliest queued OpenSSL error as the detail and drops the rest, so that a later
// failure on this thread does not report a stale cause. With an empty queue the result is `what`
// alone.
std::string OpenSslError(const char* what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code) return what;
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return std::string(what) + " (" + buf + ")";
}

Key ReadKey(const std::string& pem, bool isPrivate, std::string& error) {
    // The BIO reads straight from the string's memory without copying it, so pem has to outlive
    // bio.
    std::unique_ptr<BIO, FreeBio> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) {
        error = "out of memory";
        return nullptr;
    }
    Key key(isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                      : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key) {
        error = OpenSslError(isPrivate ? "not a PEM private key" : "not a PEM public key");
        return nullptr;
    }
    // PEM can carry RSA, EC and other keys as well; without this test they would reach the signing
    // calls, which are set up for Ed25519 only.
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        error = isPrivate ? "the private key is not an Ed25519 key" : "the public key is not an Ed25519 key";
        return nullptr;
    }
    return key;
}

std::string WritePem(EVP_PKEY* key, bool isPrivate) {
    std::unique_ptr<BIO, FreeBio> bio(BIO_new(BIO_s_mem()));
    if (!bio) return {};
    // No cipher and no passphrase are given, so the private key is written unencrypted.
    const int ok = isPrivate ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                             : PEM_write_bio_PUBKEY(bio.get(), key);
    if (ok != 1) return {};
    char* data = nullptr;
    // data points into memory the BIO owns, so the text is copied out before bio is freed on
    // return.
    const long n = BIO_get_mem_data(bio.get(), &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

}  // namespace

bool Ed25519Verify(const std::string& publicKeyPem, std::span<const unsigned char> data,
                   std::span<const unsigned char> signature, std::string& error) {
    Key key = ReadKey(publicKeyPem, false, error);
    if (!key) return false;
    if (signature.size() != 64) {
        error = "the signature is " + std::to_string(signature.size()) + " bytes, not 64";
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, FreeMd> ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL fails the call
    // if one is named. For the same reason the data goes through the one-shot EVP_DigestVerify,
    // not through update calls.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        error = OpenSslError("cannot start verifying");
        return false;
    }
    // Only 1 means a match: 0 is a mismatch and negative values are other errors, so a plain truth
    // test would accept those.
    if (EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) != 1) {
        ERR_clear_error();
        error = "the signature does not match the update key";
        return false;
    }
    return true;
}

bool Ed25519Sign(const std::string& privateKeyPem, std::span<const unsigned char> data, std::vector<unsigned char>& signature,
                 std::string& error) {
    Key key = ReadKey(privateKeyPem, true, error);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, FreeMd> ctx(EVP_MD_CTX_new());
    // len goes in as the room in the buffer and comes out as the length written, hence the resize
    // after signing.
    size_t len = 64;
    signature.assign(len, 0);
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature.data(), &len, data.data(), data.size()) != 1) {
        error = OpenSslError("signing failed");
        return false;
    }
    signature.resize(len);
    return true;
}

bool Ed25519Generate(std::string& privateKeyPem, std::string& publicKeyPem, std::string& error) {
    std::unique_ptr<EVP_PKEY_CTX, FreeKeyCtx> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
        error = OpenSslError("key generation failed");
        return false;
    }
    // Takes ownership at once, so the key is freed on both returns below.
    Key key(raw);
    privateKeyPem = WritePem(key.get(), true);
    publicKeyPem = WritePem(key.get(), false);
    if (privateKeyPem.empty() || publicKeyPem.empty()) {
        error = OpenSslError("cannot write the keys as PEM");
        return false;
    }
    return true;
}

std::string ToHex(std::span<const unsigned char> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The high half goes first: 0xAF gives "af".
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

// Accepts both letter cases. An odd length returns before `out` is cleared, a bad digit leaves the
// bytes decoded before it, and empty text succeeds with no bytes.
bool FromHex(std::string_view hex, std::vector<unsigned char>& out) {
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
        // "4f" gives hi 4 and lo 15, so 4 * 16 + 15 = 79.
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

}  // namespace engine
