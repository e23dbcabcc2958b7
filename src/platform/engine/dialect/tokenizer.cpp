/*
 * Splits statement text into tokens in one left-to-right scan, where each branch of tokenize
 * recognizes one token kind at the current position and leaves i just past it. joinTokens rebuilds
 * text from a range of tokens, and unquote recovers the name a name token stands for. Words and
 * bind names are upper-cased, while literals, quoted identifiers and comments keep their exact
 * text, so later rewriting can compare words without touching quoted content. Malformed input
 * throws engine::Error instead of yielding partial tokens.
 */
#include "tokenizer.h"

#include "platform/engine/error.h"

#include <cctype>

namespace vorna::engine {

namespace {

// Bytes from 0x80 up count as letters, so the bytes of a UTF-8 accented letter stay inside one
// identifier instead of reaching the unexpected-character error.
bool isIdentStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
// Unlike a start character, digits, $ and # may continue a name; this set also decides what may
// follow ':' in a bind, so :1 and :B_1 are both binds.
bool isIdentChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

// Only ASCII a-z change, byte by byte, so multi-byte UTF-8 sequences pass through untouched
// whatever the locale.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace

std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        // A line comment stops before the newline, or at the end of the text if none follows; the
        // newline is then skipped as whitespace.
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t end = sql.find('\n', i);
            if (end == std::string_view::npos)
                end = n;
            tokens.push_back({TokenKind::Comment, std::string(sql.substr(i, end - i))});
            i = end;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            if (end == std::string_view::npos)
                throw Error("unterminated comment in statement");
            tokens.push_back({TokenKind::Comment, std::string(sql.substr(i, end + 2 - i))});
            i = end + 2;
            continue;
        }
        // A doubled quote inside a literal is an escaped quote and does not end it: 'it''s'
        // becomes a single String token of 7 characters.
        if (c == '\'') {
            size_t j = i + 1;
            for (;;) {
                if (j >= n)
                    throw Error("unterminated string literal in statement");
                if (sql[j] == '\'') {
                    if (j + 1 < n && sql[j + 1] == '\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            tokens.push_back({TokenKind::String, std::string(sql.substr(i, j + 1 - i))});
            i = j + 1;
            continue;
        }
        if (c == '"') {
            size_t j = i + 1;
            for (;;) {
                if (j >= n)
                    throw Error("unterminated quoted identifier in statement");
                if (sql[j] == '"') {
                    if (j + 1 < n && sql[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            tokens.push_back({TokenKind::QuotedIdentifier, std::string(sql.substr(i, j + 1 - i))});
            i = j + 1;
            continue;
        }
        // Only a colon directly followed by a name character starts a bind; the token holds the
        // colon plus the upper-cased name, so :id and :ID are the same bind.
        if (c == ':' && i + 1 < n && isIdentChar(static_cast<unsigned char>(sql[i + 1]))) {
            size_t j = i + 1;
            while (j < n && isIdentChar(static_cast<unsigned char>(sql[j])))
                ++j;
            tokens.push_back({TokenKind::Bind, ":" + upper(sql.substr(i + 1, j - i - 1))});
            i = j;
            continue;
        }
        // A number may also start with a dot, as in .5.
        if (std::isdigit(c) ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            size_t j = i;
            while (j < n && std::isdigit(static_cast<unsigned char>(sql[j])))
                ++j;
            // A dot followed by another dot is not taken as a decimal point: 1..2 gives the tokens
            // 1, . and .2.
            if (j < n && sql[j] == '.' && !(j + 1 < n && sql[j + 1] == '.')) {
                ++j;
                while (j < n && std::isdigit(static_cast<unsigned char>(sql[j])))
                    ++j;
            }
            // The exponent is consumed only when a digit follows the optional sign: 2e5 is one
            // number, while in 2e the e is left to become an identifier.
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                size_t k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-'))
                    ++k;
                if (k < n && std::isdigit(static_cast<unsigned char>(sql[k]))) {
                    j = k;
                    while (j < n && std::isdigit(static_cast<unsigned char>(sql[j])))
                        ++j;
                }
            }
            tokens.push_back({TokenKind::Number, std::string(sql.substr(i, j - i))});
            i = j;
            continue;
        }
        if (isIdentStart(c)) {
            size_t j = i;
            while (j < n && isIdentChar(static_cast<unsigned char>(sql[j])))
                ++j;
            // The written spelling is kept in original next to the upper-cased text; SET ROLE
            // reads it to keep a password's case.
            tokens.push_back({TokenKind::Identifier, upper(sql.substr(i, j - i)),
                              std::string(sql.substr(i, j - i))});
            i = j;
            continue;
        }
        // Two-character operators are tried before the single-character switch so that <= is not
        // split into < and =.
        if (i + 1 < n) {
            std::string_view two = sql.substr(i, 2);
            if (two == "||" || two == "<>" || two == "!=" || two == "<=" || two == ">=") {
                tokens.push_back({TokenKind::Operator, std::string(two)});
                i += 2;
                continue;
            }
        }
        switch (c) {
        case '(':
        case ')':
        case ',':
        case '.':
        case ';':
            tokens.push_back({TokenKind::Punct, std::string(1, static_cast<char>(c))});
            break;
        case '=':
        case '<':
        case '>':
        case '+':
        case '-':
        case '*':
        case '/':
        case '%':
            tokens.push_back({TokenKind::Operator, std::string(1, static_cast<char>(c))});
            break;
        default:
            throw Error(std::string("unexpected character '") + static_cast<char>(c) +
                        "' in statement");
        }
        ++i;
    }
    return tokens;
}

// end is clamped, so the default npos means the end of the vector; a begin at or past end gives an
// empty string.
std::string joinTokens(const std::vector<Token>& tokens, size_t begin, size_t end) {
    if (end > tokens.size())
        end = tokens.size();
    std::string out;
    const Token* prev = nullptr;
    for (size_t i = begin; i < end; ++i) {
        const Token& t = tokens[i];
        // No blank goes before the first token, after ( or ., before ) , . ;, or between a name
        // and its call's (: SELECT, NVL, (, A, ,, 0, ) join as SELECT NVL(A, 0).
        bool blank = prev != nullptr;
        if (prev && (prev->isPunct('(') || prev->isPunct('.')))
            blank = false;
        if (t.isPunct(')') || t.isPunct(',') || t.isPunct('.') || t.isPunct(';'))
            blank = false;
        if (t.isPunct('(') && prev &&
            (prev->kind == TokenKind::Identifier || prev->kind == TokenKind::QuotedIdentifier))
            blank = false;
        // A line comment would swallow everything after it on the same line, so a newline follows
        // it instead of a blank.
        if (prev && prev->kind == TokenKind::Comment && prev->text.rfind("--", 0) == 0) {
            out += '\n';
            blank = false;
        }
        if (blank)
            out += ' ';
        out += t.text;
        prev = &t;
    }
    return out;
}

// Identifiers give their upper-cased text; quoted ones drop the outer quotes and read each doubled
// quote as one, so "A""B" gives A"B.
std::string unquote(const Token& t) {
    if (t.kind != TokenKind::QuotedIdentifier)
        return t.text;
    std::string out;
    for (size_t i = 1; i + 1 < t.text.size(); ++i) {
        out += t.text[i];
        if (t.text[i] == '"')
            ++i;
    }
    return out;
}

} // namespace vorna::engine
