// vorna-host: the stand-in host application. Creates the host database on first use, opens
// its own session, leaves the hand-over rows, loads the module and opens its screen.
#include "display_check.h"
#include "file_privacy.h"
#include "host_import.h"
#include "host_options.h"
#include "host_session.h"
#include "host_settings.h"
#include "module_library.h"
#include "screenshot.h"

#include "db/host_database.h"
#include "db/routines.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include <algorithm>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace vorna;

namespace {

constexpr int kUsageError = 2;

// An existing file must be a whole host database: anything else (an empty or foreign file, a
// folder, a database whose creation was cut short by older versions) is refused, never used.
void checkExistingDatabase(const std::string& path) {
    const std::string advice =
        "; mova-o para outro lugar e execute vorna-host --init para criar o banco de dados.";
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw std::runtime_error(path + " não é um arquivo de banco de dados" + advice);
    if (std::filesystem::file_size(path, error) == 0)
        throw std::runtime_error(path + " é um arquivo vazio" + advice);
    std::unique_ptr<engine::Connection> connection;
    try {
        connection = engine::Connection::openReadOnly(path);
    } catch (const engine::Error& e) {
        throw std::runtime_error(std::string(e.what()) + advice);
    }
    if (!hostdb::isCreated(*connection))
        throw std::runtime_error(path + " não é um banco de dados do host completo" + advice);
}

// Creates the database when missing; says so on standard error.
void ensureDatabase(const std::string& path, const host::HostSettings& settings) {
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored) || std::filesystem::is_symlink(path, ignored)) {
        checkExistingDatabase(path);
        return;
    }
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    std::cerr << "vorna-host: criando o banco de dados do host " << path << " ...\n";
    hostdb::CreateOptions options;
    options.rolePassword = settings.rolePassword;
    hostdb::createFile(path, options);
}

// A server's URI must not carry its password: ~/.pgpass or PGPASSWORD hold it. The URI is not
// repeated, so the password goes no further than the command line it was typed on.
void refusePasswordInUri(const std::string& uri) {
    if (engine::Connection::serverUriHasPassword(uri))
        throw std::runtime_error(
            "a senha do servidor não pode ir na linha de comando: tire-a do endereço e ponha-a "
            "em ~/.pgpass (modo 0600) ou na variável PGPASSWORD.");
}

// After a commit whose answer never came: whether the creation is there, looked at on a new
// session; nullopt when the server cannot be reached.
std::optional<bool> creationWritten(const std::string& uri) {
    try {
        auto connection = engine::Connection::openServer(uri);
        return hostdb::isCreated(*connection);
    } catch (const engine::Error&) {
        return std::nullopt;
    }
}

// Creates the host database on the server when it is not there yet; says what was done. Two
// runs at once create it once: the second waits for the first, then finds it whole. Returns the
// exit status.
int ensureServerDatabase(const std::string& uri, const host::HostSettings& settings,
                         bool initOnly) {
    auto connection = engine::Connection::openServer(uri);
    hostdb::CreateOptions options;
    options.rolePassword = settings.rolePassword;
    if (!hostdb::isCreated(*connection)) {
        std::cerr << "vorna-host: criando o banco de dados do host no servidor ...\n";
        try {
            if (hostdb::createOnServer(*connection, options) == hostdb::ServerCreation::Created) {
                std::cout << "Banco de dados do host criado no servidor.\n";
                return 0;
            }
        } catch (const engine::Error& error) {
            if (!error.isCommitOutcomeUnknown())
                throw;
            connection.reset();
            const std::optional<bool> written = creationWritten(uri);
            if (!written) {
                std::cerr << "vorna-host: " << hostdb::userErrorText(error.what()) << '\n';
                return host::kOutcomeUnknownStatus;
            }
            if (!*written)
                throw std::runtime_error(
                    "a conexão caiu durante a confirmação; conectado de novo, o servidor não tem "
                    "o banco de dados do host: a criação não foi gravada e nada foi alterado.");
            std::cout << "A conexão caiu durante a confirmação; conectado de novo, o servidor tem "
                         "o banco de dados do host: a criação foi gravada.\n";
            return 0;
        }
    }
    if (initOnly)
        std::cout << "O banco de dados do host já está criado no servidor; nada foi alterado.\n";
    return 0;
}

int runModule(const host::HostOptions& options, const std::string& databasePath,
              const std::string& user, const host::HostSettings& settings) {
    auto connection = host::openHostSession(databasePath, user, settings);
    host::writeHandOver(*connection,
                        host::handOverParameters(databasePath, user, options.language));

    host::ModuleLibrary module(options.module ? *options.module : host::defaultModulePath());
    // LibExit comes before the unload on every path, also when a call below fails.
    struct ReleaseModule {
        const host::ModuleLibrary& module;
        ~ReleaseModule() {
            try {
                module.libExit()();
            } catch (const std::exception& error) {
                std::cerr << "vorna-host: LibExit falhou: " << error.what() << '\n';
            } catch (...) {
                std::cerr << "vorna-host: LibExit falhou\n";
            }
        }
    } release{module};
    // The module reads the kind of the handle from here, never from the handle itself.
    ::setenv(host::kEngineVariable, host::engineName(connection->kind()), 1);
    module.dbSync()(nullptr, connection->nativeHandle(), nullptr);

    if (options.screenshot) {
        // Always non-modal: a modal screen would wait for a user who is not there.
        host::captureScreen([&] { module.openScreen()(nullptr, false); }, *options.screenshot);
        std::cerr << "vorna-host: imagem da tela gravada em " << *options.screenshot << '\n';
    } else if (options.modal) {
        module.openScreen()(nullptr, true);
    } else {
        module.openScreen()(nullptr, false);
        // The module keeps hidden dialogs of its own; only a shown window needs the loop.
        const auto widgets = QApplication::topLevelWidgets();
        if (std::any_of(widgets.begin(), widgets.end(), [](QWidget* w) { return w->isVisible(); }))
            QApplication::exec();
    }
    return 0;
}

void warnAboutFilesOpenToOthers(const std::vector<std::string>& paths) {
    for (const std::string& warning : host::openToOthersWarnings(paths))
        std::cerr << "vorna-host: " << warning << '\n';
}

} // namespace

int main(int argc, char** argv) {
    host::HostOptions options;
    try {
        options = host::parseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "vorna-host: " << error.what() << "\n\n" << host::hostUsage();
        return kUsageError;
    }
    if (options.help) {
        std::cout << host::hostUsage();
        return 0;
    }
    if (options.version) {
        std::cout << "vorna-host " VORNA_VERSION "\n";
        return 0;
    }

    try {
        const host::HostSettings settings = host::loadOrCreateSettings(host::settingsPath());
        const std::string databasePath =
            options.database ? *options.database : host::defaultDatabasePath();
        const std::string user = options.user ? *options.user : settings.user;

        if (auto refusal = hostdb::connectionStringRefusal(databasePath)) {
            std::cerr << "vorna-host: " << *refusal << '\n';
            return 1;
        }
        const bool server = engine::Connection::isServerUri(databasePath);
        if (server)
            refusePasswordInUri(databasePath);
        if (!options.importFiles.empty())
            return host::runImport(options, databasePath, user, settings, std::cout, std::cerr);
        if (server) {
            const int status = ensureServerDatabase(databasePath, settings, options.initOnly);
            if (options.initOnly || status != 0)
                return status;
        } else {
            ensureDatabase(databasePath, settings);
            warnAboutFilesOpenToOthers(host::databaseFiles(databasePath));
            if (options.initOnly) {
                std::cout << databasePath << '\n';
                return 0;
            }
        }

        // A screenshot needs no display: Qt's offscreen platform renders it.
        if (options.screenshot && !options.qtPlatform && !std::getenv("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        const std::string platform = host::chosenPlatform(options.qtPlatform);
        if (auto problem = host::displayProblem(platform)) {
            std::cerr << "vorna-host: " << *problem << '\n';
            return 1;
        }
        if (auto warning = host::platformWarning(platform))
            std::cerr << "vorna-host: aviso: " << *warning << '\n';

        // Created first: the module uses the host's application object.
        QApplication application(argc, argv);
        // The desktop matches the windows with the installed launcher (its name and icon).
        QGuiApplication::setDesktopFileName(QStringLiteral(VORNA_DESKTOP_ID));
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VORNA_DESKTOP_ID)));
        return runModule(options, databasePath, user, settings);
    } catch (const engine::Error& error) {
        // The server's English text stays as the technical detail of the host table's text.
        std::cerr << "vorna-host: " << hostdb::userErrorText(error.what()) << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "vorna-host: " << error.what() << '\n';
        return 1;
    }
}
