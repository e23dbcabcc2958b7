// Splits an Oracle statement into tokens. String literals, quoted identifiers, comments and
// binds are kept whole so that the translation never rewrites what is inside them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorna::engine {

enum class TokenKind {
    Identifier,       // unquoted name or keyword, text upper-cased
    QuotedIdentifier, // "Name", kept as written (quotes included)
    String,           // 'text', quotes included
    Number,
    Bind,     // :NAME, name upper-cased
    Operator, // || <> != <= >= = < > + - * / %
    Punct,    // ( ) , . ;
    Comment,  // -- ... or /* ... */, kept as written
};

struct Token {
    Token(TokenKind k, std::string t, std::string o = {})
        : kind(k), text(std::move(t)), original(std::move(o)) {}
    TokenKind kind;
    std::string text;
    std::string original; // identifiers as written (passwords keep their case)
    bool is(TokenKind k, std::string_view t) const { return kind == k && text == t; }
    bool isWord(std::string_view w) const { return kind == TokenKind::Identifier && text == w; }
    bool isPunct(char c) const {
        return kind == TokenKind::Punct && text.size() == 1 && text[0] == c;
    }
};

// The name a name token stands for: an identifier's upper-cased text, a quoted identifier's
// text without its quotes (a doubled quote read as one).
std::string unquote(const Token& t);

// Throws engine::Error on an unterminated literal, identifier or comment.
std::vector<Token> tokenize(std::string_view sql);

// Joins tokens back into text, with blanks only where they are needed for readability.
std::string joinTokens(const std::vector<Token>& tokens, size_t begin = 0,
                       size_t end = std::string::npos);

} // namespace vorna::engine
