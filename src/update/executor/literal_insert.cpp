#include "update/executor/literal_insert.h"

#include "update/parser/ascii_case.h"

#include <algorithm>

namespace akt {
namespace {

constexpr std::size_t kMostDigits = 18; // every number of 18 digits fits a 64-bit integer

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A value that is one string literal and nothing else.
std::optional<Literal> textLiteral(std::string_view value) {
    if (value.size() < 2 || value.front() != '\'' || value.back() != '\'')
        return std::nullopt;
    Literal literal;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\'') {
            // Inside, a quote only comes doubled; anything else means the value is more than one string.
            if (value[i + 1] != '\'' || i + 2 == value.size())
                return std::nullopt;
            ++i;
        }
        literal.text += value[i];
    }
    return literal;
}

// A value that is one exact number and nothing else: -12.50, 7, 0.5.
std::optional<Literal> numberLiteral(std::string_view value) {
    const bool negative = !value.empty() && value.front() == '-';
    if (negative)
        value.remove_prefix(1);
    const std::size_t point = value.find('.');
    const std::string_view whole = value.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
    const auto allDigits = [](std::string_view digits) {
        return !digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit);
    };
    if (!allDigits(whole) || (point != std::string_view::npos && !allDigits(fraction)) ||
        whole.size() + fraction.size() > kMostDigits)
        return std::nullopt;
    Literal literal;
    literal.kind = Literal::Kind::ExactNumber;
    for (const std::string_view digits : {whole, fraction})
        for (const char digit : digits)
            literal.number = literal.number * 10 + (digit - '0');
    if (negative)
        literal.number = -literal.number;
    literal.scale = -int(fraction.size());
    return literal;
}

// Walks the statement as the engine reads it, keeping the literal values apart.
class Splitter {
public:
    explicit Splitter(std::string_view text) : text_(text) {}

    std::optional<LiteralInsert> split() {
        if (!keyword("INSERT") || !keyword("INTO") || !findValues())
            return std::nullopt;
        skipSpaces();
        if (!take('('))
            return std::nullopt;
        std::size_t copied = 0;
        for (;;) {
            const std::size_t start = pos_;
            const std::optional<char> end = skipValue();
            if (!end)
                return std::nullopt;
            const std::string_view value = trimmed(text_.substr(start, pos_ - 1 - start));
            std::optional<Literal> literal = textLiteral(value);
            if (!literal)
                literal = numberLiteral(value);
            if (literal) {
                const std::size_t at = std::size_t(value.data() - text_.data());
                result_.sql.append(text_.substr(copied, at - copied));
                result_.sql += '?';
                copied = at + value.size();
                result_.literals.push_back(std::move(*literal));
            }
            if (*end == ')')
                break;
        }
        skipSpaces();
        if (pos_ != text_.size())
            return std::nullopt;
        result_.sql.append(text_.substr(copied));
        return std::move(result_);
    }

private:
    void skipSpaces() {
        while (pos_ < text_.size() && isSpace(text_[pos_]))
            ++pos_;
    }

    bool take(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }

    std::string_view word() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && isAsciiWordByte(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    bool keyword(std::string_view expected) {
        skipSpaces();
        return equalsIgnoreCase(word(), expected);
    }

    // Past a quoted string or identifier whose opening quote is at pos_; false when it is not closed.
    bool skipQuoted() {
        const char quote = text_[pos_++];
        for (; pos_ < text_.size(); ++pos_) {
            if (text_[pos_] != quote)
                continue;
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == quote) {
                ++pos_;
                continue;
            }
            ++pos_;
            return true;
        }
        return false;
    }

    // Bytes whose meaning the walk does not follow: comments, parameter markers and the rest.
    bool unfollowed() const {
        const char c = text_[pos_];
        const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        return c == ';' || c == '?' || c == ':' || (c == '/' && next == '*') || (c == '-' && next == '-');
    }

    // Up to the VALUES of the statement's own level, past the target and its column list; no string on the
    // way.
    bool findValues() {
        int depth = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\'' || unfollowed())
                return false;
            if (c == '"') {
                if (!skipQuoted())
                    return false;
            } else if (isAsciiWordByte(c)) {
                if (equalsIgnoreCase(word(), "VALUES") && depth == 0)
                    return true;
            } else {
                depth += c == '(' ? 1 : c == ')' ? -1 : 0;
                ++pos_;
            }
        }
        return false;
    }

    // Past one value of the list and the "," or ")" after it, which is returned; nothing when the value
    // holds what the walk does not follow, a Q-string among it.
    std::optional<char> skipValue() {
        int depth = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (unfollowed())
                return std::nullopt;
            if (c == '\'' || c == '"') {
                if (!skipQuoted())
                    return std::nullopt;
            } else if (isAsciiWordByte(c)) {
                const std::string_view name = word();
                if (pos_ < text_.size() && text_[pos_] == '\'' && equalsIgnoreCase(name, "Q"))
                    return std::nullopt;
            } else {
                ++pos_;
                if (depth == 0 && (c == ',' || c == ')'))
                    return c;
                depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            }
        }
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    LiteralInsert result_;
};

} // namespace

std::optional<LiteralInsert> literalInsert(std::string_view statement) {
    return Splitter(statement).split();
}

} // namespace akt
