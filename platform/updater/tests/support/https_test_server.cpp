/*
 * Runs a Python HTTPS server as a child process for the tests, with certificates made by openssl
 * on first use. Construction creates two pipes, forks, and waits until the child prints its port,
 * so a constructed server is ready for requests and url() can be called at once. One pipe end
 * stays open for the object's lifetime as the child's stdin. The destructor ends the child and
 * collects it.
 */
#include "support/https_test_server.hpp"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/shell_command.hpp"

namespace updater_test {
namespace {

// The arguments become part of a command line, so callers must quote paths first. A failing step
// throws, so no later step works with a file that was never made.
void openssl(const std::string& arguments) {
    if (!run_quietly("openssl " + arguments)) throw std::runtime_error("openssl failed: " + arguments);
}

}  // namespace

TestCertificates::TestCertificates() {
    const auto at = [&](std::string_view name) { return shell_quoted(folder_.path() / name); };
    // -nodes leaves the private keys unencrypted, so nothing asks for a passphrase.
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    openssl("req -x509" + ec + " -keyout " + at("ca.key") + " -out " + at("ca.pem") +
            " -days 2 -subj '/CN=Updater Test CA' -addext 'basicConstraints=critical,CA:TRUE'"
            " -addext 'keyUsage=critical,keyCertSign,cRLSign'");
    openssl("req" + ec + " -keyout " + at("server.key") + " -out " + at("server.csr") + " -subj '/CN=127.0.0.1'");
    write_in(folder_, "server.ext",
                  "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    openssl("x509 -req -in " + at("server.csr") + " -CA " + at("ca.pem") + " -CAkey " + at("ca.key") +
            " -CAcreateserial -days 2 -out " + at("server.pem") + " -extfile " + at("server.ext"));
    // Same name and address as the server certificate but signed by itself, so only the missing
    // link to the test CA sets it apart.
    openssl("req -x509" + ec + " -keyout " + at("foreign.key") + " -out " + at("foreign.pem") +
            " -days 2 -subj '/CN=127.0.0.1' -addext 'subjectAltName=IP:127.0.0.1'");
}

const TestCertificates& test_certificates() {
    // Made on the first call and shared until the process ends, so openssl runs once however many
    // servers start.
    static const TestCertificates certificates;
    return certificates;
}

HttpsTestServer::HttpsTestServer(const std::filesystem::path& root, bool foreign) {
    const auto& certificates = test_certificates();
    const std::vector<std::string> arguments = {
        "python3",
        OVIK_UPDATER_TEST_SERVER,
        "--root",
        root.string(),
        "--cert",
        (foreign ? certificates.foreign_cert() : certificates.server_cert()).string(),
        "--key",
        (foreign ? certificates.foreign_key() : certificates.server_key()).string(),
    };
    // The pointers lead into the strings of arguments, which must stay unchanged until exec. The
    // list is built before the fork, which leaves the child little to do.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // Close-on-exec, so that no other program this process starts (openssl, minisign, another
    // server) holds the server's stdin open after the test is gone.
    int to_server[2];
    int from_server[2];
    if (::pipe2(to_server, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Each descriptor gets an owner at once, so a later throw closes it.
    posix_io::OwnedFd server_stdin(to_server[0]);
    lifeline_ = posix_io::OwnedFd(to_server[1]);
    if (::pipe2(from_server, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_io::OwnedFd port_line(from_server[0]);
    posix_io::OwnedFd server_stdout(from_server[1]);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // dup2 clears close-on-exec on the copies, so stdin and stdout survive the exec while the
    // originals close. If exec fails, _exit leaves without running the parent's cleanup in the
    // child.
    if (pid_ == 0) {
        ::dup2(server_stdin.get(), STDIN_FILENO);
        ::dup2(server_stdout.get(), STDOUT_FILENO);
        ::execvp("python3", argv.data());
        ::_exit(127);
    }
    server_stdin.close();
    // The parent must drop its copy of the write end, or the read below would never see the end of
    // the pipe if the child died.
    server_stdout.close();
    // The port comes as one line once the server listens; the pipe ends without one if it ended first.
    std::string port;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(port_line.get(), &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1 || c == '\n') break;
        port += c;
    }
    if (port.empty()) {
        // The destructor doesn't run when a constructor throws, so the child is collected here.
        // Closing its stdin first keeps the wait from depending on a pipe that this process holds
        // open.
        lifeline_.close();
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("the test HTTPS server ended before it listened");
    }
    port_ = std::stoi(port);
}

HttpsTestServer::~HttpsTestServer() {
    // Guards kill as well: a pid of -1 would signal every process this user may reach.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

// The path comes without a leading slash: "files/package.exe" becomes "/files/package.exe" after
// the port.
std::string HttpsTestServer::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + std::string(path);
}

}  // namespace updater_test
