#pragma once

#include "platform/system/systemservices.h"

#include <QList>
#include <QMap>
#include <QTemporaryDir>
#include <functional>

namespace kervo {

// Services for tests: records every message and effect, answers questions from a script,
// never blocks and never ends the process. Installs itself on construction and restores the
// previous services on destruction.
class FakeSystemServices : public SystemServices
{
public:
    struct Message
    {
        QString text;
        MessageKind kind;
        MessageButtons buttons;
        MessageButton defaultButton;
    };

    FakeSystemServices();
    ~FakeSystemServices() override;

    MessageButton showMessage(const QString &text, MessageKind kind, MessageButtons buttons,
                              MessageButton defaultButton) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                         const QString &filter) override;
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
    void endProcess(int exitCode) override;
    void playSound(MessageKind kind) override;
    QDate today() override;
    void sleepMs(int milliseconds) override;
    QString computerName() override;
    QString userName() override;
    QStringList hostAddresses() override;
    QList<QByteArray> adapterAddresses() override;
    QString diskSerialFromDatabase(int drive) override;
    QString diskSerialDirect(int drive) override;
    QString knownFolder(KnownFolder folder) override;

    // Answers to questions, taken in order; when empty, a question answers its default button.
    QList<MessageButton> answers;
    // Called for each message after it is recorded (for example to check state while "shown").
    std::function<void(const Message &)> onMessage;
    QList<Message> messages;

    QList<QString> savePaths; // answers to save dialogs, taken in order; then empty text
    QList<QUrl> openedUrls;
    bool openUrlResult = true;
    QList<QPair<QString, QStringList>> startedPrograms;
    bool startProgramResult = true;
    QList<int> endRequests; // exit codes of requested process ends
    QList<MessageKind> sounds;
    qint64 sleptMs = 0;

    QDate fixedToday{2026, 3, 15};
    QString computer = QStringLiteral("BAYI-PC");
    QString user = QStringLiteral("ahmet");
    QStringList addresses{QStringLiteral("192.168.1.20")};
    QList<QByteArray> adapters;
    QString diskDatabase[2];
    QString diskDirect[2];
    // Known folders live under one temporary folder that goes away with the fake, created when
    // asked for; a folder named here is answered as it is instead (existing or not, or empty).
    QTemporaryDir root;
    QMap<KnownFolder, QString> knownFolders;

    // Messages recorded so far, as texts.
    QStringList messageTexts() const;

private:
    SystemServices *m_previous = nullptr;
};

} // namespace kervo
