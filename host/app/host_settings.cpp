#include "host_settings.h"

#include <QRandomGenerator>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vorna::host {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::filesystem::path homeFolder(const char* xdgVariable, const char* fallback) {
    if (std::string xdg = environment(xdgVariable); !xdg.empty())
        return xdg;
    std::string home = environment("HOME");
    if (home.empty())
        throw std::runtime_error(std::string("Nem ") + xdgVariable + " nem HOME estão definidas");
    return std::filesystem::path(home) / fallback;
}

std::string randomPassword() {
    // Upper-case letters and digits: the password goes into SET ROLE ... IDENTIFIED BY, where
    // an unquoted password reads in upper case, as a module logging in by itself writes it.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string password;
    // Starts with a letter: unquoted, a leading digit would read as a number.
    password += alphabet[QRandomGenerator::system()->bounded(26)];
    for (int i = 1; i < 32; ++i)
        password += alphabet[QRandomGenerator::system()->bounded(36)];
    return password;
}

bool isPlainWord(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

void createSettingsFile(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            throw std::runtime_error("Não foi possível criar a pasta " + folder.string() + ": " +
                                     error.message());
    }
    // Created with owner-only rights from the start, so the password is never readable by
    // others, not even for a moment.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw std::runtime_error("Não foi possível criar o arquivo de configuração " + path);
    const std::string content = "; Settings of vorna-host. Keep this file private (mode 0600).\n"
                                "[database]\n"
                                "user=VORNA\n"
                                "role_password=" +
                                randomPassword() + "\n";
    const bool written =
        ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written)
        throw std::runtime_error("Não foi possível gravar o arquivo de configuração " + path);
}

// Like ssh with a private key: a password that others can read is no secret any more, and
// using it without a word would hide that.
void refuseWhenOthersHaveAccess(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 077) == 0)
        return;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    throw std::runtime_error("O arquivo de configuração " + path +
                             " guarda a senha do papel, mas outros usuários têm acesso a ele "
                             "(modo " +
                             std::string(mode) + "); torne-o privado com: chmod 600 " + path);
}

} // namespace

std::string settingsPath() {
    if (std::string explicitPath = environment("VORNA_HOST_CONFIG"); !explicitPath.empty())
        return explicitPath;
    return (homeFolder("XDG_CONFIG_HOME", ".config") / "vorna" / "host.ini").string();
}

std::string defaultDatabasePath() {
    return (homeFolder("XDG_DATA_HOME", ".local/share") / "vorna" / "vorna.db").string();
}

HostSettings loadOrCreateSettings(const std::string& path) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        createSettingsFile(path);
    refuseWhenOthersHaveAccess(path);
    QSettings file(QString::fromStdString(path), QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw std::runtime_error("Não foi possível ler o arquivo de configuração " + path);
    HostSettings settings;
    settings.path = path;
    settings.user = file.value("database/user", "VORNA").toString().trimmed().toStdString();
    settings.rolePassword = file.value("database/role_password").toString().toStdString();
    if (settings.user.empty())
        throw std::runtime_error("A configuração database/user em " + path + " está vazia");
    if (!isPlainWord(settings.rolePassword))
        throw std::runtime_error("A configuração database/role_password em " + path +
                                 " deve ter só letras, dígitos ou _, e não pode estar vazia");
    return settings;
}

} // namespace vorna::host
