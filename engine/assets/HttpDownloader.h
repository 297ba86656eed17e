#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct CurlLibrary;

// Downloads files over HTTPS with libcurl, a few at a time, without threads: Poll() drives the
// transfers and is called once a frame (or in a loop by tools and tests). libcurl is loaded when
// a downloader or a URL check first needs it (CurlLibrary); where it cannot be, every download
// fails with the reason, naming the library, as it would without a network.
//
// Every transfer has connect and low-speed timeouts and a byte cap; certificates and host names
// are checked; plain HTTP is allowed only to loopback (tests), and redirects stay on HTTPS.
// Files are opened with OpenFileForWriting: a link planted under a download's name is removed,
// never written through.
class HttpDownloader {
public:
    struct Limits {
        long connectTimeoutSeconds = 10;
        // A transfer slower than this many bytes a second for lowSpeedSeconds is given up.
        long lowSpeedBytesPerSecond = 256;
        long lowSpeedSeconds = 15;
        int maxTransfers = 3;
    };
    struct Job {
        std::string url;
        std::filesystem::path file;
        // More bytes than this (the whole file, resumed part included) fail the transfer.
        std::uint64_t maxBytes = 0;
        // Continue a partial file already at `file` with a range request.
        bool resume = false;
    };
    struct Status {
        bool done = false;
        bool ok = false;
        // What went wrong, for the log ("HTTP 404", "timed out", ...).
        std::string error;
        bool overCap = false;
        // Gave up on a silent or too slow server.
        bool timedOut = false;
        // The file could not be written (disk full, no permission): not the network's fault.
        bool writeFailed = false;
        // The secure connection failed: a certificate not trusted or not for this host, or no TLS.
        bool tlsFailed = false;
        // The server sent the download elsewhere and the redirect was refused (off HTTPS, too
        // many, or any at all from a loopback server).
        bool redirectRefused = false;
        long httpCode = 0;
        // Bytes in the file so far (a resumed part included).
        std::uint64_t bytes = 0;
    };

    explicit HttpDownloader(Limits limits);
    ~HttpDownloader();
    HttpDownloader(const HttpDownloader&) = delete;
    HttpDownloader& operator=(const HttpDownloader&) = delete;

    // Queues a download; returns its id. The file's folder must exist.
    int Add(Job job);
    // Moves the transfers on; waits up to waitMs for network activity first (0: not at all).
    void Poll(int waitMs = 0);
    const Status& Get(int id) const;
    // True when every added download is done.
    bool Idle() const;
    // Stops every transfer; the files stay as they are.
    void Cancel();

    // True for an https URL, or an http URL to 127.0.0.1, ::1 or localhost; else false with `error`
    // (also when libcurl, which parses it, cannot be loaded).
    static bool IsAllowedUrl(const std::string& url, std::string& error, bool* loopback = nullptr);
    // True when libcurl is loaded (loading it now if need be); else false with `error` naming it.
    static bool Available(std::string& error);

    struct Transfer;

private:
    void StartQueued();
    void Finish(Transfer& t, int curlCode);

    Limits _limits;
    const CurlLibrary* _curl = nullptr;
    // Why nothing can be downloaded (libcurl missing), when _multi is null.
    std::string _unavailable;
    void* _multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> _transfers;
    std::deque<int> _queued;
    int _running = 0;
};

}  // namespace engine
