#pragma once

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

namespace kervo {

// A framed group of options of which at most one is chosen; each option is a text with an
// integer id attached. Options are numbered from 0 in the order they were added; -1 means no
// option is chosen.
class SecenekGrubu : public QGroupBox
{
    Q_OBJECT
public:
    explicit SecenekGrubu(const QString &baslik, QWidget *parent = nullptr);

    // Removes every option (and so the choice).
    void temizle();
    void ekle(const QString &metin, int id);
    int sayi() const { return int(m_secenekler.size()); }
    QString metin(int sira) const;
    int id(int sira) const;
    QRadioButton *dugme(int sira) const;

    int secili() const;
    // Chooses an option by position; -1 or a position out of range chooses none.
    void setSecili(int sira);
    QString seciliMetin() const;
    // The id of the chosen option; 0 when none is chosen.
    int seciliId() const;

signals:
    // The user chose an option (not emitted for setSecili).
    void tiklandi();

private:
    struct Secenek
    {
        QRadioButton *dugme;
        int id;
    };
    QButtonGroup *m_grup;
    QVBoxLayout *m_yerlesim;
    QList<Secenek> m_secenekler;
};

} // namespace kervo
