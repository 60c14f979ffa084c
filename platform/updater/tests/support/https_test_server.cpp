#include "support/https_test_server.hpp"

#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "support/shell_command.hpp"

namespace updater_test {
namespace {

void openssl(const std::string& arguments) {
    if (!run_quietly("openssl " + arguments)) throw std::runtime_error("openssl failed: " + arguments);
}

}  // namespace

TestCertificates::TestCertificates() {
    const auto at = [&](std::string_view name) { return shell_quoted(folder_.path() / name); };
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    openssl("req -x509" + ec + " -keyout " + at("ca.key") + " -out " + at("ca.pem") +
            " -days 2 -subj '/CN=Updater Test CA' -addext 'basicConstraints=critical,CA:TRUE'"
            " -addext 'keyUsage=critical,keyCertSign,cRLSign'");
    openssl("req" + ec + " -keyout " + at("server.key") + " -out " + at("server.csr") + " -subj '/CN=127.0.0.1'");
    write_in(folder_, "server.ext",
                  "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    openssl("x509 -req -in " + at("server.csr") + " -CA " + at("ca.pem") + " -CAkey " + at("ca.key") +
            " -CAcreateserial -days 2 -out " + at("server.pem") + " -extfile " + at("server.ext"));
    openssl("req -x509" + ec + " -keyout " + at("foreign.key") + " -out " + at("foreign.pem") +
            " -days 2 -subj '/CN=127.0.0.1' -addext 'subjectAltName=IP:127.0.0.1'");
}

const TestCertificates& test_certificates() {
    static const TestCertificates certificates;
    return certificates;
}

HttpsTestServer::HttpsTestServer(const std::filesystem::path& root, bool foreign, std::chrono::seconds lifetime) {
    const auto& certificates = test_certificates();
    const auto port_file = folder_.path() / "port";
    const std::vector<std::string> arguments = {
        "python3",
        OVIK_UPDATER_TEST_SERVER,
        "--root",
        root.string(),
        "--cert",
        (foreign ? certificates.foreign_cert() : certificates.server_cert()).string(),
        "--key",
        (foreign ? certificates.foreign_key() : certificates.server_key()).string(),
        "--port-file",
        port_file.string(),
        "--lifetime",
        std::to_string(lifetime.count()),
    };
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::execvp("python3", argv.data());
        ::_exit(127);
    }
    for (int waited = 0; waited < 1000; ++waited) {
        if (std::filesystem::exists(port_file)) {
            port_ = std::stoi(read_file(port_file));
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the test HTTPS server ended before it listened");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("the test HTTPS server did not tell its port within 10 s");
}

HttpsTestServer::~HttpsTestServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::string HttpsTestServer::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + std::string(path);
}

}  // namespace updater_test
