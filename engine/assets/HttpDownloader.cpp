#include "engine/assets/HttpDownloader.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

struct HttpDownloader::Transfer {
    Job job;
    Status status;
    CURL* easy = nullptr;
    std::FILE* out = nullptr;
    std::uint64_t offset = 0;  // bytes of a resumed part kept in the file
    bool started = false;
    bool checkedStart = false;
};

namespace {

// libcurl's global set-up is process-wide by its own design; done once, never undone.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<HttpDownloader::Transfer*>(user);
    const size_t n = size * count;
    if (!t.checkedStart) {
        t.checkedStart = true;
        long code = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        // A server that ignores the range sends the whole file again: start the file over.
        if (t.offset > 0 && code == 200) {
            // Opened for appending: after the cut, writes go to the new start.
            if (std::fflush(t.out) != 0 || ::ftruncate(::fileno(t.out), 0) != 0) return 0;
            t.offset = 0;
            t.status.bytes = 0;
        }
    }
    if (t.status.bytes + n > t.job.maxBytes) {
        t.status.overCap = true;
        return 0;  // aborts the transfer
    }
    if (std::fwrite(data, 1, n, t.out) != n) return 0;
    t.status.bytes += n;
    return n;
}

}  // namespace

HttpDownloader::HttpDownloader(Limits limits) : _limits(limits) {
    GlobalInit();
    _multi = curl_multi_init();
}

HttpDownloader::~HttpDownloader() {
    Cancel();
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

bool HttpDownloader::IsAllowedUrl(const std::string& url, std::string& error, bool* loopback) {
    GlobalInit();
    CURLU* u = curl_url();
    if (!u) {
        error = "out of memory";
        return false;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    bool ok = false;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        error = "not a URL: " + url;
    } else if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
               curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        error = "no scheme or host in " + url;
    } else {
        const std::string s = scheme, h = host;
        const bool local = h == "127.0.0.1" || h == "[::1]" || h == "localhost";
        if (loopback) *loopback = local;
        if (s == "https" || (s == "http" && local)) ok = true;
        else error = s == "http" ? "plain HTTP is refused for " + h + " (use https)" : "scheme " + s + " is refused";
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    return ok;
}

int HttpDownloader::Add(Job job) {
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    _transfers.push_back(std::move(t));
    const int id = static_cast<int>(_transfers.size()) - 1;
    _queued.push_back(id);
    StartQueued();
    return id;
}

void HttpDownloader::StartQueued() {
    while (_running < _limits.maxTransfers && !_queued.empty()) {
        Transfer& t = *_transfers[static_cast<size_t>(_queued.front())];
        _queued.pop_front();
        std::string error;
        bool loopback = false;
        if (!IsAllowedUrl(t.job.url, error, &loopback)) {
            t.status = {true, false, error};
            continue;
        }
        std::error_code ec;
        const std::uintmax_t have = t.job.resume && fs::is_regular_file(t.job.file, ec) ? fs::file_size(t.job.file, ec) : 0;
        t.offset = !ec && have > 0 && have < t.job.maxBytes ? have : 0;
        t.out = std::fopen(t.job.file.c_str(), t.offset > 0 ? "ab" : "wb");
        if (!t.out) {
            t.status = {true, false, "cannot write " + t.job.file.string()};
            continue;
        }
        t.status.bytes = t.offset;
        t.easy = curl_easy_init();
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.job.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, _limits.connectTimeoutSeconds);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, _limits.lowSpeedBytesPerSecond);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, _limits.lowSpeedSeconds);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.job.maxBytes));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, nullptr);  // sizes are those of the bytes on the wire
        if (loopback) {
            // Tests' own servers: never through a proxy, never redirected.
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_PROXY, "");
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        } else {
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
        }
        if (t.offset > 0) curl_easy_setopt(e, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(t.offset));
        curl_multi_add_handle(static_cast<CURLM*>(_multi), e);
        t.started = true;
        ++_running;
    }
}

void HttpDownloader::Finish(Transfer& t, int curlCode) {
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status.httpCode);
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    const bool flushed = std::fclose(t.out) == 0;
    t.out = nullptr;
    --_running;
    // A server that does not do ranges: fetch the whole file again, once.
    if (curlCode == CURLE_RANGE_ERROR && t.job.resume) {
        t.job.resume = false;
        t.status = {};
        t.checkedStart = false;
        for (size_t i = 0; i < _transfers.size(); ++i)
            if (_transfers[i].get() == &t) _queued.push_front(static_cast<int>(i));
        return;
    }
    t.status.done = true;
    const long code = t.status.httpCode;
    if (t.status.overCap || curlCode == CURLE_FILESIZE_EXCEEDED) {
        t.status.overCap = true;
        t.status.error = "more than the expected " + std::to_string(t.job.maxBytes) + " bytes";
    } else if (curlCode == CURLE_HTTP_RETURNED_ERROR) {
        t.status.error = "HTTP " + std::to_string(code);
    } else if (curlCode != CURLE_OK) {
        t.status.timedOut = curlCode == CURLE_OPERATION_TIMEDOUT;
        t.status.error = curl_easy_strerror(static_cast<CURLcode>(curlCode));
    } else if (code != 200 && code != 206) {
        t.status.error = "HTTP " + std::to_string(code);
    } else if (!flushed) {
        t.status.error = "cannot write " + t.job.file.string();
    } else {
        t.status.ok = true;
    }
}

void HttpDownloader::Poll(int waitMs) {
    auto* multi = static_cast<CURLM*>(_multi);
    StartQueued();
    if (_running == 0) return;
    if (waitMs > 0) curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    int still = 0;
    curl_multi_perform(multi, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (t) Finish(*t, msg->data.result);
    }
    StartQueued();
}

const HttpDownloader::Status& HttpDownloader::Get(int id) const {
    assert(id >= 0 && static_cast<size_t>(id) < _transfers.size() && "HttpDownloader: no download of that id");
    return _transfers[static_cast<size_t>(id)]->status;
}

bool HttpDownloader::Idle() const {
    for (auto& t : _transfers)
        if (!t->status.done) return false;
    return true;
}

void HttpDownloader::Cancel() {
    for (auto& t : _transfers) {
        if (t->easy) {
            curl_multi_remove_handle(static_cast<CURLM*>(_multi), t->easy);
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
        }
        if (t->out) {
            std::fclose(t->out);
            t->out = nullptr;
        }
        if (!t->status.done) t->status = {true, false, "cancelled"};
    }
    _queued.clear();
    _running = 0;
}

}  // namespace engine
