// vorna-sql: runs one Oracle-dialect statement against a host database (a file, or a
// PostgreSQL server named by a postgresql:// URI) and commits.
#include "result_printer.h"
#include "sql_options.h"

#include "db/host_database.h"
#include "db/routines.h"
#include "platform/engine/connection.h"
#include "platform/engine/error.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <sstream>

using namespace vorna;

namespace {

bool isConnectFailure(const engine::Error& error) {
    return std::string_view(error.what()).starts_with("cannot connect to the database server");
}

// Opens for writing; where the folder cannot be written (the write-ahead log needs its files
// beside the database), opens to read and says so, for a write then fails.
std::unique_ptr<engine::Connection> openDatabase(const std::string& path,
                                                 std::string& readOnlyReason) {
    try {
        return engine::Connection::open(path, false);
    } catch (const engine::Error& writable) {
        const auto folder = std::filesystem::absolute(path).parent_path();
        if (::access(folder.c_str(), W_OK) == 0 && ::access(path.c_str(), W_OK) == 0)
            throw;
        readOnlyReason = ::access(path.c_str(), W_OK) != 0
                             ? "o arquivo " + path + " não pode ser gravado"
                             : "sua pasta " + folder.string() + " não pode ser gravada";
        return engine::Connection::openReadOnly(path);
    }
}

// Whether a text names NEXTVAL (conservative: in a literal or a comment too).
bool takesSequenceNumber(const std::string& text) {
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("NEXTVAL") != std::string::npos;
}

int run(const tools::SqlOptions& options) {
    if (auto refusal = hostdb::connectionStringRefusal(options.database)) {
        std::cerr << "vorna-sql: " << *refusal << '\n';
        return 1;
    }
    const bool server = engine::Connection::isServerUri(options.database);
    if (server && engine::Connection::serverUriHasPassword(options.database)) {
        std::cerr << "vorna-sql: a senha não vai na linha de comando: ponha-a em ~/.pgpass "
                     "(modo 0600) ou na variável PGPASSWORD\n";
        return 1;
    }
    std::error_code ignored;
    if (!server && !std::filesystem::is_regular_file(options.database, ignored)) {
        std::cerr << "vorna-sql: banco de dados não encontrado: " << options.database << '\n';
        return 1;
    }
    const std::string text = options.statementFile
                                 ? tools::readStatement(*options.statementFile, std::cin)
                                 : options.statement;
    std::string readOnlyReason;
    auto connection = server ? engine::Connection::openServer(options.database)
                             : openDatabase(options.database, readOnlyReason);
    try {
        connection->setUser(options.user);
        engine::Statement statement = connection->prepare(text);
        for (const auto& [name, value] : options.binds)
            statement.bind(name, value);

        if (statement.columnCount() > 0) {
            // Rows go out as they are read, so memory does not grow with the result. A query
            // that writes (its transaction is open after its first step) or takes a sequence's
            // number keeps them until it has ended well: it must not show a number whose
            // advance failed.
            std::ostringstream held;
            bool holding = false;
            tools::printRows(statement, [&]() -> std::ostream& {
                holding = connection->inTransaction() || takesSequenceNumber(text);
                return holding ? static_cast<std::ostream&>(held) : std::cout;
            });
            // A query may call routines that write (SET_EMPRESA): end it committed.
            if (connection->inTransaction())
                connection->commit();
            if (holding)
                std::cout << held.str();
            return 0;
        }
        connection->begin();
        try {
            statement.run();
            connection->commit();
        } catch (...) {
            if (connection->inTransaction())
                connection->rollback();
            throw;
        }
    } catch (const engine::Error& error) {
        if (readOnlyReason.empty())
            throw;
        throw engine::Error(std::string(error.what()) + "\n(vorna-sql: " + options.database +
                                " foi aberto só para leitura: " + readOnlyReason + ")",
                            error.code());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const tools::SqlOptions options =
            tools::parseSqlOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::cout << tools::sqlUsage();
            return 0;
        }
        if (options.version) {
            std::cout << "vorna-sql " VORNA_VERSION "\n";
            return 0;
        }
        return run(options);
    } catch (const std::invalid_argument& error) {
        std::cerr << "vorna-sql: " << error.what() << "\n\n" << tools::sqlUsage();
        return 1;
    } catch (const engine::Error& error) {
        // The commit was sent and its answer never came: whether the change is there cannot be
        // told from here (a statement's change cannot be looked for), so it has its own status.
        if (error.isCommitOutcomeUnknown()) {
            std::cerr << "vorna-sql: " << hostdb::userErrorText(error.what()) << '\n';
            return tools::kOutcomeUnknownStatus;
        }
        // The session or the server is gone: the host's table says it in Portuguese.
        if (error.isConnectionLost() || isConnectFailure(error))
            std::cerr << "vorna-sql: " << hostdb::userErrorText(error.what()) << '\n';
        else
            std::cerr << error.what() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
