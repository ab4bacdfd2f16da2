/*
 * Runs a TLS server inside the test process and answers each parsed request from a table of
 * replies keyed by path. The constructor binds a port and starts an accept loop, which gives every
 * accepted connection its own handler thread: handshake, read the head, record the request, copy
 * the reply, write it. Handlers and test code share the replies, the request log and the thread
 * list under one mutex, while an atomic flag ends the waiting loops. A reply has to be registered
 * before the client asks for its path, or the request gets a 404.
 */
#include "https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "core/json_read.h"

namespace {

// The raw OpenSSL pointers have no destructor here. The single instance is a static inside
// identity(), so handler threads can use them without taking ownership.
struct Identity {
    EVP_PKEY* Key = nullptr;
    X509* Cert = nullptr;
    std::string CAFile;
};

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension made here is still ours to free; -1 appends it after the
// existing ones.
void addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext || !X509_add_ext(cert, ext, -1)) throw std::runtime_error("test certificate extension");
    X509_EXTENSION_free(ext);
}

// A P-256 key and a self-signed certificate for 127.0.0.1, valid for a day,
// written as PEM for the client to trust. Made once per test process.
const Identity& identity() {
    static const Identity id = [] {
        Identity id;
        id.Key = EVP_EC_gen("P-256");
        id.Cert = X509_new();
        if (!id.Key || !id.Cert) throw std::runtime_error("test key");
        // The version field counts from zero, so 2 means X.509 v3, the version that allows
        // extensions.
        X509_set_version(id.Cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(id.Cert), 1);
        // Starting an hour in the past keeps a small clock difference from making the certificate
        // look not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(id.Cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(id.Cert), 24 * 3600);
        X509_NAME* name = X509_get_subject_name(id.Cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer and subject must be the same name for the certificate to be its own trust anchor.
        X509_set_issuer_name(id.Cert, name);
        X509_set_pubkey(id.Cert, id.Key);
        addExtension(id.Cert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(id.Cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
        // A client that connects to an IP address checks it against an IP entry in this extension,
        // so the common name alone would not do.
        addExtension(id.Cert, NID_subject_alt_name, "IP:127.0.0.1");
        // Signing comes last because the signature covers all the fields and extensions set above.
        if (!X509_sign(id.Cert, id.Key, EVP_sha256())) throw std::runtime_error("test certificate signature");

        // The process id keeps test processes that run side by side from overwriting each other's
        // file.
        id.CAFile = (std::filesystem::temp_directory_path() / ("pelmar-test-ca-" + std::to_string(getpid()) + ".pem"))
                        .string();
        FILE* f = std::fopen(id.CAFile.c_str(), "w");
        if (!f || !PEM_write_X509(f, id.Cert)) throw std::runtime_error("test certificate file");
        std::fclose(f);
        return id;
    }();
    // Registered after `id` is complete, so it runs before id's destructor.
    static const bool removedAtExit = (std::atexit([] { std::remove(identity().CAFile.c_str()); }), true);
    (void)removedAtExit;
    return id;
}

// SSL_write may take only part of the data, so the loop drops what was sent and goes on. Empty
// data, such as an empty body, succeeds without a write.
bool writeAll(SSL* ssl, std::string_view data) {
    while (!data.empty()) {
        int n = SSL_write(ssl, data.data(), int(data.size()));
        if (n <= 0) return false;
        data.remove_prefix(size_t(n));
    }
    return true;
}

// The request head, up to the blank line; empty when the client went away.
std::string readHead(SSL* ssl) {
    std::string head;
    char buf[4096];
    // The whole head is searched after each read, since the blank line may be split between two
    // reads.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return {};
        head.append(buf, size_t(n));
    }
    return head;
}

TestRequest parseRequest(const std::string& head) {
    TestRequest req;
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);  // GET /path HTTP/1.1
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4,
    // "/a". A query string stays part of it. With a single space both positions are equal and Path
    // stays empty.
    size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
    if (sp1 != std::string::npos && sp2 > sp1) req.Path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t pos = lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        // An empty line ends the headers, so body bytes that arrived in the same read are not
        // parsed.
        if (end == std::string::npos || end == pos) break;
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // Spaces before the value are dropped; a value of nothing but spaces becomes empty.
            size_t v = line.find_first_not_of(' ', colon + 1);
            req.Headers.push_back({line.substr(0, colon), v == std::string::npos ? "" : line.substr(v)});
        }
        pos = end + 2;
    }
    return req;
}

std::string responseHead(const TestReply& r) {
    std::string head = "HTTP/1.1 " + std::to_string(r.Status) + " " + r.Reason + "\r\n";
    for (const HttpHeader& h : r.Headers) head += h.Name + ": " + h.Value + "\r\n";
    // With ContentLength 100 and a 10-byte Body the head promises 100, and the client sees the
    // connection end 90 bytes short.
    head += "Content-Length: " + std::to_string(r.ContentLength.value_or(r.Body.size())) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

}  // namespace

TestReply TestReply::Ok(std::string body, std::string contentType) {
    TestReply r;
    r.Headers = {{"Content-Type", std::move(contentType)}};
    r.Body = std::move(body);
    return r;
}

TestReply TestReply::Redirect(std::string location, int status) {
    TestReply r;
    r.Status = status;
    r.Reason = "Found";
    r.Headers = {{"Location", std::move(location)}};
    // The location has been moved into Headers by now, so the body must read it from there.
    r.Body = "<a href=\"" + r.Headers[0].Value + "\">moved</a>";
    return r;
}

// Returns the first match. A missing header and one with an empty value look the same to the
// caller.
std::string TestRequest::Header(std::string_view name) const {
    for (const HttpHeader& h : Headers)
        if (KeyEquals(h.Name, name)) return h.Value;
    return {};
}

TestHttpsServer::TestHttpsServer() {
    // Making the certificate here means a failure throws in the test's own thread and not in a
    // handler.
    identity();
    // A client that hangs up mid-body must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one; getsockname then reads it back into
    // addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 16) != 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("test server socket");
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

// The acceptor is joined first, so no handler can be added afterwards. The handlers are joined
// outside the lock because they need mu_ to look up their reply.
TestHttpsServer::~TestHttpsServer() {
    stopping_ = true;
    acceptor_.join();
    close(listenFd_);
    std::vector<std::thread> handlers;
    {
        std::lock_guard lock(mu_);
        handlers.swap(handlers_);
    }
    for (std::thread& t : handlers) t.join();
}

void TestHttpsServer::Serve(const std::string& path, TestReply reply) {
    std::lock_guard lock(mu_);
    replies_[path] = std::move(reply);
}

std::string TestHttpsServer::URL(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<TestRequest> TestHttpsServer::Requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

const std::string& TestHttpsServer::CAFile() { return identity().CAFile; }

void TestHttpsServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 20 ms timeout bounds how long the destructor waits for this loop to notice
        // stopping_.
        if (poll(&p, 1, 20) <= 0) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mu_);
        handlers_.emplace_back([this, fd] { handle(fd); });
    }
}

void TestHttpsServer::waitForPeerToLeave(int fd) {
    while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) return;  // the client closed (or spoke, which it should not)
    }
}

void TestHttpsServer::handle(int fd) {
    // Nothing a misbehaving client does may block this thread for long.
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, identity().Cert);
    SSL_CTX_use_PrivateKey(ctx, identity().Key);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    // A client that rejects the certificate fails here, so its attempt leaves nothing in
    // Requests().
    if (SSL_accept(ssl) == 1) {
        std::string head = readHead(ssl);
        if (!head.empty()) {
            TestRequest req = parseRequest(head);
            TestReply reply;
            {
                std::lock_guard lock(mu_);
                // Recorded before anything is written, so a client that has its answer also finds
                // its request in the log. The lock ends with this block, and a slow or hanging
                // reply does not hold it.
                requests_.push_back(req);
                auto it = replies_.find(req.Path);
                if (it != replies_.end()) reply = it->second;
                else reply = {404, "Not Found", {{"Content-Type", "text/plain"}}, "no such path"};
            }
            if (reply.HangBeforeHead) {
                waitForPeerToLeave(fd);
            } else if (writeAll(ssl, responseHead(reply)) && writeAll(ssl, reply.Body)) {
                // SSL_shutdown sends the TLS close notice, so the client sees an orderly end even
                // when fewer bytes came than announced.
                if (reply.HangAfterBody) waitForPeerToLeave(fd);
                else SSL_shutdown(ssl);
            }
        }
    }
    ERR_clear_error();
    // SSL_set_fd leaves the socket's ownership with the caller, so freeing ssl does not close fd.
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    close(fd);
}

HttpClient TestClient() {
    HttpClient c;
    c.ExtraCAFile = TestHttpsServer::CAFile();
    return c;
}

int ClosedPort() {
    // Bind a port, note it and give it back: nothing listens there afterwards.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}
