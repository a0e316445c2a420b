#pragma once

#include "platform/system/systemservices.h"

namespace kervo {

// The program's message dialog: Turkish caption and button texts by kind ("Uyarı", "Hata",
// "Bilgi", "Soru"; "Evet", "Hayır", "Tamam", ...), the kind's system sound, the default button
// first in the tab order. Answers the pressed button. UI thread only.
MessageButton MesajGoster(const QString &text, MessageKind kind, MessageButtons buttons,
                          MessageButton defaultButton);

// The text every screen shows when the server cannot be reached.
QString baglantiKurulamiyorMesaji();

} // namespace kervo
