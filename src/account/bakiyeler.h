#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kervo {

class Kabuk;
class Oturum;
class Tbakiyesiparisler;

// Where the open balances window opens for the session's customer: embedded in the "Bakiyeler"
// tab while the tab is shown (a new window each showing, destroyed on hiding), and modal from
// "Sipariş Bakiyeleriniz" of the order list and of the stock list. Both use the main connection
// and the main session record.
class Bakiyeler : public QObject
{
    Q_OBJECT
public:
    Bakiyeler(Oturum &oturum, Kabuk &kabuk, QObject *parent = nullptr);
    ~Bakiyeler() override;

    // The window embedded in the tab; empty while the tab is hidden.
    Tbakiyesiparisler *gomulu() const;

    // The tab was shown or hidden.
    void sTabbakiyelerShow();
    void sTabbakiyelerHide();
    // "Sipariş Bakiyeleriniz": the modal window.
    void SiparisBakiyeleriniz();

    // Shows the prepared modal window; replaceable so that a test can look at it instead.
    std::function<void(Tbakiyesiparisler &)> modalGoster;

signals:
    // The embedded window was created or destroyed (nullptr).
    void gomuluDegisti(QWidget *pencere);

private:
    Oturum &m_oturum;
    Kabuk &m_kabuk;
    QPointer<Tbakiyesiparisler> m_gomulu;
};

} // namespace kervo
