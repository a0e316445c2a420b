/*
 * Fills the registry by calling each business area's registration function in turn.
 */
#include "areas.h"
#include "methodregistry.h"

namespace kervo::appserver {

void registerAllMethods(MethodRegistry &registry)
{
    registerSystemMethods(registry);
    registerSigninMethods(registry);
    registerCatalogueMethods(registry);
    registerBasketMethods(registry);
    registerExtraMethods(registry);
}

} // namespace kervo::appserver
