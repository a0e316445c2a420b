#pragma once

#include "common/hesapturu.h"

#include <QObject>

#include <memory>

namespace kervo {

class Connection;
class TSonucBilgisi;

// What the screens share for the whole run: the session record of the login (and of the
// salesperson's chosen customer), the connection template every call clones or opens, the
// exchange rates of the start-up, and the rules of the account kind. The main window owns it;
// screens receive it and never reach into the window.
class Oturum : public QObject
{
    Q_OBJECT
public:
    explicit Oturum(QObject *parent = nullptr);
    ~Oturum() override;

    // The main connection (its parameters are the template of every clone).
    Connection &bagc() const { return *m_bagc; }
    // The session record; the login fills it and a salesperson's customer choice changes it.
    TSonucBilgisi &sbilgi() const { return *m_sbilgi; }

    // Rules of the account kind of the session record, decided after the login.
    const HesapTuruKurallari &hesapKurallari() const { return m_kurallar; }
    // Decides the rules from the session record and announces them.
    void hesapKurallariniBelirle();

    // Exchange rates of the start-up (1.0 until read).
    double _USDKUR = 1.0;
    double _EURKUR = 1.0;

signals:
    void hesapKurallariDegisti(const kervo::HesapTuruKurallari &kurallar);

private:
    std::unique_ptr<Connection> m_bagc;
    std::unique_ptr<TSonucBilgisi> m_sbilgi;
    HesapTuruKurallari m_kurallar;
};

} // namespace kervo
