/*
 * Fills an empty database with a demo dataset that is the same every time for the same seed:
 * salespeople, customers, user accounts, stock with pictures and original prices, carriers,
 * baskets, orders, invoices, collections, account statements, published content, OE
 * cross-references and credit limits. Generator::run calls its steps in a fixed order. Later steps
 * use what earlier ones left in its members: stock facts, customer terms and discounts, user
 * links, then orders feed invoices, invoices feed collections, and all of them feed the statement
 * rows. Each step that draws random numbers seeds its own DemoRandom through streamSeed with its
 * own stream number, so a change in one step's draws does not shift another step's data.
 * loadDemoData refuses a database that already has data and runs the whole generator inside one
 * transaction.
 */
#include "demo/demodata.h"

#include "calls/accounts.h"
#include "calls/serverutil.h"
#include "demo/demofiles.h"
#include "publishing/publishing.h"
#include "storage/database.h"
#include "storage/oenumber.h"
#include "storage/schema.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace kervo::appserver {

// The user name with a fixed prefix, for example "BAYI" gives "DEMO-BAYI"; users() stores it as
// each account's computer id.
QString demoComputerId(const QString &userName)
{
    return QStringLiteral("DEMO-") + userName;
}

namespace {

// --- binding rows --------------------------------------------------------------------------

struct Blob
{
    // Holds only a reference: the QByteArray it names has to live until insertRow has run the
    // statement. pictures() keeps its local jpeg alive for that long.
    const QByteArray &bytes;
};

// The bindValue overloads are chosen by argument type. This lets insertRow bind a mixed list of
// ints, doubles, texts, blobs and optional ints.
void bindValue(Statement &st, int i, int v)
{
    st.bind(i, v);
}
void bindValue(Statement &st, int i, double v)
{
    st.bind(i, v);
}
void bindValue(Statement &st, int i, const QString &v)
{
    st.bind(i, v);
}
void bindValue(Statement &st, int i, Blob v)
{
    st.bindBlob(i, std::string_view(v.bytes.constData(), size_t(v.bytes.size())));
}
// An empty optional binds NULL. Orders and baskets use this for a row without a user.
void bindValue(Statement &st, int i, std::optional<int> v)
{
    if (v)
        st.bind(i, *v);
    else
        st.bindNull(i);
}

// The comma fold runs left to right, so the first value goes to placeholder 1, the second to 2,
// and so on. Values must be listed in the column order of the statement's SQL. The reset after run
// lets the same prepared statement take the next row.
template<class... A> void insertRow(Statement &st, const A &...values)
{
    int i = 0;
    (bindValue(st, ++i, values), ...);
    st.run();
    st.reset();
}

// Turns a UTF-8 literal, such as the Turkish texts below, into a QString.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// --- fixed vocabulary ----------------------------------------------------------------------

constexpr double kUsd = 18.65;
constexpr double kEur = 19.90;

// Gives TL per unit of a currency. Any code other than USD or EUR, in practice "TL", gives 1.0.
// content() stores the same two constants through setRates, so the stored rates match the prices
// built from them.
double rateOf(const QString &currency)
{
    if (currency == QLatin1String("USD"))
        return kUsd;
    if (currency == QLatin1String("EUR"))
        return kEur;
    return 1.0;
}

// Qualifier kinds of a part: where on the vehicle it sits.
const std::array<std::vector<std::pair<const char *, const char *>>, 7> kQualifiers = {{
    {{"", ""}},
    {{"ÖN", "FRONT"}, {"ARKA", "REAR"}},
    {{"ÖN SAĞ", "FRONT RIGHT"},
     {"ÖN SOL", "FRONT LEFT"},
     {"ARKA SAĞ", "REAR RIGHT"},
     {"ARKA SOL", "REAR LEFT"}},
    {{"SAĞ", "RIGHT"}, {"SOL", "LEFT"}},
    {{"İÇ", "INNER"}, {"DIŞ", "OUTER"}},
    {{"ÜST", "UPPER"}, {"ALT", "LOWER"}},
    {{"ORTA", "CENTRE"}, {"ARKA", "REAR"}},
}};

// One kind of part in a group. code is the two-letter code used in FINISHKOD and DPKOD, and unit
// is stored as BIRIM.
struct PartType
{
    const char *name;
    const char *english;
    const char *code;
    const char *unit;
    // stock() scales this by a random factor between 0.6 and 1.6 before it becomes a list price.
    double basePrice; // TL, without VAT
    // Index of a row of kQualifiers (0 to 6). Row 0 holds a single empty pair, so such parts get
    // no position word in their name.
    int qualifiers;
};

// number becomes the two-digit group code in KOD, DPKOD and PKOD (1 gives "01"), and shape picks
// the drawing for the group's pictures.
struct Group
{
    const char *name;
    int number;
    int shape; // picture shape, see partPictureJpeg
    std::vector<PartType> parts;
};

// Built once, on the first call. The order of groups and parts is part of the data: stock() picks
// from a flat list built in this order, so reordering changes what a seed produces.
const std::vector<Group> &groups()
{
    static const std::vector<Group> g = {
        {"FREN SİSTEMİ",
         1,
         0,
         {{"FREN BALATASI", "BRAKE PAD SET", "FB", "TAKIM", 450, 1},
          {"FREN DİSKİ", "BRAKE DISC", "FD", "ADET", 650, 1},
          {"FREN KALİPERİ", "BRAKE CALIPER", "FK", "ADET", 1400, 2},
          {"FREN HORTUMU", "BRAKE HOSE", "FH", "ADET", 120, 2},
          {"FREN MERKEZİ", "BRAKE MASTER CYLINDER", "FM", "ADET", 1100, 0},
          {"ABS SENSÖRÜ", "ABS SENSOR", "AS", "ADET", 380, 2},
          {"FREN KAMPANASI", "BRAKE DRUM", "FC", "ADET", 700, 0},
          {"EL FRENİ TELİ", "HANDBRAKE CABLE", "ET", "ADET", 210, 3}}},
        {"DEBRİYAJ",
         2,
         4,
         {{"DEBRİYAJ SETİ", "CLUTCH KIT", "DS", "TAKIM", 2600, 0},
          {"DEBRİYAJ BASKISI", "CLUTCH PRESSURE PLATE", "DB", "ADET", 1300, 0},
          {"DEBRİYAJ DİSKİ", "CLUTCH DISC", "DD", "ADET", 900, 0},
          {"DEBRİYAJ RULMANI", "CLUTCH RELEASE BEARING", "DR", "ADET", 420, 0},
          {"DEBRİYAJ TELİ", "CLUTCH CABLE", "DT", "ADET", 180, 0},
          {"VOLAN", "FLYWHEEL", "VL", "ADET", 4800, 0}}},
        {"SÜSPANSİYON",
         3,
         1,
         {{"AMORTİSÖR", "SHOCK ABSORBER", "AM", "ADET", 950, 2},
          {"HELEZON YAY", "COIL SPRING", "HY", "ADET", 520, 2},
          {"SALINCAK", "CONTROL ARM", "SL", "ADET", 780, 2},
          {"ROTİL", "BALL JOINT", "RT", "ADET", 260, 3},
          {"Z ROT", "STABILISER LINK", "ZR", "ADET", 190, 2},
          {"AMORTİSÖR TAKOZU", "STRUT MOUNT", "AT", "ADET", 310, 1},
          {"VİRAJ DEMİRİ LASTİĞİ", "STABILISER BUSH", "VD", "ÇİFT", 90, 1},
          {"SALINCAK BURCU", "CONTROL ARM BUSH", "SB", "ADET", 110, 1}}},
        {"MOTOR",
         4,
         2,
         {{"SİLİNDİR KAPAK CONTASI", "CYLINDER HEAD GASKET", "SC", "ADET", 480, 0},
          {"PİSTON SEGMAN TAKIMI", "PISTON RING SET", "PS", "TAKIM", 1600, 0},
          {"KRANK KEÇESİ", "CRANKSHAFT SEAL", "KK", "ADET", 95, 1},
          {"EKSANTRİK KEÇESİ", "CAMSHAFT SEAL", "EK", "ADET", 85, 0},
          {"TRİGER SETİ", "TIMING BELT KIT", "TS", "TAKIM", 1900, 0},
          {"TRİGER KAYIŞI", "TIMING BELT", "TK", "ADET", 540, 0},
          {"V KAYIŞI", "V-RIBBED BELT", "VK", "ADET", 160, 0},
          {"MOTOR TAKOZU", "ENGINE MOUNT", "MT", "ADET", 620, 3},
          {"SUBAP", "VALVE", "SP", "ADET", 140, 0},
          {"YAĞ POMPASI", "OIL PUMP", "YP", "ADET", 1250, 0},
          {"KARTER CONTASI", "OIL PAN GASKET", "KC", "ADET", 150, 0}}},
        {"ŞANZIMAN",
         5,
         4,
         {{"ŞANZIMAN TAKOZU", "GEARBOX MOUNT", "ST", "ADET", 560, 0},
          {"AKS KÖRÜĞÜ", "CV BOOT", "AK", "TAKIM", 210, 4},
          {"AKS MİLİ", "DRIVE SHAFT", "AX", "ADET", 2300, 3},
          {"ŞAFT KEÇESİ", "SHAFT SEAL", "SK", "ADET", 75, 3},
          {"VİTES TELİ", "GEAR SHIFT CABLE", "VT", "ADET", 380, 0},
          {"AKS BAŞI", "CV JOINT", "AB", "ADET", 850, 4}}},
        {"ELEKTRİK",
         6,
         3,
         {{"MARŞ MOTORU", "STARTER MOTOR", "MM", "ADET", 3200, 0},
          {"ŞARJ DİNAMOSU", "ALTERNATOR", "SD", "ADET", 4200, 0},
          {"BUJİ", "SPARK PLUG", "BJ", "ADET", 95, 0},
          {"ATEŞLEME BOBİNİ", "IGNITION COIL", "AY", "ADET", 650, 0},
          {"OKSİJEN SENSÖRÜ", "OXYGEN SENSOR", "OS", "ADET", 1150, 0},
          {"KRANK SENSÖRÜ", "CRANKSHAFT SENSOR", "KS", "ADET", 430, 0},
          {"CAM KRİKOSU MOTORU", "WINDOW REGULATOR MOTOR", "CK", "ADET", 900, 2},
          {"SİLECEK MOTORU", "WIPER MOTOR", "SM", "ADET", 1000, 1}}},
        {"SOĞUTMA",
         7,
         3,
         {{"SU POMPASI", "WATER PUMP", "SU", "ADET", 750, 0},
          {"TERMOSTAT", "THERMOSTAT", "TR", "ADET", 260, 0},
          {"RADYATÖR", "RADIATOR", "RD", "ADET", 2100, 0},
          {"FAN MOTORU", "RADIATOR FAN MOTOR", "FN", "ADET", 1500, 0},
          {"RADYATÖR HORTUMU", "RADIATOR HOSE", "RH", "ADET", 140, 5},
          {"KALORİFER RADYATÖRÜ", "HEATER CORE", "KR", "ADET", 880, 0},
          {"GENLEŞME KABI", "EXPANSION TANK", "GK", "ADET", 330, 0}}},
        {"FİLTRE",
         8,
         3,
         {{"YAĞ FİLTRESİ", "OIL FILTER", "YF", "ADET", 85, 0},
          {"HAVA FİLTRESİ", "AIR FILTER", "HF", "ADET", 120, 0},
          {"YAKIT FİLTRESİ", "FUEL FILTER", "YK", "ADET", 160, 0},
          {"POLEN FİLTRESİ", "CABIN FILTER", "PF", "ADET", 110, 0}}},
        {"EGZOZ",
         9,
         3,
         {{"EGZOZ MANİFOLD CONTASI", "EXHAUST MANIFOLD GASKET", "EM", "ADET", 130, 0},
          {"KATALİTİK KONVERTÖR", "CATALYTIC CONVERTER", "KT", "ADET", 5600, 0},
          {"EGZOZ SUSTURUCU", "SILENCER", "ES", "ADET", 1200, 6},
          {"EGR VALFİ", "EGR VALVE", "EG", "ADET", 2400, 0}}},
        {"DİREKSİYON",
         10,
         4,
         {{"DİREKSİYON KUTUSU", "STEERING RACK", "DK", "ADET", 6800, 0},
          {"DİREKSİYON POMPASI", "POWER STEERING PUMP", "DP", "ADET", 3100, 0},
          {"ROT BAŞI", "TIE ROD END", "RB", "ADET", 240, 3},
          {"ROT MİLİ", "TIE ROD", "RM", "ADET", 330, 3},
          {"DİREKSİYON KÖRÜĞÜ", "STEERING BOOT", "DO", "ADET", 120, 0}}},
        {"AYDINLATMA",
         11,
         5,
         {{"FAR", "HEADLAMP", "FR", "ADET", 2900, 3},
          {"STOP LAMBASI", "TAIL LAMP", "SO", "ADET", 1100, 3},
          {"SİS FARI", "FOG LAMP", "SF", "ADET", 520, 3},
          {"SİNYAL LAMBASI", "INDICATOR LAMP", "SN", "ADET", 180, 2}}},
        {"KAPORTA",
         12,
         5,
         {{"KAPI KOLU", "DOOR HANDLE", "KP", "ADET", 240, 2},
          {"DİKİZ AYNASI", "DOOR MIRROR", "DA", "ADET", 1300, 3},
          {"TAMPON BRAKETİ", "BUMPER BRACKET", "TB", "ADET", 150, 1},
          {"KAPUT MENTEŞESİ", "BONNET HINGE", "KM", "ADET", 210, 3},
          {"SİLECEK SÜPÜRGESİ", "WIPER BLADE", "SS", "ADET", 170, 1}}},
    };
    return g;
}

// Fictional vehicle makes and models; the OEM number style follows the make.
struct Make
{
    // The make name becomes MARKA and the first word of makeModel.
    const char *name;
    // Three models per make. The same index into commercial decides DEPARTMAN: "HAFİF TİCARİ" when
    // true, "BİNEK" otherwise.
    std::array<const char *, 3> models;
    std::array<bool, 3> commercial;
    // Chooses the OEM number pattern in oemNumber; values here run from 0 to 5.
    int oemStyle;
};

const std::array<Make, 7> kMakes = {{
    {"ANKA", {"POYRAZ", "LODOS", "KARAYEL"}, {false, false, true}, 0},
    {"TOROS", {"MELTEM", "YILDIRIM", "KASIRGA"}, {false, false, true}, 1},
    {"SERHAT", {"FIRAT", "SAKARYA", "ÇORUH"}, {false, false, true}, 2},
    {"ÇELİKKANAT", {"ŞİMŞEK", "FIRTINA", "TİPİ"}, {false, false, true}, 3},
    {"EVREN", {"ATLAS", "GÜNEY", "KUZEY"}, {false, false, true}, 4},
    {"ORKUN", {"TUNA", "MERİÇ", "SEYHAN"}, {false, true, false}, 5},
    {"BOZOK", {"ERCİYES", "ILGAZ", "PALANDÖKEN"}, {false, false, true}, 0},
}};

// Appended to the model name, for example "LODOS 1.6".
const std::array kEngines = {"1.2", "1.3 D", "1.4", "1.5 D", "1.6", "1.6 D", "2.0 D", "1.4 T"};

// Part manufacturers (shown as OZELKOD) with the prefix of their own part codes.
const std::array<std::pair<const char *, const char *>, 16> kMakers = {{
    {"KERVO", "KRV"},
    {"DALVİRE", "DLV"},
    {"TURKUAZ", "TRK"},
    {"ÇINARLI", "CNR"},
    {"ÖZTAŞ", "OZT"},
    {"ERGENE", "ERG"},
    {"AKINCI", "AKN"},
    {"TUNÇAY", "TNC"},
    {"DEMİRAY", "DMR"},
    {"YÜCELSAN", "YCL"},
    {"KUZGUN", "KZG"},
    {"KIRAÇ", "KRC"},
    {"ORHUN", "ORH"},
    {"ATAYURT", "ATY"},
    {"İPEKYOLU", "IPK"},
    {"GÜRSOYLU", "GRS"},
}};

// Note: every value below that draws random numbers is built in sequenced steps; the operands
// of one expression are evaluated in an unspecified order, which would make the data depend on
// the compiler.

// A text after a pattern: '#' becomes a digit, '@' a capital letter, anything else stays.
QString fromPattern(DemoRandom &rng, QStringView pattern)
{
    // Eighteen letters, so rng.range(0, 17) reaches every one of them and never the terminating
    // zero.
    static const char kLetters[] = "ABCDEFGHJKLMNPRSTZ";
    QString s;
    s.reserve(pattern.size());
    // One random draw is made per '#' or '@' and none for other characters. For example "0 (212)
    // ### ## ##" takes seven draws and keeps "0 (212) " as written.
    for (QChar c : pattern) {
        if (c == u'#')
            s += QChar(u'0' + rng.range(0, 9));
        else if (c == u'@')
            s += QLatin1Char(kLetters[rng.range(0, 17)]);
        else
            s += c;
    }
    return s;
}

// For example, digits(rng, 10) gives the ten-digit tax numbers.
QString digits(DemoRandom &rng, int count)
{
    return fromPattern(rng, QString(count, u'#'));
}

// The style wraps modulo the six patterns. For example, style 2 gives the shape "#@# ### ### @":
// digit, letter, digit, then groups of digits and a final letter.
QString oemNumber(DemoRandom &rng, int style)
{
    static const std::array kStyles = {u"#### ### ###", u"## ### ###",    u"#@# ### ### @",
                                       u"#####-#####",  u"@ ### ### ###", u"########"};
    return fromPattern(rng, kStyles[size_t(style) % kStyles.size()]);
}

// EAN-13 with the Turkish prefix 869 and its check digit.
QString barcode(int stockNo)
{
    // "8694" plus the stock number padded to eight digits gives twelve digits. Their weights
    // alternate 1, 3, 1, 3, and so on. For stock number 1, the body "869400000001" sums to 8 + 18
    // + 9 + 12 + 3 = 50.
    const QString body = QStringLiteral("8694") + QString::number(stockNo).rightJustified(8, u'0');
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (body[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    // The check digit brings the sum up to a multiple of ten: a sum of 50 gives 0, and a sum of 47
    // gives 3.
    return body + QChar(u'0' + (10 - sum % 10) % 10);
}

// A shop price: whole lira with .00, .50 or .90.
double shopPrice(DemoRandom &rng, double value)
{
    static const double kCents[] = {0.0, 0.5, 0.9};
    // The whole lira is never below 1, and the cents are drawn from the three endings. For
    // example, 537.84 gives 537 plus 0.90, so 537.90, and 0.40 gives 1.00, 1.50 or 1.90.
    return roundMoney(std::max(1.0, std::floor(value)) + rng.pick(kCents));
}

// --- the generator -------------------------------------------------------------------------

struct StockInfo
{
    // What stock() wrote for one item, kept so that prices, original prices and documents can be
    // built later without reading the stok table again.
    QString adi;
    QString barkod;
    QString partName; // part and position, for the original-price list
    QString makeModel;
    // The item's first OEM number; originalPrices() uses it as the KOD of its row.
    QString oem1;
    double kdv = 18;
    // The currency of liste, kampanyaFiyati and maliyet: "TL", "USD" or "EUR".
    QString kur;
    double liste = 0;
    double indirim = 0;
    double kampanyaFiyati = 0;
    // Cost in the item's currency, with the 1.18 factor already applied; priceFor divides it back
    // out for the BDM customer.
    double maliyet = 0;
    bool kampanyali = false;
    // Set by pictures() for the items that received a stok_resim row.
    bool picture = false;
};

// sirano is the account number that addAccount must return. type becomes the account kind.
// customer and salesperson link the account, and active 0 makes it inactive.
struct DemoUser
{
    int sirano;
    const char *name;
    int type;
    int customer;    // 0: none
    int salesperson; // 0: none
    int active;
    const char *mail;
};

// The order of these entries must match sirano 1 to 7, because users() expects addAccount on an
// empty table to hand out exactly these numbers. The dealer accounts point at customers 1 to 5,
// and the two salesperson accounts at salespeople 1 and 2.
const std::array<DemoUser, 7> kUsers = {{
    {1, "BAYI", 0, 1, 0, 1, "siparis@yildizoto.com.tr"},
    {2, "BAYI3", 3, 2, 0, 1, "satinalma@gunesotomotiv.com.tr"},
    {3, "BAYI4", 4, 3, 0, 1, "cagdas@cagdasotoelektrik.com.tr"},
    {4, "BDMBAYI", 0, 4, 0, 1, "depo.konya@kervo-otomotiv.com.tr"},
    {5, "SATICI1", 1, 0, 1, 1, "mehmet.karaca@kervo-otomotiv.com.tr"},
    {6, "SATICI2", 2, 0, 2, 1, "ayse.demirci@kervo-otomotiv.com.tr"},
    {7, "PASIFBAYI", 0, 5, 0, 0, "info@ozkanrulman.com.tr"},
}};
// Customers 1 to 5 take their details from the fixed list in customers() and get fuller baskets,
// orders and statements.
constexpr int kRichCustomers = 5; // the customers of the dealer demo users

// One line of a basket, order or invoice. price is the TL unit price before discount, and rate is
// the discount in percent. ilkFiyat equals price except on the lowered-price order lines. kurTl is
// TL per unit of kur, delivered and open split the quantity, and note becomes the invoice line
// text.
struct LineGen
{
    int stokno;
    QString barkod;
    QString adi;
    double qty;
    double price;    // TL
    double ilkFiyat; // TL
    double rate;
    double kdv;
    QString kur;
    double kurTl;
    bool campaign;
    double delivered;
    double open;
    QString note;
};

// stage is stored as DURUM (2 to 9), and minutes counts from midnight. An empty user becomes NULL.
// idno is given only after all orders are sorted by time.
struct OrderGen
{
    int carino;
    QDate date;
    int minutes;
    int stage;
    std::optional<int> user;
    int teslim;
    int kargoTur;
    int kargo;
    QString customerNote, ourNote, salesNote;
    std::vector<LineGen> lines;
    int idno = 0;
};

// The totals are filled in while the invoice is written, and collections() and statements() read
// kdvDahil and evrakNo afterwards.
struct InvoiceGen
{
    int carino;
    QDate date;
    int minutes;
    bool isReturn;
    int orderIdno;
    std::vector<LineGen> lines; // qty = invoiced quantity
    int idno = 0;
    QString evrakNo;
    double toplam = 0, indirim = 0, matrah = 0, kdv = 0, kdvDahil = 0;
};

// cins is the means of payment, due becomes VADE, and ref is a cheque, note or POS reference.
struct CollectionLine
{
    QString cins;
    double amount;
    QDate due;
    QString ref;
};

// One Tahsilat, or one Tediye when payment is true. It can hold several lines, for example cash
// and card.
struct CollectionGen
{
    int carino;
    QDate date;
    int minutes;
    bool payment; // "Tediye" rather than "Tahsilat"
    std::vector<CollectionLine> lines;
    QString note;
    int idno = 0;
    QString evrakNo;
};

// kind orders the rows of one day: 0 is the balance brought forward, 1 an invoice, 2 a collection.
// borc and alacak are debit and credit in TL.
struct StatementRow
{
    QDate date;
    int kind; // sort order within a day
    QString turAdi;
    QString evrak;
    double borc;
    double alacak;
    QString aciklama;
    int idno;
    QString vade;
};

// For example 2022-06-01.
QString isoDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Splits minutes into hour and minute; for example 9 * 60 gives "2022-06-01T09:00:00" and 8 * 60 +
// 30 gives "T08:30:00".
QString isoMoment(const QDate &d, int minutes)
{
    return isoDate(d) + QStringLiteral("T%1:%2:00")
                            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The steps share the member vectors declared at the end, so run must call them in its order, and
// one Generator produces one load.
class Generator
{
public:
    // m_today is a fixed day from the demo constants, not the clock, so dates depend only on the
    // seed.
    Generator(Database &db, const DemoOptions &options)
        : m_db(db)
        , m_opt(options)
        , m_today(kDemoYear, kDemoMonth, kDemoDay)
    {
        m_opt.stockItems = std::max(1, m_opt.stockItems);
        // With at most as many pictures as items, pictures() gets a step of at least 1, and 1 +
        // (pictures - 1) * step never passes stockItems.
        m_opt.pictures = std::clamp(m_opt.pictures, 0, m_opt.stockItems);
        // At least kRichCustomers + 1 customers, so all five fixed customers the demo accounts
        // point at exist, along with at least one generated one.
        m_opt.customers = std::max(kRichCustomers + 1, m_opt.customers);
        m_opt.originalPrices = std::max(0, m_opt.originalPrices);
    }

    // The order carries the dependencies. Salespeople come before customers, whose SATICINO points
    // at them. Customers come before users, whose accounts point at customers. Users come before
    // baskets and orders, which need m_dealerUser and m_salesUser. Stock comes before everything
    // priced. Orders feed invoices, invoices feed collections, and all three feed statements.
    // crossReferences reads stok back, and creditLimits reads ekstre and siparis_satir, so they
    // come after those are written.
    void run()
    {
        salespeople();
        customers();
        users();
        // Only stock() runs between the bulk-load calls, including the markItem calls it makes at
        // its end.
        beginStockBulkLoad(m_db);
        stock();
        endStockBulkLoad(m_db);
        pictures();
        originalPrices();
        deliveryAndCarriers();
        baskets();
        orders();
        invoices();
        collections();
        statements();
        content();
        crossReferences();
        creditLimits();
    }

private:
    // Unsigned arithmetic, so large seeds wrap instead of overflowing. For example, seed 7 and
    // stream 3 give 7 * 1000003 + 3 = 7000024. Streams 2 to 9 serve the steps, 1000000 plus a
    // stock number serves that item's picture, and 2000000 plus a screen number serves that
    // screen's picture.
    std::uint64_t streamSeed(std::uint64_t stream) const
    {
        return std::uint64_t(m_opt.seed) * 1000003ull + stream;
    }

    // Salespeople 1 to 4. customers() assigns generated customers to them in turn, and only 1 and
    // 2 get user accounts.
    void salespeople()
    {
        Statement st = m_db.prepare(
            "INSERT INTO saticilar (SATICINO, ADI, TELEFON, MAIL) VALUES (?, ?, ?, ?)");
        insertRow(st, 1, u("MEHMET KARACA"), u("0 (532) 411 22 33"),
                  u("mehmet.karaca@kervo-otomotiv.com.tr"));
        insertRow(st, 2, u("AYŞE DEMİRCİ"), u("0 (533) 512 40 18"),
                  u("ayse.demirci@kervo-otomotiv.com.tr"));
        insertRow(st, 3, u("HÜSEYİN ÇELİKBAŞ"), u("0 (542) 318 77 05"),
                  u("huseyin.celikbas@kervo-otomotiv.com.tr"));
        insertRow(st, 4, u("ZEYNEP ÖZGÜR"), u("0 (555) 640 19 92"),
                  u("zeynep.ozgur@kervo-otomotiv.com.tr"));
    }

    // phone is the area code used for landline numbers. region is stored as the customer's
    // ALTGRUP, and the city name as KOD1.
    struct City
    {
        const char *name;
        const char *phone;
        std::vector<const char *> districts;
        const char *region;
    };

    void customers()
    {
        static const std::vector<City> cities = {
            {"İSTANBUL",
             "212",
             {"BAŞAKŞEHİR", "BAYRAMPAŞA", "MALTEPE", "ÜMRANİYE", "ESENYURT"},
             "MARMARA"},
            {"ANKARA",
             "312",
             {"YENİMAHALLE", "ÇANKAYA", "ETİMESGUT", "SİNCAN", "KEÇİÖREN"},
             "İÇ ANADOLU"},
            {"İZMİR", "232", {"BORNOVA", "GAZİEMİR", "KARŞIYAKA", "ÇİĞLİ", "BUCA"}, "EGE"},
            {"BURSA", "224", {"NİLÜFER", "OSMANGAZİ", "YILDIRIM", "İNEGÖL"}, "MARMARA"},
            {"KONYA", "332", {"KARATAY", "SELÇUKLU", "MERAM", "EREĞLİ"}, "İÇ ANADOLU"},
            {"ADANA", "322", {"SEYHAN", "ÇUKUROVA", "YÜREĞİR", "CEYHAN"}, "AKDENİZ"},
            {"GAZİANTEP", "342", {"ŞAHİNBEY", "ŞEHİTKAMİL", "NİZİP"}, "GÜNEYDOĞU ANADOLU"},
            {"KAYSERİ", "352", {"MELİKGAZİ", "KOCASİNAN", "TALAS"}, "İÇ ANADOLU"},
            {"ESKİŞEHİR", "222", {"ODUNPAZARI", "TEPEBAŞI"}, "İÇ ANADOLU"},
            {"SAMSUN", "362", {"İLKADIM", "ATAKUM", "BAFRA"}, "KARADENİZ"},
            {"TRABZON", "462", {"ORTAHİSAR", "AKÇAABAT", "YOMRA"}, "KARADENİZ"},
            {"ANTALYA", "242", {"KEPEZ", "MURATPAŞA", "ALANYA", "MANAVGAT"}, "AKDENİZ"},
            {"MERSİN", "324", {"AKDENİZ", "TOROSLAR", "TARSUS"}, "AKDENİZ"},
            {"ERZURUM", "442", {"YAKUTİYE", "PALANDÖKEN"}, "DOĞU ANADOLU"},
            {"DİYARBAKIR", "412", {"BAĞLAR", "KAYAPINAR"}, "GÜNEYDOĞU ANADOLU"},
        };
        static const std::array kPrefixes = {
            "ÖZ",      "ANADOLU", "EGE",    "KARADENİZ", "TOROS", "MARMARA", "ERCİYES", "ULUDAĞ",
            "AKDENİZ", "BAŞKENT", "DOĞU",   "KUZEY",     "GÜNEY", "YILMAZ",  "ÇELİK",   "AYDIN",
            "KAYA",    "DEMİR",   "ARSLAN", "KOÇAK",     "GÜLER", "TEKİN",   "KURT",    "POLAT",
            "ÜNAL",    "AKIN",    "ŞENOL",  "IŞIK",      "GÖKÇE", "ÖZER"};
        static const std::array kKinds = {"OTO YEDEK PARÇA", "OTOMOTİV",     "OTO SANAYİ",
                                          "OTO ELEKTRİK",    "RULMAN",       "FREN SİSTEMLERİ",
                                          "MOTOR PARÇALARI", "OTO AKSESUAR", "DİZEL SERVİS"};
        static const std::array kForms = {"LTD. ŞTİ.", "A.Ş.", "SAN. VE TİC. LTD. ŞTİ.", "TİC.",
                                          "SAN. TİC. A.Ş."};
        static const std::array kSites = {"OTO SANAYİ SİTESİ", "KÜÇÜK SANAYİ SİTESİ",
                                          "ORGANİZE SANAYİ BÖLGESİ", "YEDEK PARÇACILAR ÇARŞISI"};

        // The customers of the demo users, as the distributor entered them.
        struct Fixed
        {
            // The address fields exactly as stored, with no random parts.
            const char *kod, *name, *adres1, *adres2, *ilce, *il, *yetkili, *mail;
            // Index into cities: for example 1 is ANKARA and 0 is İSTANBUL.
            int city;
            double indirim;
            int vade;
        };
        // Indexed by customer number minus 1.
        static const std::array<Fixed, kRichCustomers> fixed = {{
            {"120.01.0001", "YILDIZ OTO YEDEK PARÇA LTD. ŞTİ.",
             "OSTİM SANAYİ SİTESİ 1234. SOKAK NO: 12", "OSTİM OSB", "YENİMAHALLE", "ANKARA",
             "KEMAL YILDIZ", "siparis@yildizoto.com.tr", 1, 5, 60},
            {"120.01.0002", "GÜNEŞ OTOMOTİV SAN. VE TİC. A.Ş.",
             "İKİTELLİ OSB OTO SANAYİ SİTESİ 7. BLOK NO: 41", "", "BAŞAKŞEHİR", "İSTANBUL",
             "SELİN GÜNEŞ", "satinalma@gunesotomotiv.com.tr", 0, 10, 45},
            {"120.01.0003", "ÇAĞDAŞ OTO ELEKTRİK - HÜSEYİN ÇAĞDAŞ",
             "GAZİEMİR OTO SANAYİ SİTESİ 3. SOKAK NO: 8", "", "GAZİEMİR", "İZMİR", "HÜSEYİN ÇAĞDAŞ",
             "cagdas@cagdasotoelektrik.com.tr", 2, 0, 30},
            {"120.BDM.0001", "BDM BÖLGE DEPO MÜDÜRLÜĞÜ KONYA",
             "BÜSAN ORGANİZE SANAYİ BÖLGESİ KOCAKAYA CAD. NO: 27", "", "KARATAY", "KONYA",
             "OĞUZ TEMEL", "depo.konya@kervo-otomotiv.com.tr", 4, 0, 0},
            {"120.01.0005", "ÖZKAN RULMAN VE OTO PARÇA", "NİLÜFER KÜÇÜK SANAYİ SİTESİ C BLOK NO: 5",
             "", "NİLÜFER", "BURSA", "İSMAİL ÖZKAN", "info@ozkanrulman.com.tr", 3, 5, 60},
        }};

        DemoRandom rng(streamSeed(2));
        Statement st = m_db.prepare(
            "INSERT INTO cariler (CARINO, CARIKOD, CARIADI, ADRES1, ADRES2, ILCE, IL, TEL1, TEL2,"
            " GSM, FAX1, FAX2, EMAIL, YETKILI, VERGIDAIRESI, VERGINO, OZELKOD, ANAGRUP, ALTGRUP,"
            " KOD1, KOD2, KOD3, INDIRIM, VADE, VADEKONTROLGUN, VADEKONTROLAY, SATICINO, ARAMA)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
            " ?, ?)");
        // The salespeople of fixed customers 1 to 5; customer 4, for example, belongs to
        // salesperson 2.
        static const std::array kSalesOfFixed = {1, 1, 2, 2, 1};
        for (int c = 1; c <= m_opt.customers; ++c) {
            QString kod, name, adres1, adres2, ilce, il, yetkili, mail;
            int cityIndex;
            double indirim;
            int vade;
            if (c <= kRichCustomers) {
                const Fixed &f = fixed[size_t(c - 1)];
                kod = u(f.kod);
                name = u(f.name);
                adres1 = u(f.adres1);
                adres2 = u(f.adres2);
                ilce = u(f.ilce);
                il = u(f.il);
                yetkili = u(f.yetkili);
                mail = u(f.mail);
                cityIndex = f.city;
                indirim = f.indirim;
                vade = f.vade;
            } else {
                // Generated customers draw their city, name parts, address and contact in this
                // order; the order is part of the data for a given seed.
                cityIndex = rng.range(0, int(cities.size()) - 1);
                const City &city = cities[size_t(cityIndex)];
                kod = QStringLiteral("120.01.") + QString::number(c).rightJustified(4, u'0');
                name = u(rng.pick(kPrefixes));
                name += u' ' + u(rng.pick(kKinds));
                name += u' ' + u(rng.pick(kForms));
                adres1 = u(rng.pick(kSites));
                adres1 +=
                    QStringLiteral(" %1. BLOK NO: %2").arg(rng.range(1, 12)).arg(rng.range(1, 80));
                adres2 =
                    rng.chance(0.4) ? QStringLiteral("%1. SOKAK").arg(rng.range(1, 40)) : QString();
                ilce = u(rng.pick(city.districts));
                il = u(city.name);
                yetkili = personName(rng);
                // The mail domain comes from the first word of the name after searchFold and
                // lowercasing, followed by "oto.com.tr".
                QString slug = searchFold(name.section(u' ', 0, 0)).toLower();
                mail = QStringLiteral("info@") + slug + QStringLiteral("oto.com.tr");
                // Repeated entries weight the pick: a discount of 0 or 5 percent is twice as
                // likely as 10, and a 60-day term twice as likely as the others.
                static const double kDiscounts[] = {0, 0, 5, 5, 10};
                static const int kTerms[] = {30, 45, 60, 60, 90};
                indirim = rng.pick(kDiscounts);
                vade = rng.pick(kTerms);
            }
            // Looked up again after the branch, so fixed and generated customers alike get phone
            // numbers with their city's area code.
            const City &city = cities[size_t(cityIndex)];
            const QString phone =
                QStringLiteral("0 (") + u(city.phone) + QStringLiteral(") ### ## ##");
            const QString tel1 = fromPattern(rng, phone);
            // Each optional number draws its chance first and its digits only when it is kept, so
            // the number of draws varies but stays the same for a seed.
            const QString tel2 = rng.chance(0.5) ? fromPattern(rng, phone) : QString();
            const QString gsm = fromPattern(rng, u"0 (5##) ### ## ##");
            const QString fax = rng.chance(0.6) ? fromPattern(rng, phone) : QString();
            const QString taxNo = digits(rng, 10);
            static const char *kClasses[] = {"A", "B", "B", "C"};
            const QString ozelKod = u(rng.pick(kClasses));
            // Generated customers rotate through salespeople 1 to 4: customer 6 gets 2, 7 gets 3,
            // 8 gets 4 and 9 gets 1.
            const int satici = c <= kRichCustomers ? kSalesOfFixed[size_t(c - 1)] : (c - 1) % 4 + 1;
            // VADEKONTROLGUN is the term plus 15 days and VADEKONTROLAY is 3, both only when there
            // is a term. For example, a 60-day term gives 75 and 3, and the BDM customer's 0 gives
            // 0 and 0. The tax office is named after the district.
            insertRow(st, c, kod, name, adres1, adres2, ilce, il, tel1, tel2, gsm, fax, QString(),
                      mail, yetkili, ilce + QStringLiteral(" V.D."), taxNo, ozelKod, u("BAYİ"),
                      u(city.region), u(city.name), QStringLiteral("BÖLGE-%1").arg(satici),
                      QString(), indirim, vade, vade ? vade + 15 : 0, vade ? 3 : 0, satici,
                      searchText({kod, name, ilce, il, yetkili}));
            // The three vectors are indexed by customer number minus 1 and read later by priceFor,
            // invoices() and statements().
            m_customerSales.push_back(satici);
            m_customerDiscount.push_back(indirim);
            m_customerTerm.push_back(vade);
        }
    }

    static QString personName(DemoRandom &rng)
    {
        static const std::array kFirst = {
            "AHMET", "MEHMET", "MUSTAFA", "ALİ",    "HÜSEYİN", "HASAN",  "İBRAHİM",  "İSMAİL",
            "OSMAN", "YUSUF",  "MURAT",   "ÖMER",   "RAMAZAN", "HALİL",  "SÜLEYMAN", "FATMA",
            "AYŞE",  "EMİNE",  "HATİCE",  "ZEYNEP", "ELİF",    "MERYEM", "ŞERİFE",   "ZEHRA",
            "HÜLYA", "CEMAL",  "ERKAN",   "SERKAN", "GÖKHAN",  "ÇAĞRI",  "BÜŞRA",    "IŞIL"};
        static const std::array kLast = {
            "YILMAZ", "KAYA",    "DEMİR",  "ŞAHİN",  "ÇELİK", "YILDIZ", "YILDIRIM", "ÖZTÜRK",
            "AYDIN",  "ÖZDEMİR", "ARSLAN", "DOĞAN",  "KILIÇ", "ASLAN",  "ÇETİN",    "KARA",
            "KOÇ",    "KURT",    "ÖZKAN",  "ŞİMŞEK", "POLAT", "ÖZCAN",  "KORKMAZ",  "ÇAKIR",
            "ERDEM",  "GÜNEŞ",   "AKSOY",  "TEKİN",  "GÜLER", "UYSAL"};
        // First and last name are drawn in two separate statements so their order of draws is
        // fixed.
        QString name = u(rng.pick(kFirst));
        name += u' ' + u(rng.pick(kLast));
        return name;
    }

    // Through the account command's own code, with the one hash of the shared password.
    void users()
    {
        // All demo accounts share one password, so it is hashed once at the configured cost and
        // the same hash is passed for each.
        const QString hash = hashPassword(kDemoPassword, m_opt.passwordCost);
        const QString registeredAt = isoMoment(QDate(2022, 6, 1), 9 * 60);
        for (const DemoUser &user : kUsers) {
            NewAccount a;
            a.name = u(user.name);
            a.kind = user.type;
            a.customer = user.customer;
            a.salesperson = user.salesperson;
            a.mail = u(user.mail);
            a.computerId = demoComputerId(a.name);
            a.active = user.active != 0;
            // The expected numbers come only from an empty kullanicilar table. The throw aborts
            // the whole load, and the transaction rolls it back.
            if (addAccount(m_db, a, hash, registeredAt) != user.sirano)
                throw DemoDataError("demo kullanıcıları boş bir tabloya eklenmeli");
            // Only active dealer accounts count as a customer's orderer. Customer 5 has an
            // inactive account, so its baskets and orders fall back to the salesperson's account.
            if (user.customer && user.active)
                m_dealerUser[user.customer] = user.sirano;
            // Salesperson 1 maps to user 5 and salesperson 2 to user 6; salespeople 3 and 4 have
            // no user, so salesUser returns nothing for them.
            if (user.salesperson)
                m_salesUser[user.salesperson] = user.sirano;
        }
    }

    void stock()
    {
        DemoRandom rng(streamSeed(3));
        Statement st = m_db.prepare(
            "INSERT INTO stok (STOKNO, KOD, BARKOD, BARKODNO, FINISHKOD, URETICIKODU, OEMNO, OEM1,"
            " OEM2, OEM3, OEM4, ADI, DIGERADI, DPKOD, PKOD, BIRIM, MARKA, MODEL, ANAGRUP, ALTGRUP,"
            " DEPARTMAN, OZELKOD, KDV, KUR, LISTEFIYATI, INDIRIM, KAMPANYALI, KAMPANYAFIYATI,"
            " YENI, DURUM, KALAN, ALINANSIPARIS, VERILENSIPARIS, MALIYET, ARAMA)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
            " ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const auto &gs = groups();
        // A flat list of every (group, part) pair, so each part kind is equally likely however
        // many kinds its group has.
        std::vector<std::pair<int, int>> allParts; // group, part
        for (int g = 0; g < int(gs.size()); ++g)
            for (int p = 0; p < int(gs[size_t(g)].parts.size()); ++p)
                allParts.emplace_back(g, p);
        // Repeated values weight the item discount toward 10 to 20 percent.
        static const double kDiscounts[] = {0, 5, 10, 10, 15, 15, 20, 20, 25, 30, 35, 40};
        QStringList newItems;
        std::vector<std::pair<QString, double>> campaignItems;
        // One extra slot so that stock number n indexes slot n; slot 0 stays unused.
        m_stock.resize(size_t(m_opt.stockItems) + 1);
        m_stockGroup.resize(size_t(m_opt.stockItems) + 1);
        for (int no = 1; no <= m_opt.stockItems; ++no) {
            // Each draw is its own statement, in a fixed order: part, qualifier, make, model,
            // engine, maker.
            const auto [gi, pi] = rng.pick(allParts);
            const Group &group = gs[size_t(gi)];
            const PartType &part = group.parts[size_t(pi)];
            const auto &qualifier = rng.pick(kQualifiers[size_t(part.qualifiers)]);
            const Make &make = rng.pick(kMakes);
            const int modelIndex = rng.range(0, 2);
            const QString modelName = u(make.models[size_t(modelIndex)]);
            const QString engine = u(rng.pick(kEngines));
            const auto &maker = rng.pick(kMakers);

            QString partName = u(part.name);
            QString english = QString::fromLatin1(part.english);
            // An empty qualifier (kind 0) leaves both names bare.
            if (*qualifier.first) {
                partName += u' ' + u(qualifier.first);
                english += u' ' + QString::fromLatin1(qualifier.second);
            }
            const QString model = modelName + u' ' + engine;
            // For example "FREN DİSKİ ÖN LODOS 1.6".
            const QString adi = partName + u' ' + modelName + u' ' + engine;
            const QString groupCode = QString::number(group.number).rightJustified(2, u'0');
            // For example, group 1 and stock number 42 give "KRV.01.000042".
            const QString kod = QStringLiteral("KRV.") + groupCode + u'.' +
                                QString::number(no).rightJustified(6, u'0');
            // 7919 is prime to 10^6, so every stock number below a million has its own code.
            const QString finish =
                QString::fromLatin1(part.code) + u'-' +
                QString::number((qint64(no) * 7919) % 1000000).rightJustified(6, u'0');
            // The maker's three-letter prefix, a space, four digits, a dot and two digits.
            const QString uretici =
                QString::fromLatin1(maker.second) + fromPattern(rng, u" ####.##");
            // One to four OEM numbers; unused slots stay as empty texts, and the first is written
            // to both OEMNO and OEM1.
            const int oemCount = rng.range(1, 4);
            std::array<QString, 4> oem;
            for (int i = 0; i < oemCount; ++i)
                oem[size_t(i)] = oemNumber(rng, make.oemStyle);
            const QString bar = barcode(no);

            // 90 percent of items get 18; the rest split evenly between 8 and 20. The second
            // chance is drawn only when the first fails.
            const double kdv = rng.chance(0.9) ? 18.0 : (rng.chance(0.5) ? 8.0 : 20.0);
            const double currencyRoll = rng.unit();
            // One roll decides the currency: below 0.85 TL, below 0.95 USD, otherwise EUR.
            const QString kur = currencyRoll < 0.85   ? QStringLiteral("TL")
                                : currencyRoll < 0.95 ? QStringLiteral("USD")
                                                      : QStringLiteral("EUR");
            // For example, a disc with base price 650 and factor 1.2 costs 780 TL. As a TL item it
            // becomes 780.00, 780.50 or 780.90. As a USD item it becomes 780 / 18.65 = 41.82.
            const double priceTl = part.basePrice * rng.between(0.6, 1.6);
            const double liste = kur == QLatin1String("TL") ? shopPrice(rng, priceTl)
                                                            : roundMoney(priceTl / rateOf(kur));
            const double indirim = rng.pick(kDiscounts);
            // About 1.5 percent of items are campaign items.
            const bool kampanyali = rng.chance(0.015);
            // Below the discounted list price. For example, list 1000 with 20 percent discount is
            // 800, and a factor of 0.8 makes 640.00.
            const double kampanyaFiyati =
                kampanyali ? roundMoney(liste * (1 - indirim / 100.0) * rng.between(0.75, 0.9))
                           : 0.0;
            const bool yeni = rng.chance(0.015);
            const double durumRoll = rng.unit();
            // Shares of the roll: 55 percent state 1, 15 percent 0, 8 percent 2, 10 percent 3, 7
            // percent 4 and 5 percent 5. crossReferences treats 0 as out of stock and 1 as in
            // stock.
            const int durum = durumRoll < 0.55   ? 1
                              : durumRoll < 0.70 ? 0
                              : durumRoll < 0.78 ? 2
                              : durumRoll < 0.88 ? 3
                              : durumRoll < 0.95 ? 4
                                                 : 5;
            // Only state 1 holds a real stock (1 to 250), and state 2 only 1 to 3 pieces; each
            // branch draws only when it is taken.
            const double kalan = durum == 1 ? rng.range(1, 250) : durum == 2 ? rng.range(1, 3) : 0;
            const double alinan = rng.chance(0.2) ? rng.range(1, 40) : 0;
            const double verilen = (durum == 3 || durum == 5) ? rng.range(10, 200)
                                   : rng.chance(0.1)          ? rng.range(5, 100)
                                                              : 0;
            // Cost is 45 to 70 percent of the list price times 1.18, in the item's currency.
            const double maliyet = roundMoney(liste * rng.between(0.45, 0.7) * 1.18);
            const QString departman = make.commercial[size_t(modelIndex)]
                                          ? QStringLiteral("HAFİF TİCARİ")
                                          : QStringLiteral("BİNEK");

            // KAMPANYALI, KAMPANYAFIYATI and YENI are written as zero here; markItem sets them for
            // the chosen items once the loop has written every row. BARKODNO takes the stock
            // number itself.
            insertRow(st, no, kod, bar, no, finish, uretici, oem[0], oem[0], oem[1], oem[2], oem[3],
                      adi, english, QStringLiteral("D") + groupCode + u(part.code),
                      QStringLiteral("P") + groupCode, u(part.unit), u(make.name), model,
                      u(group.name), u(part.name), departman, u(maker.first), kdv, kur, liste,
                      indirim, 0, 0.0, 0, durum, kalan, alinan, verilen, maliyet,
                      searchText({kod, bar, finish, oem[0], oem[1], oem[2], oem[3], uretici, adi,
                                  english}));

            // Kept for later steps, so prices and names need not be read back from the table.
            StockInfo &info = m_stock[size_t(no)];
            info.adi = adi;
            info.barkod = bar;
            info.partName = partName;
            info.makeModel = u(make.name) + u' ' + modelName;
            info.oem1 = oem[0];
            info.kdv = kdv;
            info.kur = kur;
            info.liste = liste;
            info.indirim = indirim;
            info.kampanyaFiyati = kampanyaFiyati;
            info.maliyet = maliyet;
            info.kampanyali = kampanyali;
            m_stockGroup[size_t(no)] = gi;
            // Marked after the loop, when every stock row exists.
            if (yeni)
                newItems << kod;
            if (kampanyali)
                campaignItems.emplace_back(kod, kampanyaFiyati);
        }
        // New and campaign items are marked as the distributor marks them (publishing.h).
        for (const QString &kod : newItems)
            markItem(m_db, kod, ItemMark::New);
        for (const auto &[kod, price] : campaignItems)
            markItem(m_db, kod, ItemMark::Campaign, price);
    }

    void pictures()
    {
        Statement st = m_db.prepare("INSERT INTO stok_resim (STOKNO, RESIM) VALUES (?, ?)");
        // The statement is prepared even when no pictures are wanted; with zero the step ends
        // before the division below.
        if (m_opt.pictures == 0)
            return;
        // Pictures are spread evenly. For example, 1000 items and 300 pictures give step 3 and
        // stock numbers 1, 4, 7 up to 898.
        const int step = std::max(1, m_opt.stockItems / m_opt.pictures);
        const auto &gs = groups();
        for (int p = 0; p < m_opt.pictures; ++p) {
            const int no = 1 + p * step;
            // Each picture is seeded by its stock number, so an item's picture does not depend on
            // how many other pictures there are. Its shape follows the item's group.
            const QByteArray jpeg = partPictureJpeg(streamSeed(1000000 + std::uint64_t(no)),
                                                    gs[size_t(m_stockGroup[size_t(no)])].shape);
            insertRow(st, no, Blob{jpeg});
            m_stock[size_t(no)].picture = true;
            // randomItem uses this list to give the demo customers' baskets and orders items with
            // pictures.
            m_pictureItems.push_back(no);
        }
    }

    void originalPrices()
    {
        DemoRandom rng(streamSeed(4));
        Statement st = m_db.prepare(
            "INSERT INTO orjinal_fiyat (SIRANO, KOD, ACIKLAMA, KDVHARIC, KDVDAHIL, ARAMA)"
            " VALUES (?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < m_opt.originalPrices; ++i) {
            // Rows are spread over the stock. For example, 1000 items and 400 rows give stock
            // numbers 1, 3, 6 and so on, because 1 * 1000 / 400 is 2 and 2 * 1000 / 400 is 5.
            const int no =
                1 + int(qint64(i) * m_opt.stockItems / std::max(1, m_opt.originalPrices));
            const StockInfo &s = m_stock[size_t(std::min(no, m_opt.stockItems))];
            const QString aciklama = QStringLiteral("ORJİNAL ") + s.partName + u' ' + s.makeModel;
            // The original price is the item's list price in TL times 1.6 to 2.6, and the price
            // with VAT always adds 18 percent, whatever the item's own rate.
            const double haric = roundMoney(s.liste * rateOf(s.kur) * rng.between(1.6, 2.6));
            insertRow(st, i + 1, s.oem1, aciklama, haric, roundMoney(haric * 1.18),
                      searchText({s.oem1, aciklama}));
        }
    }

    void deliveryAndCarriers()
    {
        // Delivery ways 1 to 4, which orders() draws from with range(1, 4).
        Statement teslim =
            m_db.prepare("INSERT INTO teslim (TESLIMID, ADI, SIRA) VALUES (?, ?, ?)");
        insertRow(teslim, 1, u("Gel Al (Depodan Teslim)"), 1);
        insertRow(teslim, 2, u("Kargo ile Gönderim"), 2);
        insertRow(teslim, 3, u("Ambar ile Gönderim"), 3);
        insertRow(teslim, 4, u("Servis Aracı ile Teslim"), 4);

        // Shipping kinds 1 to 3, matching orders() drawing range(1, 3).
        Statement tur =
            m_db.prepare("INSERT INTO kargo_tur (KARGOTURID, ADI, SIRA) VALUES (?, ?, ?)");
        insertRow(tur, 1, u("Alıcı Ödemeli"), 1);
        insertRow(tur, 2, u("Gönderici Ödemeli"), 2);
        insertRow(tur, 3, u("Anlaşmalı Kargo"), 3);

        struct Carrier
        {
            int type;
            const char *name;
            const char *warning;
        };
        static const std::array<Carrier, 11> carriers = {{
            {1, "Anadolu Ekspres Kargo",
             "Saat 16:00'dan sonra verilen siparişler ertesi gün kargoya verilir."},
            {1, "Hızlı Kargo", ""},
            {1, "Marmara Ambarı",
             "Ambar gönderileri haftada üç gün (Pazartesi, Çarşamba, Cuma) "
             "yola çıkar."},
            {1, "Ege Nakliyat Ambarı", ""},
            {2, "Anadolu Ekspres Kargo",
             "Gönderici ödemeli gönderilerde kargo ücreti faturaya "
             "yansıtılır."},
            {2, "Hızlı Kargo", ""},
            {2, "Şehir İçi Kurye", "Yalnızca şehir içi teslimatlar için; aynı gün teslim."},
            {3, "Anadolu Ekspres Kargo (Anlaşmalı)",
             "Anlaşmalı kargoda 30 desiye kadar gönderiler ücretsizdir."},
            {3, "Kıtalararası Lojistik (Anlaşmalı)", ""},
            {3, "Karadeniz Ambarı (Anlaşmalı)",
             "Karadeniz bölgesine gönderiler Salı ve Perşembe günleri çıkar."},
            {3, "Servis Aracı", "Servis aracı güzergâhı dışındaki adreslere gönderilmez."},
        }};
        Statement kargo = m_db.prepare(
            "INSERT INTO kargo (SIRANO, KARGOTURID, ADI, UYARI, SIRA) VALUES (?, ?, ?, ?, ?)");
        int no = 0;
        // Carriers are numbered 1 to 11 in list order, with SIRA equal to the number. Type 1 gets
        // carriers 1 to 4, type 2 gets 5 to 7 and type 3 gets 8 to 11.
        for (const Carrier &c : carriers) {
            ++no;
            insertRow(kargo, no, c.type, u(c.name), u(c.warning), no);
            // Lets orders() pick a carrier that belongs to the order's shipping kind.
            m_carriersOfType[c.type].push_back(no);
        }
    }

    // Unit price in TL and discount rate of an item for a customer.
    void priceFor(int carino, const StockInfo &s, double &price, double &rate, bool &campaign) const
    {
        const double kurTl = rateOf(s.kur);
        campaign = false;
        // This branch comes first, so the BDM customer never gets campaign prices. Its price is
        // cost without the 1.18 factor, in TL: a cost of 118 TL gives 100.00 with no discount.
        if (carino == 4) { // the BDM customer buys at cost
            price = roundMoney(s.maliyet / 1.18 * kurTl);
            rate = 0;
        } else if (s.kampanyali) {
            // A campaign item is sold at its campaign price converted to TL, with no further
            // discount.
            price = roundMoney(s.kampanyaFiyati * kurTl);
            rate = 0;
            campaign = true;
        } else {
            price = roundMoney(s.liste * kurTl);
            // The larger of the item's and the customer's discount applies; for example, an item
            // at 10 percent and a customer at 5 gives 10.
            rate = std::max(s.indirim, m_customerDiscount[size_t(carino - 1)]);
        }
    }

    LineGen makeLine(int carino, int stokno, double qty) const
    {
        const StockInfo &s = m_stock[size_t(stokno)];
        LineGen l;
        l.stokno = stokno;
        l.barkod = s.barkod;
        l.adi = s.adi;
        l.qty = qty;
        // price and rate come from priceFor, and ilkFiyat starts equal to price. The whole
        // quantity starts open with nothing delivered.
        priceFor(carino, s, l.price, l.rate, l.campaign);
        l.ilkFiyat = l.price;
        l.kdv = s.kdv;
        l.kur = s.kur;
        l.kurTl = rateOf(s.kur);
        l.delivered = 0;
        l.open = qty;
        return l;
    }

    int randomItem(DemoRandom &rng, bool withPicture) const
    {
        // Picks among pictured items only when asked to and when there are any; otherwise picks
        // any stock number.
        if (withPicture && !m_pictureItems.empty())
            return rng.pick(m_pictureItems);
        return rng.range(1, m_opt.stockItems);
    }

    void baskets()
    {
        DemoRandom rng(streamSeed(5));
        Statement st = m_db.prepare(
            "INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, INDIRIMORANI1,"
            " TUTAR, INDIRIMTUTAR, NETBIRIMFIYAT, NETTUTAR, KDV, VERGITUTARI, KDVLITUTAR, KUR,"
            " KURTL, KAMPANYALI, SEC, VERENIDNO, TARIH)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int c = 1; c <= m_opt.customers; ++c) {
            const bool rich = c <= kRichCustomers;
            // Demo customers take 4 to 6 draws. Others have a 25 percent chance of 1 to 3.
            // Duplicate draws are skipped below, so a basket can end up shorter.
            const int count = rich ? rng.range(4, 6) : (rng.chance(0.25) ? rng.range(1, 3) : 0);
            std::vector<int> used;
            for (int i = 0; i < count; ++i) {
                int item = randomItem(rng, rich);
                // A repeated item is dropped without a replacement draw, so the basket has fewer
                // lines.
                if (std::find(used.begin(), used.end(), item) != used.end())
                    continue; // one line per item, as the basket keeps it
                used.push_back(item);
                const LineGen l = makeLine(c, item, rng.range(1, 6));
                const LineAmounts a = lineAmounts(l.qty, l.price, l.rate, l.kdv);
                // Lines are credited to the customer's dealer account. The line of the last draw
                // in a demo customer's basket goes to the salesperson's account if there is one. A
                // missing account becomes 0 and then NULL.
                std::optional<int> user = dealerUser(c);
                if (rich && i == count - 1)
                    user = salesUser(m_customerSales[size_t(c - 1)]).value_or(user.value_or(0));
                if (user && *user == 0)
                    user.reset();
                // The second line of each demo basket is left unselected (SEC 0); every other line
                // is selected.
                const int sec = (rich && i == 1) ? 0 : 1;
                // Added within the last three days, between 08:30 and 18:00.
                const QDate day = m_today.addDays(-rng.range(0, 3));
                insertRow(st, c, l.stokno, l.barkod, l.adi, l.qty, l.price, l.rate, a.gross,
                          a.discount, a.netUnitPrice, a.net, l.kdv, a.vat, a.total, l.kur, l.kurTl,
                          l.campaign ? 1 : 0, sec, user,
                          isoMoment(day, rng.range(8 * 60 + 30, 18 * 60)));
            }
        }
    }

    // Nothing for customers without an active dealer account.
    std::optional<int> dealerUser(int carino) const
    {
        const auto it = m_dealerUser.find(carino);
        return it == m_dealerUser.end() ? std::nullopt : std::optional<int>(it->second);
    }

    // Nothing for salespeople 3 and 4, which have no account.
    std::optional<int> salesUser(int satici) const
    {
        const auto it = m_salesUser.find(satici);
        return it == m_salesUser.end() ? std::nullopt : std::optional<int>(it->second);
    }

    void orders()
    {
        DemoRandom rng(streamSeed(6));
        static const std::array kCustomerNotes = {"",
                                                  "",
                                                  "Acil gönderim rica ederiz.",
                                                  "Faturayı şirket adına kesiniz lütfen.",
                                                  "Kargo ücreti bizden.",
                                                  "Parçalar eksiksiz gelsin lütfen.\nTeşekkürler.",
                                                  "Balatalar ön ve arka takım olarak gelsin.",
                                                  ""};
        static const std::array kOurNotes = {
            "",
            "Siparişiniz alındı.",
            "Eksik parçalar tedarik edilince gönderilecek.",
            "Sevkiyat yarın yapılacak.",
            "",
            "Yolda olan ürünler depoya girince ayrıca gönderilir."};
        static const std::array kSalesNotes = {"",
                                               "",
                                               "Müşteri vade farkı istemiyor.",
                                               "Kampanya fiyatı uygulandı.",
                                               "Ödeme çek ile yapılacak.",
                                               ""};
        // Days since the order, by stage: older orders have gone further.
        static const std::array<std::pair<int, int>, 10> kAge = {{{0, 0},
                                                                  {0, 0},
                                                                  {0, 2},
                                                                  {1, 4},
                                                                  {1, 6},
                                                                  {3, 10},
                                                                  {3, 12},
                                                                  {5, 25},
                                                                  {12, 170},
                                                                  {5, 120}}};
        // Stage for generated customers' orders: 8 comes up in 4 of 12 picks, 7 in 2, and the
        // others in 1 each.
        static const std::array kStages = {8, 8, 8, 8, 7, 7, 2, 3, 4, 5, 6, 9};
        for (int c = 1; c <= m_opt.customers; ++c) {
            const bool rich = c <= kRichCustomers;
            // Demo customers always get 16 orders, so the k < 16 test below is always true for
            // them.
            const int count = rich ? 16 : rng.range(0, 5);
            const int satici = m_customerSales[size_t(c - 1)];
            for (int k = 0; k < count; ++k) {
                OrderGen o;
                o.carino = c;
                // Together with the next line, each demo customer gets stages 2 to 9 once for k 0
                // to 7, stage 8 for k 8 to 11, then 6, 7, 8 and 9 for k 12 to 15. That makes six
                // stage-8 orders in all.
                o.stage = rich && k < 16 ? 2 + (k % 8) : rng.pick(kStages);
                if (rich && k >= 8)
                    o.stage = k < 12 ? 8 : o.stage; // older completed orders fill the history
                const auto [lo, hi] = kAge[size_t(o.stage)];
                // The age range comes from the order's stage; for example, stage 8 lies 12 to 170
                // days back.
                o.date = m_today.addDays(-rng.range(lo, hi));
                o.minutes = rng.range(8 * 60 + 30, 18 * 60);
                // Orders are placed by the dealer account. The salesperson's account takes over
                // when there is no dealer account, or on a chance of 20 percent for demo customers
                // and 50 percent for others. If the salesperson has no account, the dealer account
                // stays, which may be none. The chance is drawn only when there is a dealer
                // account.
                o.user = dealerUser(c);
                if (!o.user || rng.chance(rich ? 0.2 : 0.5))
                    o.user = salesUser(satici).has_value() ? salesUser(satici) : o.user;
                o.teslim = rng.range(1, 4);
                o.kargoTur = rng.range(1, 3);
                // at() throws for a shipping kind without carriers; kinds 1 to 3 all have some.
                o.kargo = rng.pick(m_carriersOfType.at(o.kargoTur));
                o.customerNote = u(rng.pick(kCustomerNotes));
                // Only orders from stage 3 on carry the distributor's note.
                o.ourNote = o.stage >= 3 ? u(rng.pick(kOurNotes)) : QString();
                o.salesNote = u(rng.pick(kSalesNotes));
                const int lines = rich ? rng.range(3, 8) : rng.range(1, 5);
                for (int i = 0; i < lines; ++i) {
                    // Half the lines of demo orders come from pictured items; the chance is drawn
                    // only for demo customers.
                    const int item = randomItem(rng, rich && rng.chance(0.5));
                    // One line in ten is a bulk line of 10 to 25 pieces; the rest are 1 to 8.
                    const int qty = rng.chance(0.1) ? rng.range(10, 25) : rng.range(1, 8);
                    LineGen l = makeLine(c, item, qty);
                    if (rich && o.stage == 3 && i == 0)
                        l.ilkFiyat = roundMoney(l.price * 1.1); // the price was lowered later
                    // Stage 5 delivers nothing, half rounded down, or all (qty 5 gives 0, 2 or 5).
                    // Stage 7 delivers all, or one less on a 20 percent chance when qty is above
                    // 1. Stage 8 delivers all, and other stages deliver nothing.
                    switch (o.stage) {
                    case 5: {
                        const int part = rng.range(0, 2);
                        l.delivered = part == 0 ? 0 : part == 1 ? std::floor(l.qty / 2) : l.qty;
                        break;
                    }
                    case 7:
                        l.delivered = (l.qty > 1 && rng.chance(0.2)) ? l.qty - 1 : l.qty;
                        break;
                    case 8:
                        l.delivered = l.qty;
                        break;
                    default:
                        l.delivered = 0;
                    }
                    // Stages 8 and 9 leave nothing open even where nothing was delivered; other
                    // stages leave what is still undelivered.
                    l.open = (o.stage == 8 || o.stage == 9) ? 0 : l.qty - l.delivered;
                    o.lines.push_back(l);
                }
                m_orders.push_back(std::move(o));
            }
        }
        // Order numbers follow time, as the distributor's system hands them out.
        std::stable_sort(m_orders.begin(), m_orders.end(),
                         [](const OrderGen &a, const OrderGen &b) {
                             return std::tie(a.date, a.minutes) < std::tie(b.date, b.minutes);
                         });

        Statement head = m_db.prepare(
            "INSERT INTO siparis (IDNO, CARINO, TARIH, VERENIDNO, TESLIMID, KARGOTURID, KARGOID,"
            " VERENINNOTU, ALANNOTU, SATICINOTU, DURUM, TUTAR, INDIRIMTUTAR, NETTUTAR, VERGI,"
            " KDVDAHIL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement line = m_db.prepare(
            "INSERT INTO siparis_satir (IDNO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT,"
            " ILKFIYAT, INDIRIMORANI1, TUTAR, INDIRIMTUTAR, NETBIRIMFIYAT, NETTUTAR, KDV,"
            " VERGITUTARI, KDVLITUTAR, KUR, KURTL, KAMPANYALI, TESLIMEDILEN, KALAN)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The first order gets 1001, and numbers then rise with time.
        int idno = 1000;
        for (OrderGen &o : m_orders) {
            o.idno = ++idno;
            OrderTotals sum;
            // Header totals are the sum of the same lineAmounts that each line row gets below.
            for (const LineGen &l : o.lines)
                sum.add(lineAmounts(l.qty, l.price, l.rate, l.kdv));
            insertRow(head, o.idno, o.carino, isoMoment(o.date, o.minutes), o.user, o.teslim,
                      o.kargoTur, o.kargo, o.customerNote, o.ourNote, o.salesNote, o.stage,
                      sum.gross, sum.discount, sum.net, sum.vat, sum.total);
            for (const LineGen &l : o.lines) {
                const LineAmounts a = lineAmounts(l.qty, l.price, l.rate, l.kdv);
                insertRow(line, o.idno, l.stokno, l.barkod, l.adi, l.qty, l.price, l.ilkFiyat,
                          l.rate, a.gross, a.discount, a.netUnitPrice, a.net, l.kdv, a.vat, a.total,
                          l.kur, l.kurTl, l.campaign ? 1 : 0, l.delivered, l.open);
            }
        }
    }

    void invoices()
    {
        DemoRandom rng(streamSeed(7));
        // Every delivered quantity is invoiced: shipped and completed orders, and the part of a
        // partly prepared order that has gone out already.
        for (const OrderGen &o : m_orders) {
            // Only stages 5, 7 and 8 have delivered quantities.
            if (o.stage != 5 && o.stage != 7 && o.stage != 8)
                continue;
            InvoiceGen inv;
            inv.carino = o.carino;
            // Invoiced 1 to 3 days after the order, but never after m_today.
            inv.date = std::min(m_today, o.date.addDays(rng.range(1, 3)));
            inv.minutes = rng.range(9 * 60, 17 * 60 + 30);
            inv.isReturn = false;
            inv.orderIdno = o.idno;
            // Each line is taken by value, so the order's own quantities stay untouched. Lines
            // with nothing delivered are dropped, and an order with no delivered line gets no
            // invoice.
            for (LineGen l : o.lines) {
                if (l.delivered <= 0)
                    continue;
                l.qty = l.delivered;
                inv.lines.push_back(l);
            }
            if (!inv.lines.empty())
                m_invoices.push_back(std::move(inv));
        }
        // One return for every demo user's customer: a piece of its first invoice comes back.
        for (int c = 1; c <= kRichCustomers; ++c) {
            // The first invoice of the customer in list order. The list still follows order
            // numbers here, so this is the invoice of its earliest invoiced order.
            const auto first = std::find_if(m_invoices.begin(), m_invoices.end(),
                                            [c](const InvoiceGen &i) { return i.carino == c; });
            if (first == m_invoices.end())
                continue;
            InvoiceGen ret;
            ret.carino = c;
            // Nine days after that invoice, capped at m_today, at 11:00.
            ret.date = std::min(m_today, first->date.addDays(9));
            ret.minutes = 11 * 60;
            ret.isReturn = true;
            ret.orderIdno = first->orderIdno;
            // One piece of the invoice's first line comes back at the same price and discount, so
            // the return's amounts follow from lineAmounts like a sale.
            LineGen l = first->lines.front();
            l.qty = 1;
            l.note = u("Hatalı ürün iadesi");
            ret.lines.push_back(l);
            m_invoices.push_back(std::move(ret));
        }
        std::stable_sort(m_invoices.begin(), m_invoices.end(),
                         [](const InvoiceGen &a, const InvoiceGen &b) {
                             return std::tie(a.date, a.minutes) < std::tie(b.date, b.minutes);
                         });

        Statement head = m_db.prepare(
            "INSERT INTO fatura (IDNO, CARINO, EVRAKNO, TARIH, HAREKETTIPI, SATICINO, VADE,"
            " IRSALIYEEVRAKNO, IRSALIYETARIHI, IRSALIYETIPI, SIPARISIDNO, SUBENO, BELGENO,"
            " TOPLAM, TOPLAMINDIRIM, MATRAH, KDVTUTAR, KDVDAHIL)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement line = m_db.prepare(
            "INSERT INTO fatura_satir (IDNO, STOKNO, MIKTAR, BIRIMFIYATI, TUTAR, INDIRIM1,"
            " TOPLAMINDIRIM, NETBIRIMFIYATI, NETTUTAR, KDV, VERGI, KUR, KURTL, SATIRACIKLAMASI)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Invoice ids start at 5001. Sales and returns count separately, so the first sale in 2022
        // is "KRV2022000001" and the first return "KRI2022000001". The counters do not restart
        // when the year changes.
        int idno = 5000;
        int sales = 0, returns = 0;
        for (InvoiceGen &inv : m_invoices) {
            inv.idno = ++idno;
            inv.evrakNo = inv.isReturn ? QStringLiteral("KRI%1%2")
                                             .arg(inv.date.year())
                                             .arg(++returns, 6, 10, QLatin1Char('0'))
                                       : QStringLiteral("KRV%1%2")
                                             .arg(inv.date.year())
                                             .arg(++sales, 6, 10, QLatin1Char('0'));
            OrderTotals sum;
            for (const LineGen &l : inv.lines)
                sum.add(lineAmounts(l.qty, l.price, l.rate, l.kdv));
            // Stored in the invoice because collections() pays kdvDahil and statements() books it.
            inv.toplam = sum.gross;
            inv.indirim = sum.discount;
            inv.matrah = sum.net;
            inv.kdv = sum.vat;
            inv.kdvDahil = sum.total;
            // The dispatch note number is the invoice id plus 70000; for example, 5001 gives
            // "IRS75001".
            const QString irsaliye = QStringLiteral("IRS%1").arg(inv.idno + 70000);
            // SATICINO and VADE come from the customer, BELGENO repeats the document number, and
            // SUBENO is always 1.
            insertRow(head, inv.idno, inv.carino, inv.evrakNo, isoMoment(inv.date, inv.minutes),
                      inv.isReturn ? u("Satış İade Faturası") : u("Satış Faturası"),
                      m_customerSales[size_t(inv.carino - 1)],
                      m_customerTerm[size_t(inv.carino - 1)], irsaliye, isoDate(inv.date),
                      inv.isReturn ? u("İade İrsaliyesi") : u("Satış İrsaliyesi"), inv.orderIdno, 1,
                      inv.evrakNo, inv.toplam, inv.indirim, inv.matrah, inv.kdv, inv.kdvDahil);
            for (const LineGen &l : inv.lines) {
                const LineAmounts a = lineAmounts(l.qty, l.price, l.rate, l.kdv);
                insertRow(line, inv.idno, l.stokno, l.qty, l.price, a.gross, l.rate, a.discount,
                          a.netUnitPrice, a.net, l.kdv, a.vat, l.kur, l.kurTl, l.note);
            }
        }
    }

    void collections()
    {
        DemoRandom rng(streamSeed(8));
        static const std::array kMeans = {"Nakit", "Kredi Kartı", "Havale/EFT", "Çek", "Senet"};
        // Amounts are rounded here. Cheques and promissory notes fall due 30 to 90 days later and
        // get a seven-digit reference. Card lines get "POS " plus six digits. Cash and transfer
        // fall due the same day and have no reference.
        auto addLine = [&](CollectionGen &col, const QString &means, double amount) {
            CollectionLine l;
            l.cins = means;
            l.amount = roundMoney(amount);
            if (means == QLatin1String("Çek") || means == QLatin1String("Senet")) {
                l.due = col.date.addDays(rng.range(30, 90));
                l.ref = (means == QLatin1String("Çek") ? QStringLiteral("ÇEK NO: ")
                                                       : QStringLiteral("SENET NO: ")) +
                        digits(rng, 7);
            } else {
                l.due = col.date;
                l.ref = means == QLatin1String("Kredi Kartı")
                            ? QStringLiteral("POS ") + digits(rng, 6)
                            : QString();
            }
            col.lines.push_back(l);
        };
        for (int c = 1; c <= m_opt.customers; ++c) {
            const bool rich = c <= kRichCustomers;
            // The balance brought forward is settled in June.
            m_openingBalance.push_back(rich ? 12345.60 + 1000.0 * c
                                            : roundMoney(rng.between(0, 25000)));
            {
                CollectionGen col;
                col.carino = c;
                // The balance brought forward is paid in full by transfer, so it nets to zero on
                // the statement.
                col.date = QDate(2022, 6, rng.range(10, 28));
                col.minutes = rng.range(9 * 60, 17 * 60);
                col.payment = false;
                col.note = u("Devir bakiyesi tahsilatı");
                addLine(col, u("Havale/EFT"), m_openingBalance.back());
                m_collections.push_back(col);
            }
            std::vector<const InvoiceGen *> own;
            for (const InvoiceGen &inv : m_invoices)
                if (inv.carino == c && !inv.isReturn)
                    own.push_back(&inv);
            for (size_t i = 0; i < own.size(); ++i) {
                // Marks the last two invoices of the list; with five invoices, i = 3 and i = 4.
                // Demo customers leave exactly those open. Other customers ignore this flag and
                // pay each invoice on a 70 percent chance.
                const bool last = i + 2 >= own.size();
                if (rich ? last : !rng.chance(0.7))
                    continue; // still open
                CollectionGen col;
                col.carino = c;
                // Paid 3 to 25 days after the invoice, never after m_today.
                col.date = std::min(m_today, own[i]->date.addDays(rng.range(3, 25)));
                col.minutes = rng.range(9 * 60, 17 * 60 + 30);
                col.payment = false;
                col.note = own[i]->evrakNo + u(" nolu fatura tahsilatı");
                const double total = own[i]->kdvDahil;
                // Every third invoice of a demo customer (i = 1, 4, 7, ...) is split: a total of
                // 1234.56 gives 493.82 in cash and 740.74 by card, so the lines still add up to
                // the total.
                if (rich && i % 3 == 1) {
                    const double cash = roundMoney(total * 0.4);
                    addLine(col, u("Nakit"), cash);
                    addLine(col, u("Kredi Kartı"), total - cash);
                } else {
                    addLine(col, u(rng.pick(kMeans)), total);
                }
                m_collections.push_back(col);
            }
            // Each demo customer also receives money back on 15 September 2022: 750 plus 50 per
            // customer number, so customer 2 gets 850.
            if (rich) {
                CollectionGen pay;
                pay.carino = c;
                pay.date = QDate(2022, 9, 15);
                pay.minutes = 14 * 60;
                pay.payment = true;
                pay.note = u("Fazla tahsilat iadesi");
                addLine(pay, u("Havale/EFT"), 750.0 + 50.0 * c);
                m_collections.push_back(pay);
            }
        }
        std::stable_sort(m_collections.begin(), m_collections.end(),
                         [](const CollectionGen &a, const CollectionGen &b) {
                             return std::tie(a.date, a.minutes) < std::tie(b.date, b.minutes);
                         });
        Statement head =
            m_db.prepare("INSERT INTO tahsilat (IDNO, CARINO, TARIH, TURU, EVRAKNO, ACIKLAMA)"
                         " VALUES (?, ?, ?, ?, ?, ?)");
        Statement line =
            m_db.prepare("INSERT INTO tahsilat_satir (IDNO, CINS, EVRAKNO, VADE, TUTAR, KUR, KURTL,"
                         " DOVIZTUTAR, ACIKLAMA, REF) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Ids start at 8001. The document number repeats the id after TAH or TED, so 8001 gives
        // "TAH008001".
        int idno = 8000;
        for (CollectionGen &col : m_collections) {
            col.idno = ++idno;
            col.evrakNo = (col.payment ? QStringLiteral("TED") : QStringLiteral("TAH")) +
                          QString::number(col.idno).rightJustified(6, u'0');
            insertRow(head, col.idno, col.carino, isoMoment(col.date, col.minutes),
                      col.payment ? u("Tediye") : u("Tahsilat"), col.evrakNo, col.note);
            // Every line is in TL at rate 1, so the currency amount equals the TL amount.
            for (const CollectionLine &l : col.lines)
                insertRow(line, col.idno, l.cins, col.evrakNo, isoDate(l.due), l.amount, u("TL"),
                          1.0, l.amount, col.note, l.ref);
        }
    }

    void statements()
    {
        // One list per customer number; slot 0 stays empty.
        std::vector<std::vector<StatementRow>> rows(size_t(m_opt.customers) + 1);
        for (int c = 1; c <= m_opt.customers; ++c) {
            const double devir = m_openingBalance[size_t(c - 1)];
            // The opening balance is a debit on 1 June 2022, which the June collection in
            // collections() then clears.
            rows[size_t(c)].push_back({QDate(2022, 6, 1), 0, u("Devir"), u("DEVİR"), devir, 0,
                                       u("Önceki dönemden devir"), 0, QString()});
        }
        for (const InvoiceGen &inv : m_invoices) {
            const int term = m_customerTerm[size_t(inv.carino - 1)];
            // A sale is a debit and a return a credit, for the invoice's total with VAT. The due
            // date adds the customer's term: 2022-10-01 with 60 days gives 2022-11-30.
            StatementRow r{inv.date,
                           1,
                           inv.isReturn ? u("İade Faturası") : u("Satış Faturası"),
                           inv.evrakNo,
                           inv.isReturn ? 0 : inv.kdvDahil,
                           inv.isReturn ? inv.kdvDahil : 0,
                           (inv.isReturn ? u("İade, sipariş no: ") : u("Sipariş no: ")) +
                               QString::number(inv.orderIdno),
                           inv.idno,
                           isoDate(inv.date.addDays(term))};
            rows[size_t(inv.carino)].push_back(r);
        }
        for (const CollectionGen &col : m_collections) {
            double total = 0;
            for (const CollectionLine &l : col.lines)
                total += l.amount;
            // A Tahsilat credits the sum of its lines. A Tediye, money paid out to the customer,
            // is a debit.
            StatementRow r{col.date,
                           2,
                           col.payment ? u("Tediye") : u("Tahsilat"),
                           col.evrakNo,
                           col.payment ? roundMoney(total) : 0,
                           col.payment ? 0 : roundMoney(total),
                           col.note,
                           col.idno,
                           isoDate(col.date)};
            rows[size_t(col.carino)].push_back(r);
        }
        Statement st = m_db.prepare(
            "INSERT INTO ekstre (CARINO, TARIH, TURADI, EVRAK, BORC, ALACAK, KUR, ACIKLAMA, IDNO,"
            " VADE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int c = 1; c <= m_opt.customers; ++c) {
            auto &list = rows[size_t(c)];
            // Within one day, the balance brought forward comes first, then invoices, then
            // collections. Equal keys keep the earlier time order, because the sort is stable.
            std::stable_sort(list.begin(), list.end(),
                             [](const StatementRow &a, const StatementRow &b) {
                                 return std::tie(a.date, a.kind) < std::tie(b.date, b.kind);
                             });
            for (const StatementRow &r : list)
                insertRow(st, c, isoDate(r.date), r.turAdi, r.evrak, r.borc, r.alacak, u("TL"),
                          r.aciklama, r.idno, r.vade);
        }
    }

    // Every item's OE numbers into stok_oe; then, per part kind and car make, items of two or
    // three makers share one OE number (the first one's), and every fifth such kind names its
    // items equivalents outright. An item out of stock gets an equivalent in stock. Nothing here
    // changes a stock row: the figures of the other steps stay as they are.
    void crossReferences()
    {
        struct Item
        {
            int stokno;
            QString oem[4];
            QString maker, part, make;
            int durum;
        };
        std::vector<Item> items;
        // Read back from stok because the matching needs the maker, part name, make and state,
        // which StockInfo does not keep.
        Statement read = m_db.prepare("SELECT STOKNO, OEM1, OEM2, OEM3, OEM4, OZELKOD, ALTGRUP,"
                                      " MARKA, DURUM FROM stok ORDER BY STOKNO");
        while (read.step()) {
            // oem starts empty and is filled by the loop below, because an array member cannot
            // take the four columns in this brace list.
            Item it{read.int32(0),   {},           read.qstring(5), read.qstring(6),
                    read.qstring(7), read.int32(8)};
            for (int i = 0; i < 4; ++i)
                it.oem[i] = read.qstring(1 + i);
            items.push_back(it);
        }
        Statement oe = m_db.prepare("INSERT INTO stok_oe (STOKNO, OENO, OEARAMA) VALUES (?, ?, ?)");
        // Empty slots and any folded number the item already has are skipped, so an item never
        // gets the same OE number twice. The shared statement is reset before each new set of
        // binds.
        const auto addOe = [&](int stokno, const QString &number, std::set<std::string> &seen) {
            const std::string folded = foldOeNumber(number.toStdString());
            if (folded.empty() || !seen.insert(folded).second)
                return;
            oe.reset();
            oe.bind(1, stokno).bind(2, number).bind(3, folded);
            oe.run();
        };
        // One set per stock number, shared by both passes, so a shared number equal to one of the
        // item's own is not written again.
        std::map<int, std::set<std::string>> written;
        for (const Item &it : items)
            for (const QString &number : it.oem)
                addOe(it.stokno, number, written[it.stokno]);

        Statement muadil =
            m_db.prepare("INSERT INTO stok_muadil (STOKNO, MUADILSTOKNO) VALUES (?, ?)");
        const auto addMuadil = [&](int a, int b) {
            muadil.reset();
            muadil.bind(1, a).bind(2, b);
            muadil.run();
        };
        // The map's order and each group's stock-number order are fixed, so which kinds share
        // numbers depends only on the data.
        std::map<std::pair<QString, QString>, std::vector<const Item *>> kinds;
        for (const Item &it : items)
            kinds[{it.part, it.make}].push_back(&it);
        int shared = 0;
        for (const auto &[key, group] : kinds) {
            std::vector<const Item *> makers;
            for (const Item *it : group) {
                const bool other = std::none_of(makers.begin(), makers.end(), [&](const Item *m) {
                    return m->maker == it->maker;
                });
                // The first items of distinct makers are kept, up to 2 + shared % 2. Kinds taken
                // so far alternate between up to two items (when shared is even) and up to three.
                if (other && makers.size() < size_t(2 + shared % 2))
                    makers.push_back(it);
            }
            // A kind whose items all come from one maker shares nothing and does not count toward
            // shared.
            if (makers.size() < 2)
                continue;
            ++shared;
            // The second and third items get the first item's first OE number as an extra number
            // of their own.
            for (size_t i = 1; i < makers.size(); ++i)
                addOe(makers[i]->stokno, makers[0]->oem[0], written[makers[i]->stokno]);
            // For the 5th, 10th, 15th kind and so on, the first two items are also stored as
            // equivalents.
            if (shared % 5 == 0)
                addMuadil(makers[0]->stokno, makers[1]->stokno);
        }
        // The first item out of stock (Yok) with an item of its part kind in stock (Var).
        for (const Item &out : items) {
            if (out.durum != 0)
                continue;
            const auto in = std::find_if(items.begin(), items.end(), [&](const Item &i) {
                return i.durum == 1 && i.part == out.part && i.stokno != out.stokno;
            });
            if (in == items.end())
                continue;
            addMuadil(out.stokno, in->stokno);
            break;
        }
    }

    // Credit limits: the first dealer just under its limit, the second over it, the other dealer
    // demo customers and most others with room to spare, a few without a limit (0).
    void creditLimits()
    {
        // Per customer, two figures are read: the statement balance (debit minus credit) and the
        // value of open order quantities with VAT, restricted by kOpenBalanceLine.
        Statement used = m_db.prepare(
            "SELECT c.CARINO, COALESCE((SELECT SUM(e.BORC - e.ALACAK) FROM ekstre e"
            " WHERE e.CARINO = c.CARINO), 0), COALESCE((SELECT SUM(l.KALAN * l.NETBIRIMFIYAT"
            " * (1 + l.KDV / 100)) FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
            " WHERE o.CARINO = c.CARINO AND" +
            std::string(kOpenBalanceLine) + "), 0) FROM cariler c ORDER BY c.CARINO");
        std::vector<std::pair<int, double>> limits;
        while (used.step()) {
            const int carino = used.int32(0);
            // A credit balance counts as zero, so money owed to the customer does not raise the
            // limit.
            const double total = std::max(0.0, used.real(1)) + used.real(2);
            const double step = 10000;
            // Half again over what is used, plus one step, rounded up to 10000. For example, 23400
            // in use gives 35100 / 10000 + 1 = 4.51, so 50000.
            double limit = std::ceil(total * 1.5 / step + 1) * step;
            // Customer 1 gets the used amount rounded up to the next thousand plus one thousand.
            // 23400 gives 25000, leaving 1600; an exact 23000 gives 24000, leaving 1000.
            if (carino == 1)
                limit = std::ceil(total / 1000 + 1) * 1000; // 1,000 to 2,000 TL left
            else if (carino == 2)
                limit = std::max(step, std::floor(total * 0.8 / step) * step); // over it
            else if (carino % 7 == 0)
                limit = 0;
            limits.emplace_back(carino, limit);
        }
        // The limits are collected first, so every SELECT row has been read before any UPDATE of
        // cariler runs.
        Statement set = m_db.prepare("UPDATE cariler SET KREDILIMITI = ? WHERE CARINO = ?");
        for (const auto &[carino, limit] : limits) {
            set.reset();
            set.bind(1, limit).bind(2, carino);
            set.run();
        }
    }

    void content()
    {
        struct Screen
        {
            const char *title;
            const char *search;
        };
        // The search text of each screen selects what it shows. The last screen is an announcement
        // with no search.
        static const std::array<Screen, 5> screens = {{
            {"Kasım Ayı Kampanyalı Ürünlerimiz", "#KAMPANYA#"},
            {"Yeni Gelen Ürünlerimiz", "#YENİ#"},
            {"Fren Balatalarında Büyük Fırsat", "FREN BALATASI"},
            {"Debriyaj Setleri Stoklarımızda", "DEBRİYAJ SETİ"},
            {"Bayi Toplantısı 15 Aralık'ta Ankara'da", ""},
        }};
        // Published as the distributor publishes (publishing.h).
        int no = 0;
        for (const Screen &s : screens) {
            ++no;
            OpeningScreen screen;
            screen.title = u(s.title);
            screen.search = u(s.search);
            screen.order = no;
            // Each screen's picture has its own stream, so screens do not affect each other's
            // pictures.
            screen.picture = advertPictureJpeg(streamSeed(2000000 + std::uint64_t(no)));
            addOpeningScreen(m_db, screen);
        }
        addBanner(m_db, bannerGif(streamSeed(9)));
        // The same rates that priced the foreign-currency items, dated on the demo day.
        setRates(m_db, kUsd, kEur, isoDate(m_today));
        setNewsLine(m_db, u("<b>KERVO Otomotiv</b> Kasım kampanyası başladı: fren balatalarında "
                            "<font color=\"#C00000\"><b>%20</b></font> indirim! "
                            "Saat 16:00'ya kadar verilen siparişler aynı gün kargoda."));
        // The seed is stored with the data, so the load that made it can be traced back to its
        // seed.
        writeSetting(m_db, kSettingDemoSeed, QString::number(m_opt.seed));

        documents();
    }

    void documents()
    {
        QStringList priceLines;
        // The text opens with a byte order mark, separates fields with semicolons, ends rows with
        // CRLF, and writes prices with a decimal comma.
        QString csv = QStringLiteral("\uFEFFKOD;BARKOD;ADI;MARKA;MODEL;FIYAT;KUR\r\n");
        // The price list and the CSV cover at most the first 200 items.
        const int shown = std::min(m_opt.stockItems, 200);
        for (int no = 1; no <= shown; ++no) {
            const StockInfo &s = m_stock[size_t(no)];
            // Barcode, name cut to 60 characters, list price with two decimals, and currency. For
            // example "8694000000010  FREN DİSKİ ÖN LODOS 1.6  780.00 TL".
            priceLines << QStringLiteral("%1  %2  %3 %4")
                              .arg(s.barkod, s.adi.left(60))
                              .arg(s.liste, 0, 'f', 2)
                              .arg(s.kur);
            // makeModel is split at its first space: "ANKA LODOS" gives make "ANKA" and model
            // "LODOS". Every make name is one word, so this split holds. A price of 780.00 is
            // written as "780,00".
            csv += s.barkod + u';' + s.barkod + u';' + s.adi + u';' +
                   s.makeModel.section(u' ', 0, 0) + u';' + s.makeModel.section(u' ', 1) + u';' +
                   QString::number(s.liste, 'f', 2).replace(u'.', u',') + u';' + s.kur +
                   QStringLiteral("\r\n");
        }
        QStringList campaignLines;
        // Campaign items in stock-number order, up to 120 of them.
        for (int no = 1; no <= m_opt.stockItems && campaignLines.size() < 120; ++no) {
            const StockInfo &s = m_stock[size_t(no)];
            if (s.kampanyali)
                campaignLines << QStringLiteral("%1  %2  eski: %3  yeni: %4 %5")
                                     .arg(s.barkod, s.adi.left(50))
                                     .arg(s.liste, 0, 'f', 2)
                                     .arg(s.kampanyaFiyati, 0, 'f', 2)
                                     .arg(s.kur);
        }
        const QString returnForm =
            u("KERVO OTOMOTİV - ÜRÜN İADE FORMU\r\n\r\n"
              "Bayi Adı       : ........................................\r\n"
              "Cari Kod       : ....................\r\n"
              "Fatura No      : ....................   Fatura Tarihi: ..../..../........\r\n\r\n"
              "İade edilen ürünler:\r\n"
              "Barkod            Açıklama                              Miktar   İade Nedeni\r\n"
              "-----------------------------------------------------------------------------\r\n"
              "\r\n\r\n\r\n"
              "İade edilecek ürünler orijinal ambalajında, faturanın fotokopisi ile birlikte\r\n"
              "15 gün içinde depomuza ulaştırılmalıdır. Kullanılmış ürünler iade alınmaz.\r\n\r\n"
              "İmza / Kaşe: ..........................\r\n");
        struct Document
        {
            const char *description;
            const char *file;
            QByteArray bytes;
        };
        const std::array<Document, 5> docs = {{
            {"2022 Kasım Fiyat Listesi", "fiyat_listesi_2022_11.pdf",
             simplePdf(u("KERVO Otomotiv - 2022 Kasım Fiyat Listesi"), priceLines)},
            {"Kampanyalı Ürünler Kataloğu", "kampanya_katalogu.pdf",
             simplePdf(u("KERVO Otomotiv - Kampanyalı Ürünler"), campaignLines)},
            {"Stok Listesi (Excel uyumlu CSV)", "stok_listesi.csv", csv.toUtf8()},
            {"KERVO Logo", "kervo_logo.png", logoPng()},
            {"Ürün İade Formu", "iade_formu.txt", returnForm.toUtf8()},
        }};
        int no = 0;
        for (const Document &d : docs) {
            ++no;
            NewDocument doc;
            doc.description = u(d.description);
            doc.fileName = u(d.file);
            // A fixed network-share folder followed by the file name.
            doc.sourcePath = QStringLiteral("\\\\KERVO-SUNUCU\\Belgeler\\") + u(d.file);
            doc.bytes = d.bytes;
            doc.order = no;
            // Document 1 is dated 3 days before the demo day, document 2 six days before, and so
            // on, all at 10:00.
            doc.date = isoMoment(m_today.addDays(-no * 3), 10 * 60);
            addDocument(m_db, doc);
        }
    }

    Database &m_db;
    DemoOptions m_opt;
    const QDate m_today;
    std::vector<StockInfo> m_stock; // by stock number; [0] unused
    // The group index of each stock number, used for the shape of its picture.
    std::vector<int> m_stockGroup;
    std::vector<int> m_pictureItems;
    std::vector<int> m_customerSales; // by customer number - 1
    // Indexed like m_customerSales; priceFor reads it.
    std::vector<double> m_customerDiscount;
    // Indexed like m_customerSales; invoices() stores it as VADE and statements() adds it to
    // invoice dates.
    std::vector<int> m_customerTerm;
    // Filled by collections() and read by statements() for each customer's first row.
    std::vector<double> m_openingBalance;
    std::map<int, int> m_dealerUser; // customer -> user
    std::map<int, int> m_salesUser;  // salesperson -> user
    // Carrier numbers by shipping kind, filled by deliveryAndCarriers().
    std::map<int, std::vector<int>> m_carriersOfType;
    // Kept sorted by time after orders(); invoices() reads the stages and delivered quantities.
    std::vector<OrderGen> m_orders;
    // collections() and statements() read the totals and document numbers filled in when invoices
    // are written.
    std::vector<InvoiceGen> m_invoices;
    std::vector<CollectionGen> m_collections;
};

} // namespace

void loadDemoData(Database &db, const DemoOptions &options)
{
    // A database without tables gets the schema first, so the emptiness check below can count
    // rows.
    if (!hasSchema(db))
        createSchema(db);
    // Any stock item, customer or user makes the load refuse; an empty answer counts as zero.
    const auto existing = db.scalarInt("SELECT (SELECT COUNT(*) FROM stok)"
                                       " + (SELECT COUNT(*) FROM cariler)"
                                       " + (SELECT COUNT(*) FROM kullanicilar)");
    if (existing.value_or(0) > 0)
        throw DemoDataError("Veritabanında zaten veri var; demo verisi yalnızca boş bir "
                            "veritabanına yüklenebilir.");
    // The whole load is one transaction of some 50 MB: a page cache that holds it spares the
    // repeated spilling of pages to the log while the stock search index grows.
    const std::string cache(db.dialect().pageCacheSetting());
    // A dialect with no page-cache setting just runs the generator in one transaction. A throw
    // from any step rolls the whole load back.
    if (cache.empty()) {
        db.transaction([&] { Generator(db, options).run(); });
        return;
    }
    // The current value is saved, with -2000 used when the query gives nothing, and is written
    // back after the load whether it succeeds or throws.
    const auto cacheSize = db.scalarInt(cache).value_or(-2000);
    db.exec(cache + " = -262144");
    try {
        db.transaction([&] { Generator(db, options).run(); });
    } catch (...) {
        // The saved value is restored before the error goes on to the caller.
        db.exec(cache + " = " + std::to_string(cacheSize));
        throw;
    }
    db.exec(cache + " = " + std::to_string(cacheSize));
}

} // namespace kervo::appserver
