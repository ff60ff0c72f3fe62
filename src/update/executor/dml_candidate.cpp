/*
 * Decides from a DML statement's text alone whether it may run inside an EXECUTE BLOCK, and
 * estimates the relation contexts it needs. Scanner makes one pass left to right, and pos_ moves
 * past quotes, comments and words while result_ collects the names and the context count. Any
 * construct it refuses ends the whole scan with nothing. dmlCandidate then finds the action and
 * the target's position among the first names, and adds the target's own contexts to the scanned
 * count.
 */
#include "update/executor/dml_candidate.h"

#include "update/parser/ascii_case.h"

namespace akt {
namespace {

// Words that make a statement behave differently inside a block than alone, or leave behind what a
// failed block does not undo.
bool changesMeaningInABlock(std::string_view word) {
    // Only unquoted words reach this check, so a column written as "RETURNING" in double quotes is
    // still accepted.
    return equalsAnyIgnoreCase(word, {"RETURNING", "CURRENT_TIMESTAMP", "CURRENT_TIME", "CURRENT_DATE",
                                      "LOCALTIMESTAMP", "LOCALTIME", "SQLCODE", "GDSCODE", "SQLSTATE", "ROW_COUNT",
                                      "GEN_ID", "RDB$SET_CONTEXT"});
}

// A literal the engine turns into the current moment when it converts it to a date or time.
bool isMomentLiteral(std::string_view text) {
    // Only spaces are trimmed, so ' now ' counts as a moment but a value padded with tabs does
    // not.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return equalsAnyIgnoreCase(text, {"NOW", "TODAY", "TOMORROW", "YESTERDAY"});
}

// Walks a text as the engine reads it: quoted strings and identifiers (a doubled quote stays inside),
// block comments and line comments are not code.
class Scanner {
public:
    // targetFromSeen_ starts false only when firstFromIsTarget is set, so only then is the first
    // FROM left out of the count.
    Scanner(std::string_view text, bool firstFromIsTarget) : text_(text), targetFromSeen_(!firstFromIsTarget) {}

    std::optional<CodeScan> scan() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\'' || c == '"') {
                const std::optional<std::string_view> quoted = skipQuoted(c);
                // In dialect 1 a double-quoted text is a string too.
                if (!quoted || isMomentLiteral(*quoted))
                    return std::nullopt;
                // Single-quoted strings leave no name. A double-quoted one is kept as written,
                // with its doubled quotes collapsed.
                if (c == '"')
                    result_.names.push_back({undoubled(*quoted), true});
            } else if (startsWith("/*")) {
                const std::size_t end = text_.find("*/", pos_ + 2);
                // An unclosed comment leaves the rest of the text unclassified, so the statement
                // is refused.
                if (end == std::string_view::npos)
                    return std::nullopt;
                pos_ = end + 2;
            } else if (startsWith("--")) {
                const std::size_t end = text_.find('\n', pos_);
                // A line comment with no newline after it runs to the end of the text.
                pos_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (c == ';' || c == '?' || c == ':') {
                // Inside a block a ';' would end the statement early, and '?' or ':' would be read
                // as parameters or variables.
                return std::nullopt;
            } else if (isAsciiWordByte(c)) {
                if (!takeWord(readWord()))
                    return std::nullopt;
            } else {
                // Operators, parentheses and whitespace carry no name and are passed one byte at a
                // time.
                ++pos_;
            }
        }
        return std::move(result_);
    }

private:
    bool takeWord(std::string_view word) {
        // q'{...}': a string whose end this walk would not find.
        if (equalsIgnoreCase(word, "Q") && pos_ < text_.size() && text_[pos_] == '\'')
            return false;
        if (changesMeaningInABlock(word))
            return false;
        // Numbers are accepted without becoming names.
        if (word.front() >= '0' && word.front() <= '9')
            return true;
        // This check runs before the current word is pushed, so back() is the word before it.
        // Names are upper-cased, so 'next value' is caught as well.
        if (equalsIgnoreCase(word, "VALUE") && !result_.names.empty() && !result_.names.back().quoted &&
            result_.names.back().text == "NEXT")
            return false;
        // In DELETE FROM T WHERE ID IN (SELECT ID FROM U), the first FROM is skipped, while SELECT
        // and the second FROM add 2 each, giving 4.
        if (!targetFromSeen_ && equalsIgnoreCase(word, "FROM"))
            targetFromSeen_ = true;
        else if (equalsAnyIgnoreCase(word, {"SELECT", "FROM", "JOIN", "USING"}))
            result_.contexts += 2;
        // Upper-casing lets later checks compare names with keywords exactly.
        std::string name(word);
        toAsciiUpper(name);
        result_.names.push_back({std::move(name), false});
        return true;
    }

    bool startsWith(std::string_view mark) const { return text_.substr(pos_, mark.size()) == mark; }

    std::string_view readWord() {
        const std::size_t begin = pos_;
        while (pos_ < text_.size() && isAsciiWordByte(text_[pos_]))
            ++pos_;
        return text_.substr(begin, pos_ - begin);
    }

    // The text between the quotes, doubled quotes left as they are; nothing when it is not closed.
    std::optional<std::string_view> skipQuoted(char quote) {
        // begin points just past the opening quote.
        const std::size_t begin = ++pos_;
        for (;;) {
            const std::size_t end = text_.find(quote, pos_);
            if (end == std::string_view::npos)
                return std::nullopt;
            // A doubled quote belongs to the text, so the search resumes after it: 'it''s' yields
            // it''s.
            if (end + 1 < text_.size() && text_[end + 1] == quote) {
                pos_ = end + 2;
                continue;
            }
            pos_ = end + 1;
            return text_.substr(begin, end - begin);
        }
    }

    // Every second quote of a pair is dropped: a""b becomes a"b.
    static std::string undoubled(std::string_view quoted) {
        std::string name;
        for (std::size_t i = 0; i < quoted.size(); ++i) {
            name += quoted[i];
            if (quoted[i] == '"')
                ++i;
        }
        return name;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    bool targetFromSeen_;
    CodeScan result_;
};

bool isKeyword(const std::vector<CodeName>& names, std::size_t index, std::string_view keyword) {
    // A quoted name never counts as a keyword.
    return index < names.size() && !names[index].quoted && names[index].text == keyword;
}

// The action and where its target's name stands, from the statement's first names.
std::optional<std::pair<DmlAction, std::size_t>> actionOf(const std::vector<CodeName>& names) {
    // The second value is the target's position among the names: 2 here, 4 for UPDATE OR INSERT
    // INTO.
    if (isKeyword(names, 0, "INSERT") && isKeyword(names, 1, "INTO"))
        return std::pair{DmlAction::Insert, std::size_t(2)};
    if (isKeyword(names, 0, "DELETE") && isKeyword(names, 1, "FROM"))
        return std::pair{DmlAction::Delete, std::size_t(2)};
    if (isKeyword(names, 0, "UPDATE") && isKeyword(names, 1, "OR")) {
        if (isKeyword(names, 2, "INSERT") && isKeyword(names, 3, "INTO"))
            return std::pair{DmlAction::UpdateOrInsert, std::size_t(4)};
        // UPDATE OR not followed by INSERT INTO is refused, so OR is never taken as an UPDATE's
        // target.
        return std::nullopt;
    }
    if (isKeyword(names, 0, "UPDATE"))
        return std::pair{DmlAction::Update, std::size_t(1)};
    return std::nullopt;
}

// The contexts the statement's own target takes.
int targetContexts(DmlAction action) {
    switch (action) {
    case DmlAction::Insert:
    case DmlAction::Delete:
        return 1;
    case DmlAction::Update:
        return 2;
    case DmlAction::UpdateOrInsert:
        return 3;
    }
    // A value outside the enumerators gets the largest count.
    return 3;
}

} // namespace

std::optional<CodeScan> scanCode(std::string_view text, bool firstFromIsTarget) {
    return Scanner(text, firstFromIsTarget).scan();
}

std::optional<DmlCandidate> dmlCandidate(const ScriptStatement& statement) {
    if (statement.kind != StatementKind::stmtDML || statement.words.empty())
        return std::nullopt;
    // The parser's first word decides whether the first FROM names the target.
    const bool deleteFrom = equalsIgnoreCase(statement.words[0], "DELETE");
    std::optional<CodeScan> code = scanCode(statement.text, deleteFrom);
    if (!code)
        return std::nullopt;
    const auto action = actionOf(code->names);
    // A statement whose keywords end before a target name, such as a bare UPDATE, is refused.
    if (!action || action->second >= code->names.size())
        return std::nullopt;
    DmlCandidate candidate;
    candidate.action = action->first;
    candidate.target = code->names[action->second];
    // INSERT INTO T SELECT * FROM U gives 1 + 2 + 2 = 5.
    candidate.contexts = targetContexts(candidate.action) + code->contexts;
    candidate.names = std::move(code->names);
    // Only UPDATEs are checked, and any unquoted DEFAULT among the names sets the flag, wherever
    // it stands.
    if (candidate.action == DmlAction::Update)
        for (const CodeName& name : candidate.names)
            candidate.setsDefaults = candidate.setsDefaults || (!name.quoted && name.text == "DEFAULT");
    return candidate;
}

} // namespace akt
