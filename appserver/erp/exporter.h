// What goes back to the ERP as files: the orders placed, the account requests and the mails to
// the company, taken from the outbox (calls/outbox.h). A file is written under a temporary name,
// made durable, then renamed; its records are marked exported only after that, and a run that
// was killed on the way is finished by the next one: every record lands in exactly one file.

#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string_view>

namespace kervo::appserver {
class Database;
}

namespace kervo::appserver::erp {

class ExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class ExportFormat { Csv, Json, Xlsx };

struct ExportOptions
{
    std::string_view kind; // kOutboxOrder, kOutboxRequest or kOutboxMessage
    QString folder;
    ExportFormat format = ExportFormat::Csv;
    bool filePerRecord = false; // one file per order (or mail) instead of one per run
};

struct ExportReport
{
    int records = 0;   // records written by this run
    QStringList files; // the files this run wrote, renamed into place
    int finished = 0;  // files of a run killed on the way that this one finished
};

ExportReport exportOutbox(Database &db, const ExportOptions &options);

// A record of the outbox as the webhook posts it: JSON of the order (or mail) with its lines.
QByteArray outboxRecordJson(Database &db, std::string_view kind, qint64 number);

} // namespace kervo::appserver::erp
