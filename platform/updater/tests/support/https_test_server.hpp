#pragma once

// A real HTTPS server on 127.0.0.1 for whole-road tests: https_test_server.py run by python3, with a
// server certificate from a test CA that openssl makes at test time. The server picks its own port
// and tells it on a pipe; it lives while this process holds its stdin open, so it is never gone
// before the test is done with it (a busy machine only makes the test slower), and it ends when the
// object goes or the test process ends in any way.

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "posix_io/descriptors.hpp"
#include "support/test_files.hpp"

namespace updater_test {

// A test CA with a server certificate for 127.0.0.1, and a self-signed one the CA did not issue.
class TestCertificates {
public:
    TestCertificates();

    std::filesystem::path ca_file() const { return folder_.path() / "ca.pem"; }
    std::filesystem::path server_cert() const { return folder_.path() / "server.pem"; }
    std::filesystem::path server_key() const { return folder_.path() / "server.key"; }
    std::filesystem::path foreign_cert() const { return folder_.path() / "foreign.pem"; }
    std::filesystem::path foreign_key() const { return folder_.path() / "foreign.key"; }

private:
    ScratchFolder folder_;
};

// The certificates of this test program, made on first use.
const TestCertificates& test_certificates();

class HttpsTestServer {
public:
    // Serves the files of `root`; with `foreign` it presents the certificate the test CA did not issue.
    explicit HttpsTestServer(const std::filesystem::path& root, bool foreign = false);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view path) const;

private:
    posix_io::OwnedFd lifeline_;  // the write end of the server's stdin
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace updater_test
