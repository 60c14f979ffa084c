/*
 * Writes an installer's bytes to a new, randomly named file in a given folder and returns its
 * path. write_installer_file tries names from random_name until one can be created, then passes
 * the open handle to write_all, flushes and closes it. A failure after creation deletes the file
 * again, so a returned path always belongs to a completely written one.
 */
#include "updater/installer_file.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <array>

#include "updater/windows_text.hpp"

namespace updater {
namespace {

std::string failed_to_persist(std::string_view why) { return "failed to persist temporary file: " + std::string(why); }

// ".tmp", six random letters or digits and the suffix: the temporary files' usual names.
std::expected<std::wstring, std::string> random_name(std::string_view suffix) {
    static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 6> random{};
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, random.data(), static_cast<ULONG>(random.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        return std::unexpected(std::string("no source of random names"));
    }
    std::string name = ".tmp";
    // Picks one of the 62 characters by remainder: a byte of 70 gives index 8, the letter I.
    for (const unsigned char byte : random) name += letters[byte % letters.size()];
    return to_wide(name + std::string(suffix));
}

// Writes everything, in pieces that a DWORD can count.
DWORD write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), piece, &written, nullptr)) return ::GetLastError();
        // Without this, a call that succeeds but writes nothing would repeat forever.
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes.remove_prefix(written);
    }
    return ERROR_SUCCESS;
}

}  // namespace

std::expected<std::filesystem::path, std::string> write_installer_file(const std::filesystem::path& folder,
                                                                       std::string_view suffix,
                                                                       std::string_view verified_bytes) {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::filesystem::path path;
    for (int attempt = 0; attempt < 8 && file == INVALID_HANDLE_VALUE; ++attempt) {
        auto name = random_name(suffix);
        if (!name) return std::unexpected(failed_to_persist(name.error()));
        path = folder / *name;
        // CREATE_NEW takes no file or link that is already there; no one else opens it while we write.
        file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another attempt; a missing folder or denied access
        // would fail the same way again.
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
            return std::unexpected(failed_to_persist(system_error_text(::GetLastError())));
        }
    }
    if (file == INVALID_HANDLE_VALUE) return std::unexpected(failed_to_persist("no free file name"));

    DWORD failure = write_all(file, verified_bytes);
    if (failure == ERROR_SUCCESS && !::FlushFileBuffers(file)) failure = ::GetLastError();
    // Closed even after a failed write, because the file was opened without sharing and could not
    // be deleted while the handle is open. The first error is the one kept.
    if (!::CloseHandle(file) && failure == ERROR_SUCCESS) failure = ::GetLastError();
    if (failure != ERROR_SUCCESS) {
        ::DeleteFileW(path.c_str());  // our own new file, never a finished installer
        return std::unexpected(failed_to_persist(system_error_text(failure)));
    }
    return path;
}

}  // namespace updater
