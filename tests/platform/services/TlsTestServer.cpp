/*
 * Builds a throwaway key and a self-signed certificate, writes the certificate to a temporary file
 * and serves HTTPS with them from one thread. The constructor finishes the certificate, the SSL
 * context and the listening socket before it starts the thread, which then only reads them. The
 * destructor goes the other way: stop, join, and only then release what the thread was using.
 */
#include "TlsTestServer.h"

#include "Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace svctest {

namespace {
// The free function is a template argument, so the deleter has no state and each handle is no
// larger than a plain pointer.
template <class T, void (*F)(T*)>
struct Deleter {
    void operator()(T* p) const { F(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Ssl = std::unique_ptr<SSL, Deleter<SSL, SSL_free>>;
}  // namespace

TlsTestServer::TlsTestServer(std::string body) : body_(std::move(body)) {
    PKey key(EVP_EC_gen("P-256"));
    Cert cert(X509_new());
    if (!key || !cert) throw std::runtime_error("tls test server: no key");
    // The version field counts from zero, so 2 means X.509 v3, the version that allows the
    // extensions added below.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from an hour ago to an hour ahead, which tolerates small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert.get(), cert.get(), nullptr, nullptr, 0);
    // Clients match an IP address against the subject alternative name, and CA:TRUE lets the
    // certificate act as its own issuer when it is loaded as an authority.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    // The signature covers the fields and extensions, so signing has to come after the last change
    // to them.
    X509_sign(cert.get(), key.get(), EVP_sha256());

    // Process id and object address keep the names of servers that are alive at the same time
    // apart.
    certFile_ = (std::filesystem::temp_directory_path() /
                 ("rt-tls-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".pem"))
                    .string();
    std::FILE* f = std::fopen(certFile_.c_str(), "w");
    PEM_write_X509(f, cert.get());
    std::fclose(f);

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // The context takes its own references, so key and cert may be freed when the constructor
    // returns.
    SSL_CTX_use_certificate(ctx, cert.get());
    SSL_CTX_use_PrivateKey(ctx, key.get());
    ctx_ = ctx;

    listenFd_ = listenLoopback(port_);
    thread_ = std::thread([this] { run(); });
}

TlsTestServer::~TlsTestServer() {
    stop_ = true;
    thread_.join();
    ::close(listenFd_);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
    std::remove(certFile_.c_str());
}

std::string TlsTestServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void TlsTestServer::run() {
    while (!stop_) {
        const int fd = acceptWithin(listenFd_, 20);
        if (fd < 0) continue;
        Ssl ssl(SSL_new(static_cast<SSL_CTX*>(ctx_)));
        SSL_set_fd(ssl.get(), fd);
        // A client that rejects the certificate typically ends up here; it is counted and the
        // server goes on to the next connection.
        if (SSL_accept(ssl.get()) != 1) {
            ++failed_;
            ::close(fd);
            continue;
        }
        std::string head;
        char buf[2048];
        // Reads up to the blank line that ends the request headers; the path is not looked at, as
        // the reply is the same for each request.
        while (head.find("\r\n\r\n") == std::string::npos) {
            int n = SSL_read(ssl.get(), buf, sizeof buf);
            if (n <= 0) break;
            head.append(buf, static_cast<std::size_t>(n));
        }
        const std::string out = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                                "\r\nConnection: close\r\n\r\n" + body_;
        SSL_write(ssl.get(), out.data(), static_cast<int>(out.size()));
        SSL_shutdown(ssl.get());
        ::close(fd);
    }
}

}  // namespace svctest
