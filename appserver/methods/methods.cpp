/*
 * Registers every business area's methods on one MethodRegistry by calling each area's register
 * function in turn, ending with the Hizli methods.
 */
#include "methods/methods.h"

#include "calls/methodregistry.h"
#include "methods/areas.h"

namespace kervo::appserver {

// Called with the registry before it serves calls; each area function adds its methods to it, and
// the order of the calls follows areas.h.
void registerAllMethods(MethodRegistry &registry)
{
    registerSystemMethods(registry);
    registerSigninMethods(registry);
    registerCatalogueMethods(registry);
    registerStockListMethods(registry);
    registerPictureMethods(registry);
    registerBasketMethods(registry);
    registerOrderMethods(registry);
    registerAccountMethods(registry);
    registerBalanceMethods(registry);
    registerContentMethods(registry);
    registerDocumentMethods(registry);
    registerReportMethods(registry);
    registerMobileMethods(registry);
    registerPaymentMethods(registry);
    registerSalesConsoleMethods(registry);
    registerCustomerReportMethods(registry);
    // Methods of our own.
    registerHizliMethods(registry);
}

} // namespace kervo::appserver
