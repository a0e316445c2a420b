/*
 * Client side of the server's methods. Each public method builds a Call for its Method, pushes the
 * inputs in order (out() reserves a null place for each output parameter), sends the whole list as
 * one HTTP POST of {"_parameters": [...]}, and reads typed values from the answer's "result"
 * array. Tables, streams, objects and JSON arrays that come back are kept in the method's Slot and
 * owned by the client, so a returned pointer stays valid only until the same method runs again or
 * the client is destroyed. The sign-in call stores its token and request body on the connection's
 * identity. Any other call answered with 401 signs in again once and repeats. A failure raises
 * RemoteError, built from the server's error class and message, or from EWireError when the answer
 * cannot be read.
 */
#include "server/servermethods1client.h"

#include "platform/rpc/resulttable.h"
#include "platform/table/localtable.h"
#include "wire/methodcatalogue.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace kervo {

namespace {

// The error class for answers that arrived but have the wrong shape, so callers can tell them from
// error classes the server names itself.
const QString kWireError = QStringLiteral("EWireError");
// The sign-in: the only call made with name and password instead of the session token.
constexpr Method kSignInMethod = Method::BuyukGetir;

// Every shape check ends here; the message names the method and the part that was wrong, for
// example "sonuç 2 ... değil".
[[noreturn]] void badAnswer(const MethodDef &def, const std::string &what)
{
    throw RemoteError(kWireError,
                      QStringLiteral("%1: sunucunun yanıtı okunamadı / malformed answer: %2")
                          .arg(QLatin1String(def.name), QString::fromStdString(what)));
}

// The error body {"error": ..., "class": ...} of a failed call as the exception to raise.
[[noreturn]] void raiseError(const HttpAnswer &answer)
{
    // Defaults for a body that is not the expected object: with status 404 the error is class
    // EHTTPError and message "HTTP 404".
    QString className = QStringLiteral("EHTTPError");
    QString message = QStringLiteral("HTTP %1").arg(answer.status);
    // Parsed without exceptions, so a body that is not JSON gives a discarded value instead of a
    // parse error hiding the HTTP status.
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(answer.body, nullptr, false);
    // A JSON object without "class" or "error" keeps the defaults for the missing keys, and no
    // body text is added.
    if (!body.is_discarded() && body.is_object()) {
        const auto cls = body.find("class");
        if (cls != body.end() && cls->is_string())
            className = QString::fromStdString(cls->get<std::string>());
        const auto err = body.find("error");
        if (err != body.end() && err->is_string())
            message = QString::fromStdString(err->get<std::string>());
    } else if (!answer.body.empty()) {
        // A non-JSON body such as "Bad Gateway" gives "HTTP 502: Bad Gateway", cut to the first
        // 200 bytes of the body.
        message += QStringLiteral(": ") + QString::fromUtf8(answer.body.substr(0, 200));
    }
    throw RemoteError(className, message, answer.status);
}

// Only text is lowered, so prefix must be written in lower case; "Application/Octet-Stream;
// charset=x" matches "application/octet-stream". An empty prefix matches any text.
bool startsWithNoCase(const std::string &text, const char *prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

// What the client keeps per method: created on first use; holds the results of the method's
// last execution.
struct TServerMethods1Client::Slot
{
    // Points at the method's catalogue entry; set once when slot() creates the Slot.
    const MethodDef *def = nullptr;
    // Counts execute() runs, failed ones included, because it is raised before the request is
    // sent.
    int executions = 0;
    // One holder per result kind, so each execution keeps at most one table, one object, one
    // stream and one JSON array.
    std::unique_ptr<LocalTable> table;
    std::unique_ptr<TransferObject> object;
    std::unique_ptr<QByteArray> stream;
    std::unique_ptr<nlohmann::ordered_json> json;

    // Frees (or, when the caller owns results, forgets) the previous execution's results.
    void dropResults()
    {
        // Resetting the owners destroys the results, so pointers handed out by the previous
        // execution dangle from here on.
        table.reset();
        object.reset();
        stream.reset();
        json.reset();
    }
};

// One execution: parameters by ordinal, the exchange, then the answer's values.
class TServerMethods1Client::Call
{
public:
    Call(TServerMethods1Client &client, Method method)
        : m_client(client)
        , m_slot(client.slot(method))
        , m_def(*m_slot.def)
    {
        // One JSON value per catalogue parameter is expected; the output places added by out() are
        // counted in that as well.
        m_params.get_ref<nlohmann::ordered_json::array_t &>().reserve(m_def.params.size());
    }

    void inInt32(qint32 v) { m_params.push_back(v); }
    void inDouble(double v)
    {
        // JSON has no NaN or infinity; the server rejects the null that would go out instead.
        m_params.push_back(v);
    }
    void inBool(bool v) { m_params.push_back(v); }
    void inString(const QString &v) { m_params.push_back(v.toStdString()); }
    void inObject(std::unique_ptr<TransferObject> object)
    {
        // Objects go out marshalled into the parameter list; the unique_ptr is consumed by this
        // call, so callers pass a copy (see kopya) when they need to keep theirs.
        m_params.push_back(wire::marshal(object.get()));
        // The client is the owner of what it sends: the object is gone once marshalled.
        object.reset();
    }
    void inCallback(const TDBXCallback &)
    {
        // A callback cannot be sent, so this throws before execute() and no request goes out; the
        // slot's execution count does not change.
        throw RemoteError(QStringLiteral("ENotSupported"),
                          QStringLiteral("%1: geri çağırma parametresi bu bağlantıda taşınmıyor "
                                         "/ callback parameters are not supported")
                              .arg(QLatin1String(m_def.name)));
    }
    // A null place keeps later inputs at their ordinals: BelgeIndir2 sends [sirano, null, null,
    // bilgi].
    void out() { m_params.push_back(nullptr); }

    void execute();

    qint32 int32(int index) const
    {
        const nlohmann::ordered_json &v = value(index);
        // Only JSON integers pass, so 5.0 is rejected. An unsigned value is capped at INT64_MAX
        // first, so 3000000000 fails the range check instead of wrapping to a negative number.
        if (v.is_number_integer()) {
            const qint64 n = v.is_number_unsigned()
                                 ? qint64(std::min<quint64>(v.get<quint64>(), quint64(INT64_MAX)))
                                 : v.get<qint64>();
            if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
                return qint32(n);
        }
        badAnswer(m_def, "sonuç " + std::to_string(index) + " 32 bitlik tamsayı değil");
    }
    qint64 int64(int index) const
    {
        const nlohmann::ordered_json &v = value(index);
        // Unsigned values above INT64_MAX are rejected rather than converted to negatives;
        // floating point values are rejected too.
        if (v.is_number_integer() &&
            !(v.is_number_unsigned() && v.get<quint64>() > quint64(INT64_MAX)))
            return v.get<qint64>();
        badAnswer(m_def, "sonuç " + std::to_string(index) + " tamsayı değil");
    }
    double number(int index) const
    {
        const nlohmann::ordered_json &v = value(index);
        // Integers and floats are both accepted and read as double.
        if (!v.is_number())
            badAnswer(m_def, "sonuç " + std::to_string(index) + " sayı değil");
        return v.get<double>();
    }
    bool boolean(int index) const
    {
        const nlohmann::ordered_json &v = value(index);
        if (!v.is_boolean())
            badAnswer(m_def, "sonuç " + std::to_string(index) + " true/false değil");
        return v.get<bool>();
    }
    QString string(int index) const
    {
        const nlohmann::ordered_json &v = value(index);
        // A JSON null is an empty (null) QString rather than an error, so a server that answers
        // null for a text does not fail the call.
        if (v.is_null())
            return QString();
        if (!v.is_string())
            badAnswer(m_def, "sonuç " + std::to_string(index) + " metin değil");
        const std::string &s = v.get_ref<const std::string &>();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    template<class T> T *object(int index)
    {
        std::unique_ptr<T> o;
        try {
            // Only WireError becomes a malformed-answer error; any other exception from
            // unmarshalling passes through unchanged.
            o = wire::unmarshalAs<T>(value(index));
        } catch (const WireError &e) {
            badAnswer(m_def, e.what());
        }
        T *raw = o.get();
        // The object is owned by the slot; the caller gets a pointer that is valid until the next
        // execution of this method.
        m_slot.object = std::move(o);
        return raw;
    }
    nlohmann::ordered_json *jsonArray(int index)
    {
        const nlohmann::ordered_json &v = value(index);
        // null means no array and gives nullptr; anything else that is not an array fails.
        if (v.is_null())
            return nullptr;
        if (!v.is_array())
            badAnswer(m_def, "sonuç bir dizi değil");
        // The array is copied into the slot, because m_values is gone when the Call is destroyed.
        m_slot.json = std::make_unique<nlohmann::ordered_json>(v);
        return m_slot.json.get();
    }
    // nullptr when the answer carried none: no table was decoded, or a stream method's answer came
    // as JSON.
    LocalTable *table() { return m_slot.table.get(); }
    QByteArray *stream() { return m_slot.stream.get(); }

private:
    const nlohmann::ordered_json &value(int index) const
    {
        // A missing index is a malformed answer, not undefined behaviour: asking for value 3 of a
        // two-value result throws.
        if (index < 0 || size_t(index) >= m_values.size())
            badAnswer(m_def, "sonuç dizisinde " + std::to_string(index) + ". değer yok");
        return m_values[size_t(index)];
    }
    void readValues(const std::string &text);

    TServerMethods1Client &m_client;
    Slot &m_slot;
    const MethodDef &m_def;
    nlohmann::ordered_json m_params = nlohmann::ordered_json::array();
    std::vector<nlohmann::ordered_json> m_values;
};

void TServerMethods1Client::Call::readValues(const std::string &text)
{
    // The answer must be an object with a "result" array; any other keys are ignored.
    const nlohmann::ordered_json answer = nlohmann::ordered_json::parse(text, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        badAnswer(m_def, "JSON değil");
    const auto result = answer.find("result");
    if (result == answer.end() || !result->is_array())
        badAnswer(m_def, "\"result\" dizisi yok");
    // The values are copied out of the parsed answer, which is freed when this function returns.
    m_values.assign(result->begin(), result->end());
}

void TServerMethods1Client::Call::execute()
{
    // The previous execution's results are freed now, as the command's next execution begins.
    m_slot.dropResults();
    ++m_slot.executions;

    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    // The parameters are moved out, so a Call can be executed only once.
    request["_parameters"] = std::move(m_params);
    // With the replace handler, invalid UTF-8 in a string parameter is sent as U+FFFD instead of
    // making dump throw.
    const std::string body =
        request.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    // Output values come first in the result array and the function result follows them: KurlariAl
    // has two outputs, so its result is value 2.
    const int resultIndex = m_def.outputCount();
    const bool hasResult = m_def.result != ParamKind::None;
    Connection &connection = m_client.m_connection;
    CallerIdentity &identity = connection.identity();
    // The sign-in carries name and password; every other call the session token. A sign-in
    // that was answered with a token is kept, to be made again once should the server have
    // forgotten the token (401) by the time of a later call.
    const bool signIn = m_def.number == int(kSignInMethod);
    // The sink receives the body as it arrives. The retry after 401 uses the default authorization
    // and the same sink, and happens at most once; if it is answered 401 again, that answer goes
    // on to raiseError.
    const auto send = [&](const std::function<bool(const char *, size_t)> &sink) {
        HttpAnswer a =
            connection.post(kServerClass, m_def.name, body, m_client.m_progress, sink,
                            signIn ? CallAuthorization::Basic : CallAuthorization::Token);
        if (signIn && a.status == 200 && !a.sessionToken.empty()) {
            identity.setToken(a.sessionToken);
            // The exact request body is kept so signInAgain can send the same sign-in again.
            identity.setSignIn(m_def.name, body);
        }
        if (!signIn && a.status == 401 && m_client.signInAgain())
            a = connection.post(kServerClass, m_def.name, body, m_client.m_progress, sink);
        return a;
    };
    HttpAnswer answer;
    // For a stream result the body is collected in bytes. When the content type is octet-stream,
    // the JSON values come in the answer's xResult field instead.
    if (m_def.result == ParamKind::Stream) {
        auto bytes = std::make_unique<QByteArray>();
        QByteArray *target = bytes.get();
        answer = send([target](const char *data, size_t length) {
            target->append(data, qsizetype(length));
            return true;
        });
        if (answer.status != 200)
            raiseError(answer);
        // The content type decides the shape: octet-stream means the body is the stream, and
        // anything else means the body is a JSON answer.
        if (startsWithNoCase(answer.contentType, "application/octet-stream")) {
            readValues(answer.xResult);
            m_slot.stream = std::move(bytes);
        } else {
            readValues(answer.body);
            // A JSON answer must leave the stream place null (or leave it out); the stream then
            // stays nullptr and stream() returns nullptr.
            if (size_t(resultIndex) < m_values.size() && !m_values[size_t(resultIndex)].is_null())
                badAnswer(m_def, "akış JSON içinde geldi");
        }
    } else {
        answer = send({});
        if (answer.status != 200)
            raiseError(answer);
        if (m_def.result == ParamKind::Table) {
            auto table = std::make_unique<LocalTable>();
            std::vector<std::string> others;
            bool haveTable = false;
            try {
                // The decoder takes the table at resultIndex out of the body and returns the other
                // values as JSON texts; a WireError becomes a malformed-answer error.
                haveTable = decodeAnswerWithTable(answer.body, resultIndex, *table, &others);
            } catch (const WireError &e) {
                badAnswer(m_def, e.what());
            }
            // m_values is filled only from the decoder's other values, which are parsed one by one
            // so that a bad one fails the whole call.
            m_values.clear();
            for (const std::string &text : others) {
                nlohmann::ordered_json v = nlohmann::ordered_json::parse(text, nullptr, false);
                if (v.is_discarded())
                    badAnswer(m_def, "JSON değil");
                m_values.push_back(std::move(v));
            }
            // The table is kept only when the decoder found one, so table() can return nullptr
            // after a successful call.
            if (haveTable)
                m_slot.table = std::move(table);
        } else {
            readValues(answer.body);
        }
    }
    // The output count plus one for a result: KurlariAl expects 3 values, and a method with no
    // outputs that returns a table expects 1.
    const size_t expected = size_t(resultIndex) + (hasResult ? 1 : 0);
    if (m_values.size() != expected)
        badAnswer(m_def, std::to_string(expected) + " değer bekleniyordu, " +
                             std::to_string(m_values.size()) + " geldi");
}

// Answers false when no sign-in was stored on the identity, or when the replay fails or brings no
// token; execute() then keeps the first 401 answer.
bool TServerMethods1Client::signInAgain()
{
    CallerIdentity &identity = m_connection.identity();
    std::string method;
    std::string body;
    if (!identity.signIn(&method, &body))
        return false;
    const HttpAnswer a =
        m_connection.post(kServerClass, method, body, {}, {}, CallAuthorization::Basic);
    if (a.status != 200 || a.sessionToken.empty())
        return false;
    identity.setToken(a.sessionToken);
    return true;
}

TServerMethods1Client::TServerMethods1Client(Connection &connection)
    : m_connection(connection)
{
    // A client needs an open connection; every execution afterwards posts on that same connection.
    if (!connection.isOpen())
        throw RemoteError(QStringLiteral("EDBXError"),
                          QStringLiteral("Bağlantı açık değil / the connection is not open"));
    // One empty place per catalogue method; slot() fills a place on first use.
    m_slots.resize(methodCatalogue().size());
}

TServerMethods1Client::~TServerMethods1Client()
{
    // Dropping the results frees everything the methods returned, so no pointer from this client
    // may be used after it is destroyed.
    for (auto &s : m_slots) {
        if (s)
            s->dropResults();
    }
}

TServerMethods1Client::Slot &TServerMethods1Client::slot(Method method)
{
    const MethodDef &def = methodDef(method);
    // Method numbers start at 1; at() throws std::out_of_range for a number beyond the catalogue.
    std::unique_ptr<Slot> &s = m_slots.at(size_t(def.number - 1));
    if (!s) {
        s = std::make_unique<Slot>();
        s->def = &def;
    }
    return *s;
}

int TServerMethods1Client::executions(Method method) const
{
    const auto &s = m_slots.at(size_t(methodDef(method).number - 1));
    // A method never executed on this client counts 0, and no Slot is created just to answer.
    return s ? s->executions : 0;
}

void TServerMethods1Client::DSServerModuleCreate(std::unique_ptr<TransferObject> Sender)
{
    Call call(*this, Method::DSServerModuleCreate);
    // The only input is the marshalled Sender. No value is read, but the answer must still contain
    // exactly the expected number of values.
    call.inObject(std::move(Sender));
    call.execute();
}

QString TServerMethods1Client::EchoString(const QString &Value)
{
    Call call(*this, Method::EchoString);
    call.inString(Value);
    call.execute();
    return call.string(0);
}

QString TServerMethods1Client::ReverseString(const QString &Value)
{
    Call call(*this, Method::ReverseString);
    call.inString(Value);
    call.execute();
    return call.string(0);
}

LocalTable *TServerMethods1Client::StokAra(const QString &kod, const QString &carino, qint32 satici)
{
    Call call(*this, Method::StokAra);
    call.inString(kod);
    call.inString(carino);
    call.inInt32(satici);
    call.execute();
    // The table belongs to the client and is replaced by the next StokAra on it; callers copy it,
    // as SunucuCagrisi does.
    return call.table();
}

LocalTable *TServerMethods1Client::SepetVer(qint32 carino)
{
    Call call(*this, Method::SepetVer);
    call.inInt32(carino);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::OncekiSiparisler(qint32 carino)
{
    Call call(*this, Method::OncekiSiparisler);
    call.inInt32(carino);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::OncekiSiparisler2(qint32 carino)
{
    Call call(*this, Method::OncekiSiparisler2);
    call.inInt32(carino);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::CariEkstreVer(qint32 carino)
{
    Call call(*this, Method::CariEkstreVer);
    call.inInt32(carino);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::CariEkstreVer2(qint32 carino, double TARIH1, double TARIH2)
{
    Call call(*this, Method::CariEkstreVer2);
    call.inInt32(carino);
    // Dates go out as plain doubles; no conversion is made here, so callers pass them in the form
    // the server expects.
    call.inDouble(TARIH1);
    call.inDouble(TARIH2);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::CariEkstreVer2Baslik(qint32 carino, double tarih1)
{
    Call call(*this, Method::CariEkstreVer2Baslik);
    call.inInt32(carino);
    call.inDouble(tarih1);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::YenilerVer(qint32 carino)
{
    Call call(*this, Method::YenilerVer);
    call.inInt32(carino);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::KervoYenilerVer(qint32 carino)
{
    Call call(*this, Method::KervoYenilerVer);
    call.inInt32(carino);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::YenilerVerMobile(qint32 carino)
{
    Call call(*this, Method::YenilerVerMobile);
    call.inInt32(carino);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::KampanyaliVer(qint32 cario, qint32 satici)
{
    Call call(*this, Method::KampanyaliVer);
    call.inInt32(cario);
    call.inInt32(satici);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::KervoKampanyaliVer(qint32 cario, qint32 satici)
{
    Call call(*this, Method::KervoKampanyaliVer);
    call.inInt32(cario);
    call.inInt32(satici);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::KampanyaliVermMobil(qint32 cario, qint32 satici)
{
    Call call(*this, Method::KampanyaliVermMobil);
    call.inInt32(cario);
    call.inInt32(satici);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::DuyuruVer()
{
    Call call(*this, Method::DuyuruVer);
    call.execute();
    // Methods without inputs still send an empty "_parameters" array.
    return call.table();
}

LocalTable *TServerMethods1Client::DuyuruVer2()
{
    Call call(*this, Method::DuyuruVer2);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::BakiyelerVer(qint32 carino)
{
    Call call(*this, Method::BakiyelerVer);
    call.inInt32(carino);
    call.execute();
    return call.table();
}

TSonucBilgisi *TServerMethods1Client::BuyukGetir(const QString &idsi)
{
    Call call(*this, Method::BuyukGetir);
    call.inString(idsi);
    call.execute();
    // This is kSignInMethod: it goes out with Basic authorization, and a 200 answer with a token
    // signs this connection in.
    return call.object<TSonucBilgisi>(0);
}

QByteArray *TServerMethods1Client::ResimVer5(qint32 stokno, qint64 &boy)
{
    Call call(*this, Method::ResimVer5);
    call.inInt32(stokno);
    call.out();
    call.execute();
    // The size is output value 0 and the image is the stream; with a JSON answer the stream is
    // nullptr while boy is still read.
    boy = call.int64(0);
    return call.stream();
}

nlohmann::ordered_json *TServerMethods1Client::ResimVer6(qint32 stokno, qint64 &boy)
{
    Call call(*this, Method::ResimVer6);
    call.inInt32(stokno);
    call.out();
    call.execute();
    boy = call.int64(0);
    // The image comes as a JSON array after the size (value 1), copied into the slot; nullptr when
    // the server answers null.
    return call.jsonArray(1);
}

LocalTable *TServerMethods1Client::StokAraBremo(const QString &kod,
                                                std::unique_ptr<TSonucBilgisi> bilgi)
{
    Call call(*this, Method::StokAraBremo);
    call.inString(kod);
    // The session record is consumed; callers that keep theirs pass kopya(record).
    call.inObject(std::move(bilgi));
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::Tunamir(const QString &kod, std::unique_ptr<TSonucBilgisi> bilgi)
{
    Call call(*this, Method::Tunamir);
    call.inString(kod);
    call.inObject(std::move(bilgi));
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::StokAraKervo(const QString &kod,
                                                std::unique_ptr<TSonucBilgisi> bilgi)
{
    Call call(*this, Method::StokAraKervo);
    call.inString(kod);
    call.inObject(std::move(bilgi));
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::TeslimVer()
{
    Call call(*this, Method::TeslimVer);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::KargoVer()
{
    Call call(*this, Method::KargoVer);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::KargolarVer(qint32 gn)
{
    Call call(*this, Method::KargolarVer);
    call.inInt32(gn);
    call.execute();
    return call.table();
}

qint32 TServerMethods1Client::SepetEkle(std::unique_ptr<TSonucBilgisi> bilgim, qint32 carino,
                                        qint32 stokno, const QString &barkod,
                                        const QString &stokadi, double miktar, double kdv,
                                        double fiyat, double indirim, qint32 verenid, qint32 k)
{
    Call call(*this, Method::SepetEkle);
    // The session record goes first, then ten more inputs, in the same order as the catalogue
    // entry.
    call.inObject(std::move(bilgim));
    call.inInt32(carino);
    call.inInt32(stokno);
    call.inString(barkod);
    call.inString(stokadi);
    call.inDouble(miktar);
    call.inDouble(kdv);
    call.inDouble(fiyat);
    call.inDouble(indirim);
    call.inInt32(verenid);
    call.inInt32(k);
    call.execute();
    // The result must fit in 32 bits, otherwise the call fails after the server has already done
    // its work.
    return call.int32(0);
}

qint32 TServerMethods1Client::SepetGuncelle(std::unique_ptr<TSonucBilgisi> bilgim, qint32 carino,
                                            qint32 stokno, const QString &barkod,
                                            const QString &stokadi, double miktar, double kdv,
                                            double fiyat, double indirim, qint32 verenid,
                                            qint32 _sepetsirano)
{
    Call call(*this, Method::SepetGuncelle);
    call.inObject(std::move(bilgim));
    call.inInt32(carino);
    call.inInt32(stokno);
    call.inString(barkod);
    call.inString(stokadi);
    call.inDouble(miktar);
    call.inDouble(kdv);
    call.inDouble(fiyat);
    call.inDouble(indirim);
    call.inInt32(verenid);
    call.inInt32(_sepetsirano);
    call.execute();
    return call.int32(0);
}

qint32 TServerMethods1Client::SepetHepsiniSil(std::unique_ptr<TSonucBilgisi> bilgi)
{
    Call call(*this, Method::SepetHepsiniSil);
    call.inObject(std::move(bilgi));
    call.execute();
    return call.int32(0);
}

void TServerMethods1Client::CikisGonder(std::unique_ptr<TSonucBilgisi> bilgi)
{
    Call call(*this, Method::CikisGonder);
    call.inObject(std::move(bilgi));
    // No value is read; success is only a 200 answer with the expected value count.
    call.execute();
}

qint32 TServerMethods1Client::SepetSatirSil(std::unique_ptr<TSonucBilgisi> bilgi, qint32 satirno,
                                            const QString &aciklamam)
{
    Call call(*this, Method::SepetSatirSil);
    call.inObject(std::move(bilgi));
    call.inInt32(satirno);
    call.inString(aciklamam);
    call.execute();
    return call.int32(0);
}

bool TServerMethods1Client::SiparisKaydet(std::unique_ptr<TSonucBilgisi> BB, qint32 _carino,
                                          qint32 _teslim, qint32 _kargo, const QString &_aciklama,
                                          qint32 _verenid, qint32 _kargoyeni)
{
    Call call(*this, Method::SiparisKaydet);
    call.inObject(std::move(BB));
    call.inInt32(_carino);
    call.inInt32(_teslim);
    call.inInt32(_kargo);
    call.inString(_aciklama);
    call.inInt32(_verenid);
    call.inInt32(_kargoyeni);
    call.execute();
    // Only a JSON true or false is accepted; 0 or 1 fails as a malformed answer.
    return call.boolean(0);
}

LocalTable *TServerMethods1Client::Oncekiler(qint32 carino)
{
    Call call(*this, Method::Oncekiler);
    call.inInt32(carino);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::SiparisAyrintisi(qint32 carino, qint32 idnosu)
{
    Call call(*this, Method::SiparisAyrintisi);
    call.inInt32(carino);
    call.inInt32(idnosu);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::FaturaGetir(qint32 carino, qint32 idnosu)
{
    Call call(*this, Method::FaturaGetir);
    call.inInt32(carino);
    call.inInt32(idnosu);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::FaturaAltGetir(qint32 idnosu)
{
    Call call(*this, Method::FaturaAltGetir);
    call.inInt32(idnosu);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::Tahsilat(qint32 idnosu)
{
    Call call(*this, Method::Tahsilat);
    call.inInt32(idnosu);
    call.execute();
    return call.table();
}

qint32 TServerMethods1Client::BakiyeDuzenle(std::unique_ptr<TSonucBilgisi> k, qint32 stokno,
                                            qint32 sepetsirano, qint32 siparissirano, double Adet,
                                            double Bakiye, const QString &barkod)
{
    Call call(*this, Method::BakiyeDuzenle);
    call.inObject(std::move(k));
    call.inInt32(stokno);
    call.inInt32(sepetsirano);
    call.inInt32(siparissirano);
    call.inDouble(Adet);
    call.inDouble(Bakiye);
    call.inString(barkod);
    call.execute();
    return call.int32(0);
}

qint32 TServerMethods1Client::BakiyeDegistir(std::unique_ptr<TSonucBilgisi> k, qint32 stokno,
                                             qint32 sepetsirano, qint32 siparissirano, double Adet,
                                             double Bakiye, const QString &barkod)
{
    Call call(*this, Method::BakiyeDegistir);
    call.inObject(std::move(k));
    call.inInt32(stokno);
    call.inInt32(sepetsirano);
    call.inInt32(siparissirano);
    call.inDouble(Adet);
    call.inDouble(Bakiye);
    call.inString(barkod);
    call.execute();
    return call.int32(0);
}

qint32 TServerMethods1Client::BakiyeFiyatDegistir(std::unique_ptr<TSonucBilgisi> k, qint32 stokno,
                                                  qint32 sepetsirano, qint32 siparissirano,
                                                  double Adet, double Bakiye, const QString &barkod,
                                                  double fiyat, double ind)
{
    Call call(*this, Method::BakiyeFiyatDegistir);
    call.inObject(std::move(k));
    call.inInt32(stokno);
    call.inInt32(sepetsirano);
    call.inInt32(siparissirano);
    call.inDouble(Adet);
    call.inDouble(Bakiye);
    call.inString(barkod);
    call.inDouble(fiyat);
    call.inDouble(ind);
    call.execute();
    return call.int32(0);
}

TSiparisDipAyrinti *TServerMethods1Client::SiparisAytintisiDip(qint32 carino, qint32 siranosu)
{
    Call call(*this, Method::SiparisAytintisiDip);
    call.inInt32(carino);
    call.inInt32(siranosu);
    call.execute();
    // The object is owned by the client until SiparisAytintisiDip runs again.
    return call.object<TSiparisDipAyrinti>(0);
}

LocalTable *TServerMethods1Client::CariAra(std::unique_ptr<TSonucBilgisi> bil,
                                           const QString &aranan)
{
    Call call(*this, Method::CariAra);
    call.inObject(std::move(bil));
    call.inString(aranan);
    call.execute();
    return call.table();
}

qint32 TServerMethods1Client::SepetSayisi(std::unique_ptr<TSonucBilgisi> bil)
{
    Call call(*this, Method::SepetSayisi);
    call.inObject(std::move(bil));
    call.execute();
    // A count; the console shows it on the basket button.
    return call.int32(0);
}

TTusSonuclari *TServerMethods1Client::TusSonuclariVer(std::unique_ptr<TSonucBilgisi> bil)
{
    Call call(*this, Method::TusSonuclariVer);
    call.inObject(std::move(bil));
    call.execute();
    // The stage counts come as one object, read from result value 0.
    return call.object<TTusSonuclari>(0);
}

LocalTable *TServerMethods1Client::CariSepetVer(std::unique_ptr<TSonucBilgisi> bil, qint32 n)
{
    Call call(*this, Method::CariSepetVer);
    call.inObject(std::move(bil));
    // n selects the list: 1 for basket lines, 2 to 7 for a stage of orders.
    call.inInt32(n);
    call.execute();
    return call.table();
}

QByteArray *TServerMethods1Client::DosyaIndir(qint64 &size)
{
    Call call(*this, Method::DosyaIndir);
    call.out();
    call.execute();
    // The announced size is output value 0; callers compare it with the stream's length.
    size = call.int64(0);
    return call.stream();
}

QByteArray *TServerMethods1Client::BelgeIndir(qint32 sirano, qint64 &size, QString &adi)
{
    Call call(*this, Method::BelgeIndir);
    call.inInt32(sirano);
    call.out();
    call.out();
    call.execute();
    // Two outputs: the size (0) and the file name (1); a null name gives an empty QString.
    size = call.int64(0);
    adi = call.string(1);
    return call.stream();
}

QByteArray *TServerMethods1Client::BelgeIndir2(qint32 sirano, qint64 &size, QString &adi,
                                               std::unique_ptr<TSonucBilgisi> bilgi)
{
    Call call(*this, Method::BelgeIndir2);
    call.inInt32(sirano);
    call.out();
    call.out();
    // The two output places come before bilgi, so bilgi is parameter 3.
    call.inObject(std::move(bilgi));
    call.execute();
    size = call.int64(0);
    adi = call.string(1);
    return call.stream();
}

QString TServerMethods1Client::KayanYaziGetir()
{
    Call call(*this, Method::KayanYaziGetir);
    call.execute();
    return call.string(0);
}

QByteArray *TServerMethods1Client::BannerResimVer(qint64 &size)
{
    Call call(*this, Method::BannerResimVer);
    call.out();
    call.execute();
    size = call.int64(0);
    return call.stream();
}

QByteArray *TServerMethods1Client::RaporGetir(qint32 raporno, qint32 bolum, qint32 idno,
                                              qint32 carino, const QString &saticiadi,
                                              double tarih1, double tarih2, qint64 &size)
{
    Call call(*this, Method::RaporGetir);
    call.inInt32(raporno);
    call.inInt32(bolum);
    call.inInt32(idno);
    call.inInt32(carino);
    call.inString(saticiadi);
    call.inDouble(tarih1);
    call.inDouble(tarih2);
    call.out();
    call.execute();
    // The server announces the report's size; RaporAl writes the file only when the stream holds
    // all of it.
    size = call.int64(0);
    return call.stream();
}

qint32 TServerMethods1Client::KurlariAl(double &usd, double &eur)
{
    Call call(*this, Method::KurlariAl);
    call.out();
    call.out();
    call.execute();
    // Both rates are read before the result, so usd and eur are already set when the count check
    // of int32(2) fails.
    usd = call.number(0);
    eur = call.number(1);
    return call.int32(2);
}

LocalTable *TServerMethods1Client::BalonGetir(std::unique_ptr<TSonucBilgisi> bil)
{
    Call call(*this, Method::BalonGetir);
    call.inObject(std::move(bil));
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::TumSiparislerVer(qint32 carino, qint32 stokno)
{
    Call call(*this, Method::TumSiparislerVer);
    call.inInt32(carino);
    call.inInt32(stokno);
    call.execute();
    return call.table();
}

void TServerMethods1Client::SepetSecimGuncelle(qint32 sirano, qint32 secim)
{
    Call call(*this, Method::SepetSecimGuncelle);
    call.inInt32(sirano);
    call.inInt32(secim);
    call.execute();
}

TMobilStoklar *TServerMethods1Client::MobilStokara(const QString &kod,
                                                   std::unique_ptr<TSonucBilgisi> bilgi,
                                                   qint32 neresi, qint32 nekadar)
{
    Call call(*this, Method::MobilStokara);
    call.inString(kod);
    call.inObject(std::move(bilgi));
    call.inInt32(neresi);
    call.inInt32(nekadar);
    call.execute();
    return call.object<TMobilStoklar>(0);
}

TMobilStok *TServerMethods1Client::MobilStokNoAra(qint32 stokno,
                                                  std::unique_ptr<TSonucBilgisi> bilgi)
{
    Call call(*this, Method::MobilStokNoAra);
    call.inInt32(stokno);
    call.inObject(std::move(bilgi));
    call.execute();
    return call.object<TMobilStok>(0);
}

TMobilSepetler *TServerMethods1Client::SepetMobilVer(qint32 carino)
{
    Call call(*this, Method::SepetMobilVer);
    call.inInt32(carino);
    call.execute();
    return call.object<TMobilSepetler>(0);
}

qint32 TServerMethods1Client::MailGonserCari(const QString &idsi, const QString &baslik,
                                             const QString &firmaadi, const QString &adres1,
                                             const QString &adres2, const QString &ilce,
                                             const QString &sehir, const QString &telefon,
                                             const QString &fax, const QString &vd,
                                             const QString &vn, const QString &yetkili,
                                             const QString &kullaniciadi, const QString &sifre,
                                             const QString &mail, const QString &kargoambar)
{
    Call call(*this, Method::MailGonserCari);
    call.inString(idsi);
    call.inString(baslik);
    call.inString(firmaadi);
    call.inString(adres1);
    call.inString(adres2);
    call.inString(ilce);
    call.inString(sehir);
    call.inString(telefon);
    call.inString(fax);
    call.inString(vd);
    call.inString(vn);
    call.inString(yetkili);
    call.inString(kullaniciadi);
    call.inString(sifre);
    call.inString(mail);
    call.inString(kargoambar);
    call.execute();
    return call.int32(0);
}

qint32 TServerMethods1Client::MailGonserCariNormal(
    const QString &idsi, const QString &baslik, const QString &firmaadi, const QString &adres1,
    const QString &adres2, const QString &ilce, const QString &sehir, const QString &telefon,
    const QString &fax, const QString &vd, const QString &vn, const QString &yetkili,
    const QString &kullaniciadi, const QString &sifre, const QString &mail,
    const QString &kargoambar, const QString &konu)
{
    Call call(*this, Method::MailGonserCariNormal);
    call.inString(idsi);
    call.inString(baslik);
    call.inString(firmaadi);
    call.inString(adres1);
    call.inString(adres2);
    call.inString(ilce);
    call.inString(sehir);
    call.inString(telefon);
    call.inString(fax);
    call.inString(vd);
    call.inString(vn);
    call.inString(yetkili);
    call.inString(kullaniciadi);
    call.inString(sifre);
    call.inString(mail);
    call.inString(kargoambar);
    call.inString(konu);
    call.execute();
    return call.int32(0);
}

TMobilCariBilgisi *TServerMethods1Client::MobilCariBilgisiGetir(qint32 sirano, const QString &_idsi)
{
    Call call(*this, Method::MobilCariBilgisiGetir);
    call.inInt32(sirano);
    call.inString(_idsi);
    call.execute();
    return call.object<TMobilCariBilgisi>(0);
}

qint32 TServerMethods1Client::AcilisReklamAdet()
{
    Call call(*this, Method::AcilisReklamAdet);
    call.execute();
    return call.int32(0);
}

TAcilisEkran *TServerMethods1Client::AcilisREklamVer(qint32 sira)
{
    Call call(*this, Method::AcilisREklamVer);
    call.inInt32(sira);
    call.execute();
    return call.object<TAcilisEkran>(0);
}

TAcilisEkranlar *TServerMethods1Client::AcilisEkranlarVer()
{
    Call call(*this, Method::AcilisEkranlarVer);
    call.execute();
    return call.object<TAcilisEkranlar>(0);
}

TAcilisEkranlariki *TServerMethods1Client::AcilisEkranlarVer2()
{
    Call call(*this, Method::AcilisEkranlarVer2);
    call.execute();
    return call.object<TAcilisEkranlariki>(0);
}

qint32 TServerMethods1Client::MobilStokaraGeri(const QString &kod,
                                               std::unique_ptr<TSonucBilgisi> bilgi, qint32 neresi,
                                               qint32 nekadar, const TDBXCallback &geri)
{
    Call call(*this, Method::MobilStokaraGeri);
    call.inString(kod);
    call.inObject(std::move(bilgi));
    call.inInt32(neresi);
    call.inInt32(nekadar);
    // This input throws before execute(), so the earlier inputs, bilgi included, are never sent.
    call.inCallback(geri);
    call.execute();
    return call.int32(0);
}

TMobilStoklar *TServerMethods1Client::MobilStokaraAdimli(const QString &kod,
                                                         std::unique_ptr<TSonucBilgisi> bilgi,
                                                         qint32 neresi, qint32 nekadar, qint32 ilk,
                                                         qint32 Adet, bool &kalan, qint32 &toplam)
{
    Call call(*this, Method::MobilStokaraAdimli);
    call.inString(kod);
    call.inObject(std::move(bilgi));
    call.inInt32(neresi);
    call.inInt32(nekadar);
    call.inInt32(ilk);
    call.inInt32(Adet);
    call.out();
    call.out();
    call.execute();
    kalan = call.boolean(0);
    toplam = call.int32(1);
    // The list object follows the two outputs; kalan and toplam are set before it is read.
    return call.object<TMobilStoklar>(2);
}

LocalTable *TServerMethods1Client::DepartmanlariGetir()
{
    Call call(*this, Method::DepartmanlariGetir);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::KervodeAra(const QString &s)
{
    Call call(*this, Method::KervodeAra);
    call.inString(s);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::DosyaListesi()
{
    Call call(*this, Method::DosyaListesi);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::DosyaListesi2()
{
    Call call(*this, Method::DosyaListesi2);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::AcilisEkranlariVerData()
{
    Call call(*this, Method::AcilisEkranlariVerData);
    call.execute();
    return call.table();
}

QString TServerMethods1Client::BuyukResimVer(qint32 stokno, qint32 &boy)
{
    Call call(*this, Method::BuyukResimVer);
    call.inInt32(stokno);
    call.out();
    call.execute();
    // The size goes out as 32 bits here (int64 in ResimVer5), and the image text is value 1.
    boy = call.int32(0);
    return call.string(1);
}

QByteArray *TServerMethods1Client::HttpResimVer(qint32 stokno)
{
    Call call(*this, Method::HttpResimVer);
    call.inInt32(stokno);
    call.execute();
    // No output places, so the stream is result value 0; a JSON answer with null there gives
    // nullptr.
    return call.stream();
}

QString TServerMethods1Client::KucukResimVer(qint32 stokno)
{
    Call call(*this, Method::KucukResimVer);
    call.inInt32(stokno);
    call.execute();
    return call.string(0);
}

bool TServerMethods1Client::SifremiUnuttum(const QString &idsi, qint32 &mailvarmi)
{
    Call call(*this, Method::SifremiUnuttum);
    call.inString(idsi);
    call.out();
    call.execute();
    mailvarmi = call.int32(0);
    // mailvarmi is output 0 and the boolean result is value 1.
    return call.boolean(1);
}

qint32 TServerMethods1Client::BalonGetir2(qint32 carino, qint32 &sepet, qint32 &yenistok,
                                          qint32 &kampnayali, qint32 &duyuru, qint32 &Bakiye,
                                          qint32 &dosya)
{
    Call call(*this, Method::BalonGetir2);
    call.inInt32(carino);
    call.out();
    call.out();
    call.out();
    call.out();
    call.out();
    call.out();
    call.execute();
    // Six outputs and a 32-bit result, so seven values are expected; each must fit in 32 bits.
    sepet = call.int32(0);
    yenistok = call.int32(1);
    kampnayali = call.int32(2);
    duyuru = call.int32(3);
    Bakiye = call.int32(4);
    dosya = call.int32(5);
    return call.int32(6);
}

qint32 TServerMethods1Client::MobilSiparisKaydet(qint32 idnosu)
{
    Call call(*this, Method::MobilSiparisKaydet);
    call.inInt32(idnosu);
    call.execute();
    return call.int32(0);
}

LocalTable *TServerMethods1Client::RaporAlinanSiparisler(std::unique_ptr<TSonucBilgisi> bilgi,
                                                         double tarih1, double tarih2)
{
    Call call(*this, Method::RaporAlinanSiparisler);
    call.inObject(std::move(bilgi));
    call.inDouble(tarih1);
    call.inDouble(tarih2);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::RaporEnCokSatilanStoklar(std::unique_ptr<TSonucBilgisi> bilgi,
                                                            double tarih1, double tarih2)
{
    Call call(*this, Method::RaporEnCokSatilanStoklar);
    call.inObject(std::move(bilgi));
    call.inDouble(tarih1);
    call.inDouble(tarih2);
    call.execute();
    return call.table();
}

QByteArray *TServerMethods1Client::YedekDunyasiVer()
{
    Call call(*this, Method::YedekDunyasiVer);
    call.execute();
    return call.stream();
}

QString TServerMethods1Client::CariDurumVer(qint32 carino)
{
    Call call(*this, Method::CariDurumVer);
    call.inInt32(carino);
    call.execute();
    // A null answer gives an empty QString.
    return call.string(0);
}

// Methods of our own.

LocalTable *TServerMethods1Client::HizliSiparisKontrol(qint32 carino, const QString &satirlar)
{
    Call call(*this, Method::HizliSiparisKontrol);
    call.inInt32(carino);
    // The lines go out as one text in whatever form the caller built; this method does not parse
    // or check it.
    call.inString(satirlar);
    call.execute();
    return call.table();
}

qint32 TServerMethods1Client::HizliSiparisEkle(qint32 carino, const QString &satirlar)
{
    Call call(*this, Method::HizliSiparisEkle);
    call.inInt32(carino);
    call.inString(satirlar);
    call.execute();
    return call.int32(0);
}

LocalTable *TServerMethods1Client::TekrarSiparis(qint32 carino, qint32 idnosu,
                                                 const QString &satirlar)
{
    // Order and lines are sent together; the answer is a table owned by the client.
    Call call(*this, Method::TekrarSiparis);
    call.inInt32(carino);
    call.inInt32(idnosu);
    call.inString(satirlar);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::MuadilleriVer(qint32 carino, qint32 stokno)
{
    Call call(*this, Method::MuadilleriVer);
    call.inInt32(carino);
    call.inInt32(stokno);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::OeNoAra(qint32 carino, const QString &numaralar)
{
    Call call(*this, Method::OeNoAra);
    call.inInt32(carino);
    // The numbers are sent as one text, together with the customer number.
    call.inString(numaralar);
    call.execute();
    return call.table();
}

LocalTable *TServerMethods1Client::KrediDurumuVer(qint32 carino)
{
    Call call(*this, Method::KrediDurumuVer);
    call.inInt32(carino);
    // The credit state comes as a table, valid until KrediDurumuVer runs again on this client.
    call.execute();
    return call.table();
}

} // namespace kervo
