#include "tools/catalogue/QueryCommand.h"

#include <cstdio>

namespace kivo::tools {

int runQuery(const QStringList& /*args*/)
{
    std::fputs("kivo-catalogue query: not available in this build yet\n", stderr);
    return 2;
}

}  // namespace kivo::tools
