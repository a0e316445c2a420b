#include "areas.h"
#include "methodregistry.h"

namespace kervo::appserver {

void registerAllMethods(MethodRegistry &registry)
{
    registerSystemMethods(registry);
}

} // namespace kervo::appserver
