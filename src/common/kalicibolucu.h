#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QSplitter;

namespace kervo {

// Keeps where the user put a splitter (a list above, its panel below): when the splitter is first
// shown it takes the position saved for the key and the user signed in (the file "ekran.ini" in
// the program folder), and a move by the user is saved there. Without a saved position the
// splitter keeps the sizes its widgets ask for. The helper is a child of the splitter.
class KaliciBolucu : public QObject
{
public:
    // kullanici answers the signed-in user's name when the position is read or written.
    KaliciBolucu(QSplitter &bolucu, QString anahtar, std::function<QString()> kullanici);

    // The file the positions are kept in.
    static QString dosya();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString tamAnahtar() const;
    void yukle();
    void kaydet();

    QSplitter &m_bolucu;
    QString m_anahtar;
    std::function<QString()> m_kullanici;
    QString m_yuklenen; // the user whose position was taken last
};

} // namespace kervo
