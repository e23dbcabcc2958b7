/*
 * Lists the host database together with its -wal and -shm side files, and builds one warning for
 * each file that its group or others can reach. Each warning gives the mode in octal and a chmod
 * command quoted for pasting; the files themselves are never changed.
 */
#include "file_privacy.h"

#include <sys/stat.h>

#include <cstdio>

namespace vorna::host {
namespace {

// Quoted for a POSIX shell, so the command can be pasted as it is.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

} // namespace

std::vector<std::string> databaseFiles(const std::string& databasePath) {
    return {databasePath, databasePath + "-wal", databasePath + "-shm"};
}

std::vector<std::string> openToOthersWarnings(const std::vector<std::string>& paths) {
    std::vector<std::string> warnings;
    for (const std::string& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
            continue;
        warnings.push_back("aviso: outros usuários podem abrir " + path + " (modo " +
                           octal(info.st_mode & 07777) + "); torne-o privado com: chmod 600 " +
                           shellQuoted(path));
    }
    return warnings;
}

} // namespace vorna::host
