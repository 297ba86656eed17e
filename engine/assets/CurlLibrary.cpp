#include "engine/assets/CurlLibrary.h"

#include "engine/core/Context.h"
#include "engine/core/SharedLibrary.h"

namespace engine {

// One library loaded from the first of a list of files that opens, binds every function, is new
// enough and sets up; otherwise why none did.
struct CurlLoad {
    explicit CurlLoad(const std::vector<std::string>& files) {
        std::string why;
        for (const std::string& file : files) {
            std::string error;
            if (TryFile(file, error)) return;
            if (why.find(error) == std::string::npos) why += (why.empty() ? "" : "; ") + error;
        }
        error = "libcurl cannot be loaded (" + (why.empty() ? std::string("no library named") : why) + ")";
    }
    ~CurlLoad() {
        // The process's own copy is never destroyed; a test's one is set up and taken down here.
        if (library) curl.globalCleanup();
    }
    CurlLoad(const CurlLoad&) = delete;
    CurlLoad& operator=(const CurlLoad&) = delete;

    const CurlLibrary* Result(std::string& why) const {
        if (library) return &curl;
        why = error;
        return nullptr;
    }

    std::unique_ptr<SharedLibrary> library;
    CurlLibrary curl;
    std::string error;

private:
    bool TryFile(const std::string& file, std::string& error) {
        auto lib = SharedLibrary::Open({file.c_str()}, error);
        if (!lib) return false;
        CurlLibrary c;
        SharedLibrary::Binder bind(*lib);
        bind("curl_version_info", c.versionInfo);
        bind("curl_global_init", c.globalInit);
        bind("curl_global_cleanup", c.globalCleanup);
        bind("curl_easy_init", c.easyInit);
        bind("curl_easy_setopt", c.easySetopt);
        bind("curl_easy_getinfo", c.easyGetinfo);
        bind("curl_easy_strerror", c.easyStrerror);
        bind("curl_easy_cleanup", c.easyCleanup);
        bind("curl_multi_init", c.multiInit);
        bind("curl_multi_add_handle", c.multiAddHandle);
        bind("curl_multi_remove_handle", c.multiRemoveHandle);
        bind("curl_multi_perform", c.multiPerform);
        bind("curl_multi_poll", c.multiPoll);
        bind("curl_multi_info_read", c.multiInfoRead);
        bind("curl_multi_cleanup", c.multiCleanup);
        bind("curl_url", c.url);
        bind("curl_url_set", c.urlSet);
        bind("curl_url_get", c.urlGet);
        bind("curl_url_cleanup", c.urlCleanup);
        bind("curl_free", c.free);
        if (!bind.Complete(error)) return false;
        const curl_version_info_data* v = c.versionInfo(CURLVERSION_NOW);
        if (!v || v->version_num < CurlLibrary::kOldestVersion) {
            error = file + " is libcurl " + (v && v->version ? v->version : "of an unknown version") + ", older than 7.85.0";
            return false;
        }
        if (c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            error = file + " could not be set up (curl_global_init)";
            return false;
        }
        c.file = file;
        curl = std::move(c);
        library = std::move(lib);
        return true;
    }
};

CurlLibraryNames::CurlLibraryNames() = default;
CurlLibraryNames::~CurlLibraryNames() = default;

const CurlLibrary* CurlLibrary::Get(std::string& error) {
    if (Context::HasCurrent()) {
        if (auto* chosen = Context::Current().Find<CurlLibraryNames>(); chosen && !chosen->names.empty()) {
            if (!chosen->loaded) chosen->loaded = std::make_unique<CurlLoad>(chosen->names);
            return chosen->loaded->Result(error);
        }
    }
    // curl_global_init is process-wide and not to be repeated or undone while any transfer may
    // run, so the process keeps one library for good (a thread-safe static, left to the exit).
    static const CurlLoad* const process = new CurlLoad({"libcurl.so.4", "libcurl-gnutls.so.4"});
    return process->Result(error);
}

}  // namespace engine
