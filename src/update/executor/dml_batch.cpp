/*
 * Collects statements for one EXECUTE BLOCK and keeps running totals of their relation contexts
 * and text bytes, so fits checks every limit without walking the list. add raises the totals, and
 * clear resets them along with the list. The limits that shrink lowers stay lowered after clear,
 * so every later batch keeps them. blockText builds its text from the same pieces the byte total
 * counts.
 */
#include "update/executor/dml_batch.h"

#include <string_view>

namespace akt {
namespace {

constexpr std::string_view kBlockStart = "EXECUTE BLOCK AS BEGIN\r\n";
constexpr std::string_view kStatementEnd = "\r\n;\r\n";
constexpr std::string_view kBlockEnd = "END";

} // namespace

std::size_t DmlBatch::textBytes(const ScriptStatement& statement) const {
    // The separator counts too, so a statement of 20 bytes adds 25 bytes to the batch.
    return statement.text.size() + kStatementEnd.size();
}

bool DmlBatch::fits(const ScriptStatement& statement, int contexts) const {
    // The block's opening and closing text are counted as well, so the check bounds the full text
    // that blockText produces.
    return statements_.size() < maxStatements_ && contexts_ + contexts <= maxContexts_ &&
           kBlockStart.size() + bytes_ + textBytes(statement) + kBlockEnd.size() <= kMaxTextBytes;
}

void DmlBatch::add(ScriptStatement statement, int contexts) {
    contexts_ += contexts;
    bytes_ += textBytes(statement);
    statements_.push_back(std::move(statement));
}

void DmlBatch::clear() {
    statements_.clear();
    contexts_ = 0;
    bytes_ = 0;
}

QByteArray DmlBatch::blockText() const {
    QByteArray text;
    // bytes_ already holds each statement's separator, so this reserves exactly the final size.
    text.reserve(qsizetype(kBlockStart.size() + bytes_ + kBlockEnd.size()));
    text.append(kBlockStart.data(), qsizetype(kBlockStart.size()));
    for (const ScriptStatement& statement : statements_) {
        text.append(statement.text.data(), qsizetype(statement.text.size()));
        text.append(kStatementEnd.data(), qsizetype(kStatementEnd.size()));
    }
    text.append(kBlockEnd.data(), qsizetype(kBlockEnd.size()));
    return text;
}

void DmlBatch::shrink() {
    // Starting from 256, the limit goes to 128, 64, 32, 16, 8 and then 4. At the sixth shrink the
    // limit falls below 8, and from then on only an empty batch accepts a statement.
    maxContexts_ /= 2;
    if (maxContexts_ < 8)
        maxStatements_ = 1;
}

} // namespace akt
