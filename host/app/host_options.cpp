#include "host_options.h"

#include <charconv>
#include <set>
#include <stdexcept>

namespace vorna::host {
namespace {

// Qt's own options that take a value (QGuiApplication and QApplication).
const std::set<std::string>& qtOptionsWithValue() {
    static const std::set<std::string> options = {"-platform",
                                                  "-platformpluginpath",
                                                  "-platformtheme",
                                                  "-plugin",
                                                  "-qwindowgeometry",
                                                  "-geometry",
                                                  "-qwindowtitle",
                                                  "-title",
                                                  "-qwindowicon",
                                                  "-icon",
                                                  "-style",
                                                  "-stylesheet",
                                                  "-session",
                                                  "-display",
                                                  "-name",
                                                  "-qmljsdebugger"};
    return options;
}

int parseLanguage(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1)
        throw std::invalid_argument("--language espera um número inteiro a partir de 1 (1 "
                                    "português, 2 espanhol, 3 inglês), veio \"" +
                                    text + "\"");
    return value;
}

} // namespace

HostOptions parseHostOptions(const std::vector<std::string>& arguments) {
    HostOptions options;
    bool modalGiven = false, nonModalGiven = false;
    auto valueOf = [&](std::size_t& i) -> const std::string& {
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            throw std::invalid_argument(arguments[i] + " espera um valor");
        return arguments[++i];
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--version")
            options.version = true;
        else if (argument == "--db")
            options.database = valueOf(i);
        else if (argument == "--init")
            options.initOnly = true;
        else if (argument == "--user")
            options.user = valueOf(i);
        else if (argument == "--language")
            options.language = parseLanguage(valueOf(i));
        else if (argument == "--modal")
            modalGiven = true;
        else if (argument == "--non-modal")
            nonModalGiven = true;
        else if (argument == "--screenshot")
            options.screenshot = valueOf(i);
        else if (argument == "--module")
            options.module = valueOf(i);
        else if (argument == "--import") {
            // Every following argument up to the next option is a file.
            while (i + 1 < arguments.size() && !arguments[i + 1].empty() &&
                   arguments[i + 1][0] != '-')
                options.importFiles.push_back(arguments[++i]);
            if (options.importFiles.empty())
                throw std::invalid_argument("--import espera um ou mais arquivos");
        } else if (argument == "--dry-run")
            options.dryRun = true;
        else if (qtOptionsWithValue().contains(argument)) {
            const std::string& value = valueOf(i);
            if (argument == "-platform")
                options.qtPlatform = value;
        } else if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-')
            continue; // a flag of Qt's (-reverse, -nograb, ...)
        else
            throw std::invalid_argument("opção desconhecida \"" + argument + "\"");
    }
    if (modalGiven && nonModalGiven)
        throw std::invalid_argument("--modal e --non-modal excluem um ao outro");
    options.modal = modalGiven;
    if (options.dryRun && options.importFiles.empty())
        throw std::invalid_argument("--dry-run só vale com --import");
    if (!options.importFiles.empty() &&
        (options.initOnly || options.screenshot || modalGiven || nonModalGiven))
        throw std::invalid_argument(
            "--import roda sozinho: não com --init, --screenshot, --modal ou --non-modal");
    if (options.user && options.user->empty())
        throw std::invalid_argument("--user não pode ficar vazio");
    return options;
}

const char* hostUsage() {
    return "Usage: vorna-host [OPTION]... [Qt options such as -platform xcb]\n"
           "       vorna-host [--db FILE] --import FILE... [--dry-run]\n"
           "Stand-in host application: creates the host database on first use, hands the\n"
           "session over and opens the IBS/CBS/IS parameter screen of the module.\n"
           "\n"
           "Options:\n"
           "  --db FILE          database file (default: $XDG_DATA_HOME/vorna/vorna.db,\n"
           "                     i.e. ~/.local/share/vorna/vorna.db)\n"
           "  --db postgresql://[USER@]HOST[:PORT]/DATABASE\n"
           "                     a database on a PostgreSQL server (a libpq connection URI);\n"
           "                     its password comes from ~/.pgpass or PGPASSWORD, and a URI\n"
           "                     holding one is refused\n"
           "  --init             create the database if it is missing, then exit (on a\n"
           "                     server that holds it already: says so and changes nothing)\n"
           "  --user NAME        database user of the session (default: the settings file's)\n"
           "  --language N       language handed to the module: 1 Portuguese (default),\n"
           "                     2 Spanish, 3 English\n"
           "  --modal            open the screen modally (the module checks the clocks)\n"
           "  --non-modal        open it non-modally and run the event loop (default)\n"
           "  --screenshot FILE  render the opened screen to a PNG without a display and exit\n"
           "  --module FILE      the module library (default: libparametros_ibs_cbs_is.so.1\n"
           "                     beside vorna-host, else in the installed plug-in folder)\n"
           "  --import FILE...   merge new versions of the official tables (cClassTrib/CST,\n"
           "                     NCM, NBS, CNAE, IBGE municipalities; the kind is read from\n"
           "                     the content) into the existing database in one transaction,\n"
           "                     printing what changes; codes no longer listed are ended\n"
           "  --dry-run          with --import: print what would change, write nothing\n"
           "  --help             print this help and exit\n"
           "  --version          print the version and exit\n"
           "\n"
           "Settings (database user, role password): $XDG_CONFIG_HOME/vorna/host.ini, created\n"
           "with mode 0600 and a random role password on first use; $VORNA_HOST_CONFIG\n"
           "names another file.\n"
           "\n"
           "Exit status:\n"
           " 0  success\n"
           " 1  an error (the message goes to standard error)\n"
           " 2  a bad option\n";
}

} // namespace vorna::host
