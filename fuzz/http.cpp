// What a web server (or anything pretending to be one) answers, as the
// client interface hands it over from the libcurl transport. The input's
// first byte says where the caller ends the exchange itself; the rest is the
// whole response, status line, headers and body, which a local HTTPS server
// sends before it closes the connection.
//
// The server is also the process's proxy, so every request, redirects to
// any host included, reaches it through CONNECT and nothing leaves the
// machine; only 127.0.0.1 passes the certificate check.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "services/http/http.h"

namespace {

// A self-signed certificate for 127.0.0.1, written where the client can trust it.
struct Identity {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    std::string pemFile;

    Identity() {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509_set_pubkey(cert, key);
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509V3_CTX ctx;
            X509V3_set_ctx_nodb(&ctx);
            X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            if (!ext || !X509_add_ext(cert, ext, -1)) std::abort();
            X509_EXTENSION_free(ext);
        }
        if (!X509_sign(cert, key, EVP_sha256())) std::abort();
        pemFile = (std::filesystem::temp_directory_path() / ("pelmar-fuzz-ca-" + std::to_string(getpid()) + ".pem"))
                      .string();
        FILE* f = std::fopen(pemFile.c_str(), "w");
        if (!f || !PEM_write_X509(f, cert)) std::abort();
        std::fclose(f);
    }
};

struct Server {
    Identity id;
    SSL_CTX* tls = SSL_CTX_new(TLS_server_method());
    int listener = -1;
    int port = 0;
    std::mutex mu;
    std::string response;  // what every connection is answered with

    // Bytes up to the end of a request's head ("\r\n\r\n"), read one at a
    // time so that nothing of what follows (a TLS handshake) is taken.
    static bool readHead(int fd) {
        std::string head;
        char c;
        while (!head.ends_with("\r\n\r\n")) {
            if (recv(fd, &c, 1, 0) != 1 || head.size() > 65536) return false;
            head += c;
        }
        return head.starts_with("CONNECT ");
    }

    void answer(int fd) {
        static constexpr std::string_view established = "HTTP/1.1 200 Connection established\r\n\r\n";
        if (!readHead(fd) || send(fd, established.data(), established.size(), MSG_NOSIGNAL) <= 0) return;
        SSL* ssl = SSL_new(tls);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                const int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) break;
                head.append(buf, size_t(n));
            }
            std::string out;
            {
                std::lock_guard lock(mu);
                out = response;
            }
            for (size_t sent = 0; sent < out.size();) {
                const int n = SSL_write(ssl, out.data() + sent, int(std::min<size_t>(out.size() - sent, 1 << 20)));
                if (n <= 0) break;
                sent += size_t(n);
            }
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
    }

    void serve() {
        for (;;) {
            const int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) continue;
            const int one = 1;  // no waiting for acknowledgements between the small writes
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            answer(fd);
            close(fd);
        }
    }
};

Server& server() {
    static Server* s = [] {
        auto* srv = new Server;
        if (!srv->tls || SSL_CTX_use_certificate(srv->tls, srv->id.cert) != 1 ||
            SSL_CTX_use_PrivateKey(srv->tls, srv->id.key) != 1)
            std::abort();
        srv->listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (srv->listener < 0 || bind(srv->listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            listen(srv->listener, 16) != 0 ||
            getsockname(srv->listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            std::abort();
        srv->port = ntohs(addr.sin_port);
        const std::string proxy = "http://127.0.0.1:" + std::to_string(srv->port);
        setenv("https_proxy", proxy.c_str(), 1);
        setenv("HTTPS_PROXY", proxy.c_str(), 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
        std::thread([srv] { srv->serve(); }).detach();
        return srv;
    }();
    return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Server& srv = server();
    {
        std::lock_guard lock(srv.mu);
        srv.response.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    // Where the caller ends the exchange: at the head (bit 0), or after that
    // many pieces of the body (bits 1-3; 0: never).
    const bool stopAtHead = data[0] & 1;
    const int stopAfter = (data[0] >> 1) & 7;

    HttpClient http;
    http.ExtraCAFile = srv.id.pemFile;
    HttpRequest req;
    req.URL = "https://127.0.0.1:" + std::to_string(srv.port) + "/latest.json";
    req.By = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int heads = 0, pieces = 0;
    size_t bodyBytes = 0;
    const Error err = http.Get(
        req,
        [&](const HttpResponse& r) {
            if (++heads > 1) std::abort();
            if (!r.StatusLine.starts_with(std::to_string(r.Status))) std::abort();
            return !stopAtHead;
        },
        [&](std::string_view chunk) {
            if (heads != 1 || stopAtHead || chunk.size() > 65536) std::abort();
            bodyBytes += chunk.size();
            return ++pieces != stopAfter;
        });
    if (heads == 0 && !err) std::abort();  // no answer must be an error
    if (bodyBytes > size) std::abort();
    return 0;
}
