#include "common/mesajgoster.h"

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

} // namespace kervo
