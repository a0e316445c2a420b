#include "server/sunucuadresi.h"

#include "buildconfig.h"
#include "platform/rpc/connection.h"

#include <QtGlobal>

namespace kervo {

void pointAtApplicationServer(Connection &connection)
{
    pointAt(connection, QStringLiteral(KERVO_SERVER_HOST), QStringLiteral(KERVO_SERVER_PORT),
            "KERVO_SERVER");
    // A private certificate authority (a test or company server) besides the system's store.
    if (const QString ca = qEnvironmentVariable("KERVO_CA_FILE"); !ca.isEmpty())
        connection.setParam(QStringLiteral("CertificateFile"), ca);
}

} // namespace kervo
