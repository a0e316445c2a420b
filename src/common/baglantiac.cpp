/*
 * Opens a connection with up to eleven tries, closing it first and after every failed try, and
 * reports the final failure through MesajGoster only when showMessage is 1.
 */
#include "common/baglantiac.h"

#include "common/mesajgoster.h"
#include "platform/rpc/connection.h"

namespace kervo {

bool BaglantiAc(Connection &connection, int showMessage)
{
    constexpr int kAttempts = 11;
    constexpr int kWaitMs = 500;
    connection.close();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        try {
            connection.open();
            if (connection.isOpen())
                return true;
        } catch (...) {
        }
        // A failed or throwing open is closed again, so the next attempt starts from a closed
        // connection.
        connection.close();
        SystemServices::instance().sleepMs(kWaitMs);
    }
    if (showMessage == 1)
        MesajGoster(baglantiKurulamiyorMesaji(), MessageKind::Error, MessageButton::Ok,
                    MessageButton::Ok);
    return false;
}

} // namespace kervo
