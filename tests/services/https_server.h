// A local HTTPS server for tests: 127.0.0.1 on a free port, a self-signed
// certificate for that address made when the process first needs one, and
// replies scripted per path. Each connection carries one request and is
// handled on its own thread, so a reply that hangs holds up nothing else.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/http/http.h"

struct TestReply {
    int Status = 200;
    std::string Reason = "OK";  // empty: the status line carries none
    std::vector<HttpHeader> Headers;
    std::string Body;
    // The announced Content-Length when it is not the body's: announcing more
    // and closing after Body is a connection that breaks mid-body.
    std::optional<size_t> ContentLength;
    bool HangBeforeHead = false;  // read the request, then answer nothing
    bool HangAfterBody = false;   // send the head and Body, then nothing more

    static TestReply Ok(std::string body, std::string contentType = "application/octet-stream");
    static TestReply Redirect(std::string location, int status = 302);
};

struct TestRequest {
    std::string Path;
    std::vector<HttpHeader> Headers;

    std::string Header(std::string_view name) const;
};

class TestHttpsServer {
public:
    TestHttpsServer();
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    // Paths without a reply get 404.
    void Serve(const std::string& path, TestReply reply);
    std::string URL(std::string_view path) const;
    std::vector<TestRequest> Requests() const;

    // PEM of the server's certificate, to be trusted by the client.
    static const std::string& CAFile();

private:
    void acceptLoop();
    void handle(int fd);
    void waitForPeerToLeave(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mu_;  // guards what follows
    std::map<std::string, TestReply> replies_;
    std::vector<TestRequest> requests_;
    std::vector<std::thread> handlers_;
};

// The client that trusts the test server.
HttpClient TestClient();

// A port on 127.0.0.1 where nothing listens.
int ClosedPort();
