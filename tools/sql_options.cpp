#include "sql_options.h"

#include "platform/command_line/long_options.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorna::tools {
namespace {

using engine::Value;
using engine::ValueType;

std::int64_t parseInteger(const std::string& text, const std::string& name) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("--bind " + name + ": \"" + text +
                                    "\" não é um número inteiro");
    return value;
}

double parseFloat(const std::string& text, const std::string& name) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("--bind " + name + ": \"" + text + "\" não é um número");
    return value;
}

Value parseDate(const std::string& text, const std::string& name, bool withTime) {
    const std::size_t expected = withTime ? 19 : 10;
    auto parsed = engine::DateTime::parse(text);
    if (text.size() != expected || !parsed)
        throw std::invalid_argument("--bind " + name + ": \"" + text + "\" não está no formato " +
                                    (withTime ? "AAAA-MM-DD HH:MM:SS" : "AAAA-MM-DD"));
    return *parsed;
}

} // namespace

std::pair<std::string, Value> parseBind(const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        throw std::invalid_argument("--bind espera NOME[:TIPO]=VALOR, veio \"" + text + "\"");
    std::string head = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    if (head.starts_with(':'))
        head.erase(0, 1);
    std::string type = "text";
    if (auto colon = head.find(':'); colon != std::string::npos) {
        type = head.substr(colon + 1);
        head = head.substr(0, colon);
    }
    if (head.empty())
        throw std::invalid_argument("--bind sem nome: \"" + text + "\"");

    if (type == "text")
        return {head, value.empty() ? Value::null(ValueType::Text) : Value(value)};
    if (type == "int")
        return {head,
                value.empty() ? Value::null(ValueType::Integer) : Value(parseInteger(value, head))};
    if (type == "float")
        return {head,
                value.empty() ? Value::null(ValueType::Float) : Value(parseFloat(value, head))};
    if (type == "date")
        return {head,
                value.empty() ? Value::null(ValueType::DateTime) : parseDate(value, head, false)};
    if (type == "datetime")
        return {head,
                value.empty() ? Value::null(ValueType::DateTime) : parseDate(value, head, true)};
    throw std::invalid_argument("--bind " + head + ": tipo desconhecido \"" + type +
                                "\" (text, int, float, date, datetime)");
}

SqlOptions parseSqlOptions(const std::vector<std::string>& arguments) {
    static constexpr command_line::LongOption kOptions[] = {{"--help"},       {"--version"},
                                                            {"--db", true},   {"--user", true},
                                                            {"--bind", true}, {"--file", true}};
    SqlOptions options;
    std::vector<std::string> statements;
    std::vector<std::string> files;
    for (const command_line::Argument& argument :
         command_line::readArguments(arguments, kOptions)) {
        const std::string& name = argument.name;
        if (!argument.isOption) {
            if (argument.text == "-")
                files.push_back("-");
            else if (argument.text == "-h" && !argument.afterEnd)
                options.help = true;
            else
                statements.push_back(argument.text);
        } else if (name == "--help")
            options.help = true;
        else if (name == "--version")
            options.version = true;
        else if (name == "--db")
            options.database = argument.text;
        else if (name == "--user")
            options.user = argument.text;
        else if (name == "--bind")
            options.binds.push_back(parseBind(argument.text));
        else if (name == "--file")
            files.push_back(argument.text);
    }
    if (options.help || options.version)
        return options;
    if (options.database.empty())
        throw std::invalid_argument("falta --db ARQUIVO");
    const std::size_t given = statements.size() + files.size();
    if (given != 1)
        throw std::invalid_argument(given == 0 ? "falta o comando SQL"
                                               : "informe exatamente um comando SQL");
    if (options.user.empty())
        throw std::invalid_argument("--user não pode ficar vazio");
    if (!statements.empty())
        options.statement = statements.front();
    else
        options.statementFile = files.front();
    return options;
}

std::string readStatement(const std::string& file, std::istream& standardInput) {
    std::ostringstream text;
    if (file == "-") {
        text << standardInput.rdbuf();
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw std::invalid_argument("--file " + file + ": não pode ser lido");
        text << in.rdbuf();
    }
    std::string statement = text.str();
    if (statement.find_first_not_of(" \t\r\n") == std::string::npos)
        throw std::invalid_argument(
            (file == "-" ? std::string("entrada padrão") : "--file " + file) +
            ": nenhum comando encontrado");
    return statement;
}

const char* sqlUsage() {
    return "Uso: vorna-sql --db ARQUIVO [OPÇÃO]... (COMANDO | --file ARQUIVO | -)\n"
           "     vorna-sql --db postgresql://[USUÁRIO@]SERVIDOR[:PORTA]/BANCO [OPÇÃO]... ...\n"
           "Roda um comando no dialeto Oracle sobre o banco de dados do host, numa sessão\n"
           "própria, e o confirma.\n"
           "\n"
           "Opções:\n"
           "  --db ARQUIVO  o arquivo do banco de dados (precisa existir), ou um servidor\n"
           "                PostgreSQL indicado por uma URI de conexão da libpq\n"
           "                (postgresql://vorna@db.example/vorna, ou\n"
           "                postgresql:///vorna?host=/run/postgresql para um socket local); a\n"
           "                senha vem de ~/.pgpass ou de PGPASSWORD, e uma URI com senha é\n"
           "                recusada\n"
           "  --file ARQUIVO\n"
           "                lê o comando de ARQUIVO; \"-\" o lê da entrada padrão\n"
           "  --user NOME   o usuário do banco que USER devolve (padrão: VORNA)\n"
           "  --bind NOME[:TIPO]=VALOR\n"
           "                um valor para :NOME, pode se repetir; TIPO é text (padrão), int,\n"
           "                float, date (AAAA-MM-DD) ou datetime (AAAA-MM-DD HH:MM:SS);\n"
           "                um VALOR vazio passa um NULL desse tipo\n"
           "  --help        mostra esta ajuda e sai\n"
           "  --version     mostra a versão e sai\n"
           "\n"
           "As opções valem em qualquer ordem, antes ou depois do comando; o valor pode vir\n"
           "no argumento seguinte ou após \"=\" (--db=ARQUIVO), e basta o começo do nome de\n"
           "uma opção quando ele não serve a outra (--us por --user). Depois de \"--\" vem\n"
           "o comando, mesmo que comece com \"--\" (um comentário).\n"
           "\n"
           "Uma consulta imprime uma linha de cabeçalho com os nomes das colunas e depois uma\n"
           "linha por registro, separadas por tabulação; NULL sai vazio.\n"
           "\n"
           "Código de saída:\n"
           " 0  sucesso\n"
           " 1  o comando falhou ou uma opção está errada (mensagem na saída de erros)\n"
           " 3  a conexão caiu durante a confirmação: a alteração pode ter sido gravada ou\n"
           "    não; verifique antes de repeti-la\n";
}

} // namespace vorna::tools
