// publish: turns a built package into a version a plain static web server can serve.
#include <cstdio>
#include <string>

#include "Publisher.h"

namespace {
// Printed to stdout when asked for and to stderr after a mistake.
const char* kUsage =
    "usage: publish --package DIR --version N --key PRIVATE.pem --out DIR\n"
    "       publish --new-key PRIVATE.pem PUBLIC.pem\n"
    "  --package DIR   a built package folder (build/<preset>/DefaultPackage)\n"
    "  --version N     the new version: whole numbers joined by dots, above the served one\n"
    "  --key FILE      the Ed25519 private key (PEM) the manifest is signed with\n"
    "  --out DIR       the folder the web server serves; earlier versions in it stay\n"
    "  --new-key A B   writes a new key pair: private key A, public key B (for update.json)\n";
}

// Returns 0 on success, 1 when publishing or key creation fails, and 2 for a bad command line.
int main(int argc, char** argv) {
    PublishOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps to the next argument and returns it, or null at the end of the line. The caller
        // tests the option name first, so an unknown option consumes nothing.
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--new-key") {
            // Two file names must follow. If --new-key stands alone, leaving the loop leads to the
            // check for required options, which prints the usage.
            if (i + 2 >= argc) break;
            std::string error;
            if (!WriteNewKeyPair(argv[i + 1], argv[i + 2], error)) {
                std::fprintf(stderr, "publish: %s\n", error.c_str());
                return 1;
            }
            // Key creation ends the run at once, so options after the two names are not read.
            return 0;
        } else if ((a == "--package" || a == "--version" || a == "--key" || a == "--out") && (v = value())) {
            if (a == "--package") o.package = v;
            else if (a == "--version") o.version = v;
            else if (a == "--key") o.key = v;
            else o.out = v;
        } else {
            // Also reached by a known option with no value, since value() then gave null.
            std::fprintf(stderr, "publish: unknown or incomplete option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // An empty argument such as --out "" counts as not given.
    if (o.package.empty() || o.version.empty() || o.key.empty() || o.out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    if (!Publish(o, error)) {
        std::fprintf(stderr, "publish: %s\n", error.c_str());
        return 1;
    }
    std::printf("published version %s into %s\n", o.version.c_str(), o.out.string().c_str());
    return 0;
}
