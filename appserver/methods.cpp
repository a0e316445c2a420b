#include "methodregistry.h"

namespace kervo::appserver {

void registerAllMethods(MethodRegistry &registry)
{
}

} // namespace kervo::appserver
