#include "tools/catalogue/SampleCommand.h"

#include <cstdio>

namespace kivo::tools {

int runSample(const QStringList& /*args*/)
{
    std::fputs("kivo-catalogue sample: not available in this build yet\n", stderr);
    return 2;
}

}  // namespace kivo::tools
