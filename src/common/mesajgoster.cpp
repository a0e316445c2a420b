/*
 * Routes program messages to the system services' dialog and plays the kind's sound before it
 * opens; HataRaporu and EylemCalistir turn escaping standard exceptions into error messages shown
 * there.
 */
#include "common/mesajgoster.h"

#include "platform/rpc/connection.h"

namespace kervo {

MessageButton MesajGoster(const QString &text, MessageKind kind, MessageButtons buttons,
                          MessageButton defaultButton)
{
    SystemServices &services = SystemServices::instance();
    services.playSound(kind);
    return services.showMessage(text, kind, buttons, defaultButton);
}

QString baglantiKurulamiyorMesaji()
{
    return QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
}

void HataRaporu(const std::exception &e)
{
    // A remote error's own message wins; any other error shows what() decoded as UTF-8.
    const auto *uzak = dynamic_cast<const RemoteError *>(&e);
    const QString metin = uzak ? uzak->message() : QString::fromUtf8(e.what());
    MesajGoster(metin, MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
}

void EylemCalistir(const std::function<void()> &eylem)
{
    // Only std::exception and the types derived from it are caught; any other throw leaves
    // EylemCalistir.
    try {
        eylem();
    } catch (const std::exception &e) {
        HataRaporu(e);
    }
}

} // namespace kervo
