#pragma once
#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {

// The libcurl functions the downloader calls, bound by name from the system library the first
// time a download needs them. Linked, libcurl and some 25 libraries of its own (TLS, Kerberos,
// LDAP, SSH, ...) are mapped before every start, though most sessions download nothing.
// Only curl's headers are used at build time; nothing here calls curl directly.
struct CurlLibrary {
    decltype(&curl_version_info) versionInfo = nullptr;
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_global_cleanup) globalCleanup = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_url_get) urlGet = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_free) free = nullptr;
    // The library file the functions come from ("libcurl.so.4").
    std::string file;

    // The oldest libcurl whose options the downloader relies on (CURLOPT_PROTOCOLS_STR): an older
    // one would ignore the protocol limits without a word.
    static constexpr unsigned kOldestVersion = 0x075500;  // 7.85.0

    // The process's libcurl (libcurl.so.4, else libcurl-gnutls.so.4 if it has every function),
    // opened and set up (curl_global_init) once for the whole process, from any thread, and never
    // unloaded. Null with `error` naming the library when it cannot be loaded.
    static const CurlLibrary* Get(std::string& error);
};

struct CurlLoad;

// For tests: the library files tried instead of libcurl's while this context is current (empty:
// the usual ones). What they load goes with this service: downloaders using it must go first.
struct CurlLibraryNames {
    std::vector<std::string> names;
    std::unique_ptr<CurlLoad> loaded;
    CurlLibraryNames();
    ~CurlLibraryNames();
};

}  // namespace engine
