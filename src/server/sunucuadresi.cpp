#include "server/sunucuadresi.h"

#include "buildconfig.h"
#include "platform/rpc/connection.h"

namespace kervo {

void pointAtApplicationServer(Connection &connection)
{
    pointAt(connection, QStringLiteral(KERVO_SERVER_HOST), QStringLiteral(KERVO_SERVER_PORT),
            "KERVO_SERVER");
}

} // namespace kervo
