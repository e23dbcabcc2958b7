/*
 * Turns the vorna-host command line into HostOptions and supplies its usage text.
 * command_line::readArguments splits the words against kOptions; the loop then sets fields for the
 * vorna options, steps over Qt's own options together with their values (keeping only
 * -platform's), and collects everything else as operands. The rules between options are checked
 * only after the whole line is read, so options may come in any order. Each refusal made here is a
 * std::invalid_argument carrying the Portuguese message.
 */
#include "host_options.h"

#include "platform/command_line/long_options.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <stdexcept>

namespace vorna::host {
namespace {

// Qt's own options that take a value (QGuiApplication and QApplication).
const std::set<std::string>& qtOptionsWithValue() {
    // Words listed here consume the next argument, so a value such as fusion in "-style fusion" is
    // not taken for an operand.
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

// Only values below 1 are refused; there is no upper bound, so 4 is accepted.
int parseLanguage(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text, an empty string and values below 1 all throw: "2" gives 2, while "2x", "" and
    // "0" are refused. A number too large for int fails from_chars with result_out_of_range and
    // throws as well.
    if (error != std::errc() || end != text.data() + text.size() || value < 1)
        throw std::invalid_argument("--language espera um número inteiro a partir de 1 (1 "
                                    "português, 2 espanhol, 3 inglês), veio \"" +
                                    text + "\"");
    return value;
}

bool takesValue(const std::string& name, std::span<const command_line::LongOption> options) {
    return std::ranges::any_of(options, [&](const command_line::LongOption& option) {
        return option.takesValue && option.name == name;
    });
}

} // namespace

HostOptions parseHostOptions(const std::vector<std::string>& arguments) {
    // The usage text promises that an unambiguous prefix of these names is accepted, so adding a
    // name here can take a shortened spelling away from an existing option.
    static constexpr command_line::LongOption kOptions[] = {
        {"--help"},         {"--version"},    {"--db", true},
        {"--init"},         {"--user", true}, {"--language", true},
        {"--modal"},        {"--non-modal"},  {"--screenshot", true},
        {"--module", true}, {"--import"},     {"--dry-run"}};
    HostOptions options;
    // These three are kept apart from options because the conflicts between them are checked only
    // after the loop.
    bool modalGiven = false, nonModalGiven = false, importGiven = false;
    std::vector<std::string> operands;
    const std::vector<command_line::Argument> read =
        command_line::readArguments(arguments, kOptions);
    for (std::size_t i = 0; i < read.size(); ++i) {
        const command_line::Argument& argument = read[i];
        const std::string& name = argument.name;
        if (!argument.isOption) {
            const std::string& word = argument.text;
            // Words after the end marker, words of one character and words not starting with '-'
            // are operands, so "-" on its own is taken as a file name.
            if (argument.afterEnd || word.size() < 2 || word[0] != '-')
                operands.push_back(word);
            else if (word == "-h")
                options.help = true;
            else if (qtOptionsWithValue().contains(word)) {
                // The value must be the next word and a non-empty non-option one: "-style" at the
                // end, or followed by --db, is refused rather than swallowing the option.
                if (i + 1 >= read.size() || read[i + 1].isOption || read[i + 1].text.empty())
                    throw std::invalid_argument(word + " espera um valor");
                // Only -platform's value is kept; the others are skipped with ++i, so they become
                // neither operands nor options.
                if (word == "-platform")
                    options.qtPlatform = read[++i].text;
                else
                    ++i;
            } // else a flag of Qt's (-reverse, -nograb, ...)
            continue;
        }
        // A value option given an empty value, such as --db=, is refused here before the name is
        // dispatched; flags never reach this throw.
        if (takesValue(name, kOptions) && argument.text.empty())
            throw std::invalid_argument(name + " espera um valor");
        if (name == "--help")
            options.help = true;
        else if (name == "--version")
            options.version = true;
        else if (name == "--db")
            options.database = argument.text;
        else if (name == "--init")
            options.initOnly = true;
        else if (name == "--user")
            options.user = argument.text;
        else if (name == "--language")
            options.language = parseLanguage(argument.text);
        else if (name == "--modal")
            modalGiven = true;
        else if (name == "--non-modal")
            nonModalGiven = true;
        else if (name == "--screenshot")
            options.screenshot = argument.text;
        else if (name == "--module")
            options.module = argument.text;
        else if (name == "--import")
            importGiven = true;
        else if (name == "--dry-run")
            options.dryRun = true;
    }
    // Operands are accepted only with --import: "vorna-host x.csv" is refused with x.csv named as
    // unexpected, and --import with no file is refused next.
    if (!importGiven && !operands.empty())
        throw std::invalid_argument("argumento inesperado \"" + operands.front() +
                                    "\" (arquivos só com --import)");
    if (importGiven && operands.empty())
        throw std::invalid_argument("--import espera um ou mais arquivos");
    options.importFiles = std::move(operands);
    if (modalGiven && nonModalGiven)
        throw std::invalid_argument("--modal e --non-modal excluem um ao outro");
    // modal stays false when neither flag is given, which makes non-modal the default that the
    // usage text states.
    options.modal = modalGiven;
    // This runs after importFiles is filled, so --dry-run written before --import on the line is
    // still accepted.
    if (options.dryRun && options.importFiles.empty())
        throw std::invalid_argument("--dry-run só vale com --import");
    // An import excludes the options that set up or capture the screen; --db, --user, --language
    // and --module are not checked here and may come with it.
    if (!options.importFiles.empty() &&
        (options.initOnly || options.screenshot || modalGiven || nonModalGiven))
        throw std::invalid_argument(
            "--import roda sozinho: não com --init, --screenshot, --modal ou --non-modal");
    return options;
}

// Returns a string literal, so the pointer stays valid for the whole life of the program.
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
           "As opções valem em qualquer ordem e antes ou depois dos arquivos; o valor pode vir\n"
           "no argumento seguinte ou após \"=\" (--db=ARQUIVO), e basta o começo do nome de\n"
           "uma opção quando ele não serve a outra (--dry por --dry-run). Depois de \"--\"\n"
           "tudo é arquivo, mesmo o que começa com \"-\".\n"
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
