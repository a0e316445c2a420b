#pragma once

#include <QLocale>

class QCoreApplication;

namespace kervo {

// Loads Qt's own texts in the locale's language (file dialogs, standard buttons, the context
// menus of text boxes) from the translations installed with Qt (Debian: qt6-translations-l10n,
// qtbase_LANG.qm) into the application. False when none is found: Qt's English texts remain.
bool installQtTranslations(QCoreApplication &app, const QLocale &locale);

} // namespace kervo
