/*
 * Reads an INI file into a list of lines, answers lookups by scanning those lines for a section
 * header and then a key inside it, and edits the list in place so that a rewrite keeps every other
 * line. load fills the lines and remembers the byte-order mark and the line-end style, which
 * toUtf8 later restores. contains, value and setValue all go through find, so they see the lines
 * as last loaded or edited. save writes toUtf8's text, and the login helpers at the end build a
 * fresh instance on ayar.ini for each call.
 */
#include "signin/ayardosyasi.h"

#include "common/klasorler.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace kervo {

namespace {

// Expects an already trimmed line; find skips these lines even when they hold an '='.
bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// The name of a "[section]" line, or nothing.
std::optional<QString> sectionName(const QString &line)
{
    const QString t = line.trimmed();
    // Needs at least two characters, so "[" alone is not a header; the name is trimmed as well, so
    // "[ kullanici ]" gives "kullanici".
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Windows strips the blanks around a value and one pair of enclosing quotes; a value that would
// lose something that way is written quoted.
QString encodeValue(const QString &value)
{
    // Example: " a" or "a " (blank at an end) and "\"x\"" (fully quoted) are written with quotes,
    // while "a b" is not, since decodeValue would keep it as it is.
    const bool quote =
        value != value.trimmed() || (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
                                     value.endsWith(QLatin1Char('"')));
    return quote ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

QString decodeValue(const QString &raw)
{
    // The inverse of encodeValue: the outer blanks go first, then one pair of quotes, and blanks
    // inside the quotes stay, so "\" a \"" gives " a ".
    const QString t = raw.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2);
    return t;
}

} // namespace

AyarDosyasi::AyarDosyasi(QString path)
    : m_path(std::move(path))
{
}

bool AyarDosyasi::exists() const
{
    return QFileInfo(m_path).isFile();
}

bool AyarDosyasi::load()
{
    // Earlier state is cleared first, so after a failed open there are no lines and later setValue
    // calls build the file from nothing.
    m_lines.clear();
    m_bom = false;
    m_crlf = false;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // The mark is removed before decoding so that it does not join the first line's text; toUtf8
    // puts it back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        bytes.remove(0, 3);
    }
    // A single CRLF anywhere is enough for the whole file to be written back with CRLF.
    m_crlf = bytes.contains("\r\n");
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // A file saved by an editor in the Windows code page: keep its letters rather than
    // replacement characters (the ASCII keys are found either way).
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Lone CR line ends become LF as well, so every kind of line end splits the same way.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lines = text.split(QLatin1Char('\n'));
    // split leaves an empty last element when the text ends with a line end; dropping it stops
    // toUtf8, which ends every line, from adding a blank line on each save.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    return true;
}

AyarDosyasi::Location AyarDosyasi::find(const QString &section, const QString &key) const
{
    // One pass: the first header whose name matches opens the section, and the next header of any
    // name closes it and returns, so a later section with the same name is never reached. Example:
    // "[a]", "x=1", "[b]" searched for a/x gives sectionLine 0, keyLine 1, sectionEnd 2.
    Location loc;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (const auto name = sectionName(m_lines[i])) {
            if (loc.sectionLine >= 0) {
                loc.sectionEnd = i;
                return loc;
            }
            if (sameName(*name, section))
                loc.sectionLine = i;
            continue;
        }
        // Lines before the section, or after the first matching key, need no parsing.
        if (loc.sectionLine < 0 || loc.keyLine >= 0)
            continue;
        const QString t = m_lines[i].trimmed();
        if (t.isEmpty() || isComment(t))
            continue;
        const int eq = t.indexOf(QLatin1Char('='));
        // eq > 0 skips lines that begin with '='; only the first matching key line is kept.
        if (eq > 0 && sameName(t.left(eq).trimmed(), key))
            loc.keyLine = i;
    }
    // The section runs to the end of the file.
    if (loc.sectionLine >= 0)
        loc.sectionEnd = int(m_lines.size());
    return loc;
}

bool AyarDosyasi::contains(const QString &section, const QString &key) const
{
    return find(section, key).keyLine >= 0;
}

QString AyarDosyasi::value(const QString &section, const QString &key,
                           const QString &defaultValue) const
{
    const Location loc = find(section, key);
    if (loc.keyLine < 0)
        return defaultValue;
    const QString &line = m_lines[loc.keyLine];
    // Everything after the first '=' is the value, so a value may itself contain '='.
    return decodeValue(line.mid(line.indexOf(QLatin1Char('=')) + 1));
}

bool AyarDosyasi::boolValue(const QString &section, const QString &key, bool defaultValue) const
{
    bool ok = false;
    // Example: "1" or " 2 " give true, "0" gives false, and "yes" or a missing key give the
    // default.
    const int n = value(section, key).trimmed().toInt(&ok);
    return ok ? n != 0 : defaultValue;
}

void AyarDosyasi::setValue(const QString &section, const QString &key, const QString &value)
{
    // An existing line is replaced whole, so its old spacing and key spelling give way to the key
    // as the caller wrote it.
    const QString line = key + QLatin1Char('=') + encodeValue(value);
    const Location loc = find(section, key);
    if (loc.keyLine >= 0) {
        m_lines[loc.keyLine] = line;
        return;
    }
    if (loc.sectionLine >= 0) {
        // After the section's last key, before the blank lines that separate it from the next.
        int at = loc.sectionEnd;
        while (at - 1 > loc.sectionLine && m_lines[at - 1].trimmed().isEmpty())
            --at;
        m_lines.insert(at, line);
        return;
    }
    // A missing section is appended, after one blank line when the file's last line has text.
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
        m_lines.append(QString());
    m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
    m_lines.append(line);
}

void AyarDosyasi::setBoolValue(const QString &section, const QString &key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray AyarDosyasi::toUtf8() const
{
    // Every line, the last one included, gets the remembered line end.
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const QString &line : m_lines)
        text += line + eol;
    QByteArray bytes = text.toUtf8();
    if (m_bom)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

bool AyarDosyasi::save(QString *error) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The file holds a password: readable by its owner only.
    if (!QFileInfo::exists(m_path))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as a failure just like a failed commit; either way cancelWriting drops
    // the temporary file and the old file is untouched.
    const QByteArray bytes = toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QString girisAyarDosyasiYolu()
{
    return ProgramKlasoru() + QLatin1Char('/') + kAyarDosyasiAdi;
}

std::optional<GirisAyarlari> girisAyarlariniOku()
{
    // A missing or unreadable file gives nothing rather than a set of defaults.
    AyarDosyasi dosya(girisAyarDosyasiYolu());
    if (!dosya.exists() || !dosya.load())
        return std::nullopt;
    GirisAyarlari a;
    a.hatirla = dosya.boolValue(kAyarBolumu, kAyarHatirla, true);
    a.isim = dosya.value(kAyarBolumu, kAyarIsim);
    a.sifre = dosya.value(kAyarBolumu, kAyarSifre);
    return a;
}

bool girisAyarlariniYaz(const GirisAyarlari &ayarlar, QString *error)
{
    AyarDosyasi dosya(girisAyarDosyasiYolu());
    // The result of load is ignored: a missing file starts empty and save creates it, while an
    // existing one keeps its other lines.
    dosya.load();
    dosya.setValue(kAyarBolumu, kAyarIsim, ayarlar.isim);
    dosya.setValue(kAyarBolumu, kAyarSifre, ayarlar.sifre);
    dosya.setBoolValue(kAyarBolumu, kAyarHatirla, ayarlar.hatirla);
    return dosya.save(error);
}

} // namespace kervo
