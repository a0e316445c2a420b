#pragma once

#include "platform/system/systemservices.h"

#include <exception>
#include <functional>

namespace kervo {

// The program's message dialog: Turkish caption and button texts by kind ("Uyarı", "Hata",
// "Bilgi", "Soru"; "Evet", "Hayır", "Tamam", ...), the kind's system sound, the default button
// first in the tab order. Answers the pressed button. UI thread only.
MessageButton MesajGoster(const QString &text, MessageKind kind, MessageButtons buttons,
                          MessageButton defaultButton);

// The text every screen shows when the server cannot be reached.
QString baglantiKurulamiyorMesaji();

// The program's report of an error that no screen handles: the error's own text (a remote
// error's message) as an error message. UI thread only.
void HataRaporu(const std::exception &e);

// Runs a user action; an error that escapes it ends the action with HataRaporu.
void EylemCalistir(const std::function<void()> &eylem);

} // namespace kervo
