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
    return "Uso: vorna-host [OPÇÃO]... [opções do Qt, como -platform xcb]\n"
           "     vorna-host [--db ARQUIVO] --import ARQUIVO... [--dry-run]\n"
           "Aplicação hospedeira substituta: cria o banco de dados do host no primeiro uso,\n"
           "passa a sessão ao módulo e abre a tela de parâmetros de IBS/CBS/IS.\n"
           "\n"
           "Opções:\n"
           "  --db ARQUIVO       arquivo do banco de dados (padrão:\n"
           "                     $XDG_DATA_HOME/vorna/vorna.db, ou seja,\n"
           "                     ~/.local/share/vorna/vorna.db)\n"
           "  --db postgresql://[USUÁRIO@]SERVIDOR[:PORTA]/BANCO\n"
           "                     um banco de dados num servidor PostgreSQL (uma URI de\n"
           "                     conexão da libpq); a senha vem de ~/.pgpass ou de\n"
           "                     PGPASSWORD, e uma URI com senha é recusada\n"
           "  --init             cria o banco de dados se ele não existe e sai (num servidor\n"
           "                     que já o tem: avisa e não altera nada)\n"
           "  --user NOME        usuário do banco na sessão (padrão: o do arquivo de\n"
           "                     configurações)\n"
           "  --language N       idioma passado ao módulo: 1 português (padrão),\n"
           "                     2 espanhol, 3 inglês\n"
           "  --modal            abre a tela de forma modal (o módulo confere os relógios)\n"
           "  --non-modal        abre a tela de forma não modal e roda o laço de eventos\n"
           "                     (padrão)\n"
           "  --screenshot ARQUIVO\n"
           "                     grava a tela aberta num PNG, sem monitor, e sai\n"
           "  --module ARQUIVO   a biblioteca do módulo (padrão:\n"
           "                     libparametros_ibs_cbs_is.so.1 ao lado do vorna-host, senão\n"
           "                     na pasta de plug-ins instalada)\n"
           "  --import ARQUIVO...\n"
           "                     incorpora novas versões das tabelas oficiais (cClassTrib/CST,\n"
           "                     NCM, NBS, CNAE, municípios do IBGE; o tipo é lido do\n"
           "                     conteúdo) ao banco existente numa só transação, mostrando o\n"
           "                     que muda; códigos que saíram da tabela são encerrados\n"
           "  --dry-run          com --import: mostra o que mudaria, sem gravar nada\n"
           "  --help             mostra esta ajuda e sai\n"
           "  --version          mostra a versão e sai\n"
           "\n"
           "Configurações (usuário do banco, senha do papel): $XDG_CONFIG_HOME/vorna/host.ini,\n"
           "criado com modo 0600 e uma senha de papel aleatória no primeiro uso;\n"
           "$VORNA_HOST_CONFIG indica outro arquivo.\n"
           "\n"
           "Código de saída:\n"
           " 0  sucesso\n"
           " 1  um erro (a mensagem vai para a saída de erros)\n"
           " 2  uma opção errada\n"
           " 3  a conexão caiu durante a confirmação (--init ou --import num servidor) e o\n"
           "    servidor não pôde ser consultado de novo: verifique se a alteração foi\n"
           "    gravada antes de repeti-la\n";
}

} // namespace vorna::host
