#pragma once
#include <span>
#include <string>
#include <vector>

namespace engine {

// Ed25519 signatures (libsodium) over update manifests. Keys are PEM texts, as OpenSSL writes them.

// True when `signature` (64 bytes) is a valid signature of `data` under the PEM public key.
// False with `error` set on a bad key or a signature that does not match.
bool Ed25519Verify(const std::string& publicKeyPem, std::span<const unsigned char> data,
                   std::span<const unsigned char> signature, std::string& error);
// Signs `data` with the PEM private key; false with `error` set on a bad key.
bool Ed25519Sign(const std::string& privateKeyPem, std::span<const unsigned char> data, std::vector<unsigned char>& signature,
                 std::string& error);
// A fresh key pair as PEM texts (PKCS#8 private key, SubjectPublicKeyInfo public key).
bool Ed25519Generate(std::string& privateKeyPem, std::string& publicKeyPem, std::string& error);

// Lowercase hex and back; FromHex is false on odd length or a non-hex digit.
std::string ToHex(std::span<const unsigned char> bytes);
bool FromHex(std::string_view hex, std::vector<unsigned char>& out);

}  // namespace engine
