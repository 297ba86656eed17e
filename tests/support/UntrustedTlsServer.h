/*
 * The constructor does all the setup: it makes a key and certificate, listens on a free loopback
 * port and starts one thread. That thread accepts clients and runs their handshakes until the
 * destructor sets the stop flag and joins it. A test needs only to keep the object alive while its
 * client uses Url(). The socket and the TLS context are set before the thread starts and released
 * after it ends, so only the flag has to be atomic.
 */
#pragma once
// A TLS server on 127.0.0.1 whose certificate no client trusts: self-signed, made when the server
// starts. Every handshake fails at the client's certificate check; nothing is ever served.
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace updatetest {

class UntrustedTlsServer {
public:
    UntrustedTlsServer() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // X.509 counts versions from zero: 2 means version 3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        // Signed last, since the signature covers every field set above.
        X509_sign(cert, key, EVP_sha256());
        _ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(_ctx, cert);
        SSL_CTX_use_PrivateKey(_ctx, key);
        // The context holds its own references to both, so this drops only the constructor's.
        X509_free(cert);
        EVP_PKEY_free(key);

        _listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(_listen, 16);
        // The port was left at 0, so the system picked a free one; it is read back here for Url().
        socklen_t len = sizeof addr;
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        _thread = std::thread([this] { Loop(); });
    }
    ~UntrustedTlsServer() {
        _stop = true;
        // Joined before the socket and context go, because Loop() uses both.
        _thread.join();
        ::close(_listen);
        SSL_CTX_free(_ctx);
    }
    UntrustedTlsServer(const UntrustedTlsServer&) = delete;
    UntrustedTlsServer& operator=(const UntrustedTlsServer&) = delete;

    std::string Url() const { return "https://127.0.0.1:" + std::to_string(_port) + "/"; }

private:
    // One handshake at a time: the client gives up on each at once.
    void Loop() {
        while (!_stop) {
            pollfd p{_listen, POLLIN, 0};
            // Waking every 20 ms lets the loop see the stop flag when no client comes.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(_listen, nullptr, nullptr);
            if (fd < 0) continue;
            // A client that connects and then stays silent would otherwise block the handshake,
            // and with it the destructor's join.
            timeval timeout{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            SSL* ssl = SSL_new(_ctx);
            SSL_set_fd(ssl, fd);
            SSL_accept(ssl);
            // SSL_free leaves a descriptor given through SSL_set_fd open, hence the close after
            // it.
            SSL_free(ssl);
            ::close(fd);
        }
    }

    SSL_CTX* _ctx = nullptr;
    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

}  // namespace updatetest
