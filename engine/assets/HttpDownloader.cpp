/*
 * Downloads files over libcurl's multi interface, several at once up to a limit, without a thread
 * of its own: bytes move only while the owner calls Poll. Add queues a job, StartQueued checks its
 * URL, opens its file and hands it to curl, OnWrite stores the arriving bytes, and Finish turns
 * curl's result into the Status that Get returns. Ids are indexes into _transfers, from which
 * nothing is removed, so the ids and the Transfer addresses given to curl stay valid. Without
 * libcurl, _multi stays null and each job ends at once with the reason.
 */
#include "engine/assets/HttpDownloader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/assets/CurlLibrary.h"
#include "engine/core/FileWrite.h"

namespace engine {
namespace fs = std::filesystem;

// One download from Add to its end. `easy` and `out` are set only while it runs, null and -1
// otherwise, which is how Cancel knows what to release.
struct HttpDownloader::Transfer {
    Job job;
    Status status;
    const CurlLibrary* curl = nullptr;
    CURL* easy = nullptr;
    int out = -1;
    std::uint64_t offset = 0;  // bytes of a resumed part kept in the file
    bool started = false;
    bool checkedStart = false;
};

namespace {

// curl's body callback: a return value other than the byte count makes curl abort the transfer
// with a write error. The flags set in the status before such a return tell Finish what really
// happened.
size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<HttpDownloader::Transfer*>(user);
    const size_t n = size * count;
    // The headers are in by the first body bytes, so the response code needs one look per attempt;
    // Finish clears the flag for a retry.
    if (!t.checkedStart) {
        t.checkedStart = true;
        long code = 0;
        t.curl->easyGetinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        // A server that ignores the range sends the whole file again: start the file over.
        if (t.offset > 0 && code == 200) {
            // Opened for appending: after the cut, writes go to the new start.
            if (::ftruncate(t.out, 0) != 0) {
                t.status.writeFailed = true;
                t.status.error = std::string("cannot write ") + t.job.file.string() + ": " + std::strerror(errno);
                return 0;
            }
            t.offset = 0;
            t.status.bytes = 0;
        }
    }
    // `bytes` includes the resumed part, so the cap is on the whole file: with 400 kept and a cap
    // of 1000, 600 more pass, and a chunk that would go beyond is not written at all.
    if (t.status.bytes + n > t.job.maxBytes) {
        t.status.overCap = true;
        return 0;  // aborts the transfer
    }
    for (size_t done = 0; done < n;) {
        const ssize_t w = ::write(t.out, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // Disk full, a file-size limit, an I/O error: named as what it is, not as a cut.
            t.status.writeFailed = true;
            t.status.error = std::string("cannot write ") + t.job.file.string() + ": " + std::strerror(w < 0 ? errno : ENOSPC);
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    t.status.bytes += n;
    return n;
}

}  // namespace

HttpDownloader::HttpDownloader(Limits limits) : _limits(limits) {
    // Without libcurl every download fails with the reason, as one without a network would.
    _curl = CurlLibrary::Get(_unavailable);
    if (_curl && !(_multi = _curl->multiInit())) _unavailable = "libcurl could not start (curl_multi_init)";
}

HttpDownloader::~HttpDownloader() {
    // Cancel first: curl wants the easy handles removed before their multi handle is cleaned up.
    // Without _multi no transfer ever had an easy handle, so a null _curl is not touched.
    Cancel();
    if (_multi) _curl->multiCleanup(static_cast<CURLM*>(_multi));
}

bool HttpDownloader::Available(std::string& error) { return CurlLibrary::Get(error) != nullptr; }

bool HttpDownloader::IsAllowedUrl(const std::string& url, std::string& error, bool* loopback) {
    // curl's own parser: the host checked is the host curl would connect to.
    const CurlLibrary* curl = CurlLibrary::Get(error);
    if (!curl) return false;
    CURLU* u = curl->url();
    if (!u) {
        error = "out of memory";
        return false;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    bool ok = false;
    if (curl->urlSet(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        error = "not a URL: " + url;
    } else if (curl->urlGet(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
               curl->urlGet(u, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        error = "no scheme or host in " + url;
    } else {
        const std::string s = scheme, h = host;
        const bool local = h == "127.0.0.1" || h == "[::1]" || h == "localhost";
        if (loopback) *loopback = local;
        if (s == "https" || (s == "http" && local)) ok = true;
        else error = s == "http" ? "plain HTTP is refused for " + h + " (use https)" : "scheme " + s + " is refused";
    }
    curl->free(scheme);
    curl->free(host);
    curl->urlCleanup(u);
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
    // A job that fails to start takes no slot: the loop goes on to the next one until maxTransfers
    // are running or the queue is empty.
    while (_running < _limits.maxTransfers && !_queued.empty()) {
        Transfer& t = *_transfers[static_cast<size_t>(_queued.front())];
        _queued.pop_front();
        if (!_multi) {
            t.status = {true, false, _unavailable};
            continue;
        }
        std::string error;
        bool loopback = false;
        if (!IsAllowedUrl(t.job.url, error, &loopback)) {
            t.status = {true, false, error};
            continue;
        }
        std::string why;
        t.out = OpenFileForWriting(t.job.file, t.job.resume ? ExistingFile::Continue : ExistingFile::Replace, why);
        if (t.out < 0) {
            t.status = {true, false, why};
            t.status.writeFailed = true;
            continue;
        }
        struct stat st {};
        const std::uint64_t have = ::fstat(t.out, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
        // With a cap of 1000, a part of 400 resumes at 400; one of 1000 gives offset 0 and is cut
        // to nothing below.
        t.offset = have < t.job.maxBytes ? have : 0;
        // A part as long as the whole file or longer is not resumed but fetched again.
        if (have > 0 && t.offset == 0 && ::ftruncate(t.out, 0) != 0) {
            ::close(t.out);
            t.out = -1;
            t.status = {true, false, "cannot write " + t.job.file.string() + ": " + std::strerror(errno)};
            t.status.writeFailed = true;
            continue;
        }
        t.status.bytes = t.offset;
        t.curl = _curl;
        t.easy = _curl->easyInit();
        if (!t.easy) {
            ::close(t.out);
            t.out = -1;
            t.status = {true, false, "libcurl could not start a transfer (curl_easy_init)"};
            continue;
        }
        CURL* e = t.easy;
        // curl_easy_setopt is variadic and reads each argument by the option's type, so numbers
        // must be passed as long or curl_off_t; hence the L suffixes and the casts.
        const auto setopt = _curl->easySetopt;
        setopt(e, CURLOPT_URL, t.job.url.c_str());
        setopt(e, CURLOPT_PRIVATE, &t);
        setopt(e, CURLOPT_WRITEFUNCTION, &OnWrite);
        setopt(e, CURLOPT_WRITEDATA, &t);
        // Keeps curl from using signals for timeouts, which would affect the other threads of the
        // process.
        setopt(e, CURLOPT_NOSIGNAL, 1L);
        // A response of 400 or more fails with CURLE_HTTP_RETURNED_ERROR, so an error page does
        // not end up in the file.
        setopt(e, CURLOPT_FAILONERROR, 1L);
        setopt(e, CURLOPT_CONNECTTIMEOUT, _limits.connectTimeoutSeconds);
        setopt(e, CURLOPT_LOW_SPEED_LIMIT, _limits.lowSpeedBytesPerSecond);
        setopt(e, CURLOPT_LOW_SPEED_TIME, _limits.lowSpeedSeconds);
        // This stops a transfer whose announced size is too large; OnWrite counts what really
        // arrives, for a server that announces none.
        setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.job.maxBytes));
        setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        setopt(e, CURLOPT_ACCEPT_ENCODING, nullptr);  // sizes are those of the bytes on the wire
        if (loopback) {
            // Tests' own servers: never through a proxy, never redirected.
            setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            setopt(e, CURLOPT_PROXY, "");
            setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        } else {
            setopt(e, CURLOPT_PROTOCOLS_STR, "https");
            setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
            setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            setopt(e, CURLOPT_MAXREDIRS, 3L);
        }
        if (t.offset > 0) setopt(e, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(t.offset));
        _curl->multiAddHandle(static_cast<CURLM*>(_multi), e);
        t.started = true;
        ++_running;
    }
}

void HttpDownloader::Finish(Transfer& t, int curlCode) {
    _curl->easyGetinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status.httpCode);
    _curl->multiRemoveHandle(static_cast<CURLM*>(_multi), t.easy);
    _curl->easyCleanup(t.easy);
    t.easy = nullptr;
    // close can report a write error that the system held back, so its result is kept and decides
    // at the end whether the file counts as complete.
    const bool flushed = ::close(t.out) == 0;
    t.out = -1;
    --_running;
    // A server that does not do ranges: fetch the whole file again, once.
    if (curlCode == CURLE_RANGE_ERROR && t.job.resume) {
        // Clearing `resume` makes the retry replace the file and keeps this branch from being
        // taken twice. The slot is already free and the id goes to the front of the queue, so the
        // StartQueued at the end of Poll can restart it at once.
        t.job.resume = false;
        t.status = {};
        t.checkedStart = false;
        for (size_t i = 0; i < _transfers.size(); ++i)
            if (_transfers[i].get() == &t) _queued.push_front(static_cast<int>(i));
        return;
    }
    t.status.done = true;
    const long code = t.status.httpCode;
    // The order matters: both kinds of abort in OnWrite reach here as a generic curl write error,
    // so the flags are tested before the general curlCode branch.
    if (t.status.overCap || curlCode == CURLE_FILESIZE_EXCEEDED) {
        t.status.overCap = true;
        t.status.error = "more than the expected " + std::to_string(t.job.maxBytes) + " bytes";
    } else if (t.status.writeFailed) {
        // The reason was set where the write failed.
    } else if (curlCode == CURLE_HTTP_RETURNED_ERROR) {
        t.status.error = "HTTP " + std::to_string(code);
    } else if (curlCode != CURLE_OK) {
        const auto c = static_cast<CURLcode>(curlCode);
        t.status.timedOut = c == CURLE_OPERATION_TIMEDOUT;
        t.status.tlsFailed = c == CURLE_PEER_FAILED_VERIFICATION || c == CURLE_SSL_CONNECT_ERROR || c == CURLE_SSL_CERTPROBLEM ||
                             c == CURLE_SSL_CACERT_BADFILE || c == CURLE_SSL_ISSUER_ERROR || c == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
        // Every URL starts as https (or http to loopback): another scheme only comes from a redirect.
        t.status.redirectRefused = c == CURLE_TOO_MANY_REDIRECTS || c == CURLE_UNSUPPORTED_PROTOCOL;
        t.status.error = _curl->easyStrerror(c);
        if (t.status.redirectRefused) t.status.error = "redirect refused (" + t.status.error + ")";
    } else if (code >= 300 && code < 400) {
        // Only a loopback server gets here: its redirects are not followed.
        t.status.redirectRefused = true;
        t.status.error = "redirect refused (HTTP " + std::to_string(code) + ")";
    } else if (code != 200 && code != 206) {
        t.status.error = "HTTP " + std::to_string(code);
    } else if (!flushed) {
        t.status.writeFailed = true;
        t.status.error = "cannot write " + t.job.file.string() + ": " + std::strerror(errno);
    } else {
        t.status.ok = true;
    }
}

void HttpDownloader::Poll(int waitMs) {
    auto* multi = static_cast<CURLM*>(_multi);
    StartQueued();
    // Also the way out without libcurl: StartQueued has then failed the whole queue, nothing runs,
    // and the null handles below are not used.
    if (_running == 0) return;
    if (waitMs > 0) _curl->multiPoll(multi, nullptr, 0, waitMs, nullptr);
    int still = 0;
    _curl->multiPerform(multi, &still);
    int left = 0;
    while (CURLMsg* msg = _curl->multiInfoRead(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        _curl->easyGetinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        // Finish removes the handle, which invalidates `msg`; the result is therefore passed by
        // value and `msg` is not read afterwards.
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
            _curl->multiRemoveHandle(static_cast<CURLM*>(_multi), t->easy);
            _curl->easyCleanup(t->easy);
            t->easy = nullptr;
        }
        if (t->out >= 0) {
            ::close(t->out);
            t->out = -1;
        }
        // Finished downloads keep their result; the file of an interrupted one stays on disk,
        // where a later job with `resume` can go on from it.
        if (!t->status.done) t->status = {true, false, "cancelled"};
    }
    _queued.clear();
    _running = 0;
}

}  // namespace engine
