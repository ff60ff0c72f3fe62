#pragma once

#include <ibase.h>

#include <cstdlib>
#include <memory>

namespace akt {

// An XSQLDA, the client library's description of a statement's columns or parameters and their values,
// freed with its owner.
struct SqlDescriptorFree {
    void operator()(XSQLDA* descriptor) const { std::free(descriptor); }
};
using SqlDescriptor = std::unique_ptr<XSQLDA, SqlDescriptorFree>;

// A zeroed descriptor of version 1 with room for `count` variables (at least one).
SqlDescriptor newSqlDescriptor(int count);

} // namespace akt
