#pragma once
// A static file server on 127.0.0.1 for the update tests, with faults injected per path. Every
// connection is served by its own thread; everything stops when the server goes (a trickle or
// an endless body too), and each connection ends by itself after at most kConnectionSeconds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updatetest {

enum class Fault {
    None,
    NotFound,       // 404
    ServerError,    // 500
    Truncate,       // announces the whole length, sends half, closes (once; then serves normally)
    ExtraByte,      // one byte more than the file, in length and body
    FlipByte,       // the middle byte inverted
    Endless,        // no length, bytes until the client hangs up
    Trickle,        // a byte every 100 ms
    Huge,           // a 50 MB body of the announced length
    Drip,           // no length, 64 bytes every 40 ms (above the tests' low-speed limit) until the client hangs up
    Redirect,       // 302 to another server
};

class LoopbackServer {
public:
    static constexpr int kConnectionSeconds = 30;

    LoopbackServer() {
        _listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port, so servers in parallel tests do not collide;
        // getsockname below reads back which one it was.
        addr.sin_port = 0;
        ::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(_listen, 16);
        socklen_t len = sizeof addr;
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        // Started in the body, once all members exist: the loop uses the mutex and the worker
        // list, which are declared after _accept. The socket already listens, so a client may
        // connect before the thread runs.
        _accept = std::thread([this] { AcceptLoop(); });
    }
    ~LoopbackServer() {
        _stop = true;
        // The accept thread ends first, so no worker can be added after the list is taken below.
        _accept.join();
        ::close(_listen);
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(_mutex);
            workers.swap(_workers);
        }
        // Joined without the mutex, because a worker may still need it in Serve to look up its
        // path.
        for (auto& t : workers) t.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return _port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

    // The path has no leading slash, as Serve strips it before the lookup: "v/a.txt" answers GET
    // /v/a.txt.
    void Put(const std::string& path, std::string body) {
        std::lock_guard lock(_mutex);
        _files[path] = std::move(body);
    }
    void SetFault(const std::string& path, Fault fault) {
        std::lock_guard lock(_mutex);
        _faults[path] = fault;
    }
    // The path is always sent whole, as by a server that does not do ranges.
    void IgnoreRange(const std::string& path) {
        std::lock_guard lock(_mutex);
        _noRanges.push_back(path);
    }
    // The most connections that were open at once.
    int MaxConcurrent() const { return _maxOpen; }
    // Paths requested so far, with " range" added to those that asked for a range.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(_mutex);
        return _requests;
    }

private:
    void AcceptLoop() {
        while (!_stop) {
            // accept alone could block for good; the 20 ms poll brings the loop back to look at
            // _stop.
            pollfd p{_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(_listen, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard lock(_mutex);
            _workers.emplace_back([this, fd] {
                const int now = ++_open;
                // Raises the peak without a lock. A failed exchange reloads seen, so if this
                // worker counted 2 while another has just stored 3, the loop ends and 3 stays.
                for (int seen = _maxOpen; now > seen && !_maxOpen.compare_exchange_weak(seen, now);) {
                }
                Serve(fd);
                // Counted down before the close, so a client that waits for the close before it
                // connects again is not taken for a second open connection.
                --_open;
                ::close(fd);
            });
        }
    }

    // Returns true only when all n bytes went out; a stop or a lost client gives false. A send may
    // take just part of the data, so the pointer and the rest move on by what was taken.
    bool Send(int fd, const char* data, size_t n) {
        while (n > 0 && !_stop) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            // MSG_NOSIGNAL turns a client that hung up into an error return; otherwise SIGPIPE
            // could end the whole test program.
            const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            data += w;
            n -= static_cast<size_t>(w);
        }
        return n == 0;
    }
    bool Send(int fd, const std::string& s) { return Send(fd, s.data(), s.size()); }

    void Serve(int fd) {
        const auto start = std::chrono::steady_clock::now();
        const auto expired = [&] { return _stop || std::chrono::steady_clock::now() - start > std::chrono::seconds(kConnectionSeconds); };
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !expired()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
            if (r <= 0) return;
            request.append(buf, static_cast<size_t>(r));
            // A TLS handshake (https to this plain server) is answered in plain HTTP, as a
            // misconfigured server would, so the client's TLS fails at once.
            if (request[0] == '\x16') {
                Send(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                return;
            }
        }
        const size_t sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) return;
        std::string path = request.substr(sp1 + 2, sp2 - sp1 - 2);
        size_t from = 0;
        bool ranged = false;
        if (const size_t r = request.find("Range: bytes="); r != std::string::npos) {
            ranged = true;
            from = std::strtoull(request.c_str() + r + 13, nullptr, 10);
        }
        std::string body;
        Fault fault = Fault::None;
        bool found = false;
        {
            std::lock_guard lock(_mutex);
            _requests.push_back(path + (ranged ? " range" : ""));
            if (auto it = _files.find(path); it != _files.end()) {
                body = it->second;
                found = true;
            }
            if (std::find(_noRanges.begin(), _noRanges.end(), path) != _noRanges.end()) from = 0;
            if (auto it = _faults.find(path); it != _faults.end()) {
                fault = it->second;
                if (fault == Fault::Truncate) it->second = Fault::None;  // cut once
            }
        }
        if (fault == Fault::NotFound || (!found && fault == Fault::None)) {
            Send(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        if (fault == Fault::ServerError) {
            Send(fd, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        if (fault == Fault::Redirect) {
            Send(fd, "HTTP/1.1 302 Found\r\nLocation: http://example.com/" + path + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        if (fault == Fault::Drip) {
            Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            const std::string chunk(64, ' ');
            while (!expired() && Send(fd, chunk)) std::this_thread::sleep_for(std::chrono::milliseconds(40));
            return;
        }
        if (fault == Fault::Endless || fault == Fault::Huge) {
            const size_t huge = size_t{50} << 20;
            Send(fd, std::string("HTTP/1.1 200 OK\r\n") + (fault == Fault::Huge ? "Content-Length: " + std::to_string(huge) + "\r\n" : "") +
                         "Connection: close\r\n\r\n");
            const std::string chunk(65536, 'x');
            for (size_t sent = 0; (fault == Fault::Endless || sent < huge) && !expired(); sent += chunk.size())
                if (!Send(fd, chunk)) return;
            return;
        }
        if (fault == Fault::ExtraByte) body += 'x';
        if (fault == Fault::FlipByte && !body.empty()) body[body.size() / 2] = static_cast<char>(~body[body.size() / 2]);
        std::string status = "200 OK", range;
        if (ranged && from > 0 && from < body.size()) {
            range = "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" + std::to_string(body.size()) + "\r\n";
            body = body.substr(from);
            status = "206 Partial Content";
        }
        Send(fd, "HTTP/1.1 " + status + "\r\n" + range + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n");
        if (fault == Fault::Truncate) {
            Send(fd, body.data(), body.size() / 2);
            return;
        }
        if (fault == Fault::Trickle) {
            for (char c : body) {
                if (expired() || !Send(fd, &c, 1)) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return;
        }
        Send(fd, body);
    }

    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _open{0}, _maxOpen{0};
    std::thread _accept;
    // Guards the workers, files, faults, requests and _noRanges; the flag and counters above are
    // atomic instead. Mutable so that Requests can lock it while const.
    mutable std::mutex _mutex;
    std::vector<std::thread> _workers;
    std::map<std::string, std::string> _files;
    std::map<std::string, Fault> _faults;
    std::vector<std::string> _requests;
    std::vector<std::string> _noRanges;
};

}  // namespace updatetest
