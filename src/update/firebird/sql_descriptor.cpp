/*
 * Allocates zeroed XSQLDA blocks with calloc, so that SqlDescriptorFree's free releases them.
 */
#include "update/firebird/sql_descriptor.h"

#include <new>

namespace akt {

SqlDescriptor newSqlDescriptor(int count) {
    // A count of zero still gets room for one variable.
    const int n = count < 1 ? 1 : count;
    SqlDescriptor descriptor(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n))));
    if (!descriptor)
        throw std::bad_alloc();
    descriptor->version = SQLDA_VERSION1;
    descriptor->sqln = short(n);
    return descriptor;
}

} // namespace akt
