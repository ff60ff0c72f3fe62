/*
 * Keeps parameter values in order and, when asked, lays them out as an XSQLDA whose variables
 * point straight into that list. Every change marks the layout stale, and descriptor() rebuilds it
 * on its next call, reusing the old allocation when it has room for the count.
 */
#include "update/firebird/parameter_values.h"

namespace akt {

void ParameterValues::clear() {
    values_.clear();
    built_ = false;
}

void ParameterValues::addText(std::string_view bytes) {
    Value value;
    value.text.assign(bytes);
    value.isText = true;
    values_.push_back(std::move(value));
    // Adding may move the stored values, so the pointers of an earlier layout must not be used
    // after this.
    built_ = false;
}

void ParameterValues::addExactNumber(std::int64_t number, int scale) {
    Value value;
    value.number = number;
    value.scale = scale;
    values_.push_back(std::move(value));
    built_ = false;
}

XSQLDA* ParameterValues::descriptor() {
    if (built_)
        return descriptor_.get();
    const int count = int(values_.size());
    if (!descriptor_ || descriptor_->sqln < count)
        descriptor_ = newSqlDescriptor(count);
    descriptor_->sqld = short(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
        Value& value = values_[i];
        XSQLVAR& var = descriptor_->sqlvar[i];
        // Resetting clears fields left from an earlier layout, such as a scale on a slot that now
        // holds text.
        var = XSQLVAR{};
        // No null flag: neither kind of value is ever null.
        if (value.isText) {
            var.sqltype = SQL_TEXT;
            var.sqllen = short(value.text.size());
            var.sqlsubtype = 0; // the character set NONE
            var.sqldata = value.text.data();
        } else {
            var.sqltype = SQL_INT64;
            var.sqllen = short(sizeof value.number);
            var.sqlscale = short(value.scale);
            var.sqldata = reinterpret_cast<ISC_SCHAR*>(&value.number);
        }
    }
    built_ = true;
    return descriptor_.get();
}

} // namespace akt
