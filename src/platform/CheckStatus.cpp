/*
 * Keeps each watched address's check status in a table keyed by the address, which is opened on
 * first use and created if it does not exist yet. load reads every row into a hash, turns the
 * stored moment text back into local date-times and clamps the failure count. store writes a batch
 * of statuses in one transaction: it edits the row found by key or inserts a new one, and on any
 * exception it rolls back and rethrows. Both go through open, which keeps one Table instance for
 * the life of the object.
 */
#include "platform/CheckStatus.h"

#include "platform/Error.h"

namespace corvane {

namespace {

const QString Url = QStringLiteral("url");
const QString LastCheck = QStringLiteral("lastcheck");
const QString LastChange = QStringLiteral("lastchange");
const QString Failures = QStringLiteral("failures");
const QString Reason = QStringLiteral("reason");

// Moments are kept as ISO 8601 text with their offset from UTC, so that a
// change of time zone or of summer time reads them back as the same moment.
QByteArray momentText(const QDateTime& moment)
{
    // An invalid moment is stored as empty text, which momentOf reads back as an invalid
    // QDateTime, so "never checked" survives the round trip.
    return moment.isValid() ? moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate).toUtf8()
                            : QByteArray();
}

QDateTime momentOf(const QVariant& text)
{
    const QString value = QString::fromUtf8(text.toByteArray());
    // Empty or unparsable text gives an invalid moment, and a parsed one is shown in local time.
    return value.isEmpty() ? QDateTime() : QDateTime::fromString(value, Qt::ISODate).toLocalTime();
}

} // namespace

const TableDef& TableCheckStatus::definition()
{
    // Built on the first call only; its one index lists Url alone, and that value is what store
    // looks rows up by.
    static const TableDef def{QStringLiteral("CheckStatus.DAT"),
                              QStringLiteral("CheckStatus"),
                              {{Url, FieldType::String},
                               {LastCheck, FieldType::String},
                               {LastChange, FieldType::String},
                               {Failures, FieldType::Integer},
                               {Reason, FieldType::Memo}},
                              {{QString(), {Url}, true}}};
    return def;
}

TableCheckStatus::TableCheckStatus(const QString& folder) : folder_(folder) {}

void TableCheckStatus::open()
{
    // An open table is reused, so load and store may be called any number of times without
    // reopening.
    if (table_ && table_->isOpen())
        return;
    // When resolve finds no file in the folder, the table is created and switched to a write-ahead
    // log, and only then.
    if (Table::resolve(folder_, definition().fileName).isEmpty()) {
        Table::create(folder_, definition());
        Table::useWriteAheadLog(Table::resolve(folder_, definition().fileName));
    }
    auto table = std::make_unique<Table>(definition());
    table->setFolder(folder_);
    table->open();
    // table_ is set only after open returns, so an open that throws leaves this object unopened
    // and the next call tries again.
    table_ = std::move(table);
}

QHash<QString, CheckStatus> TableCheckStatus::load()
{
    open();
    QHash<QString, CheckStatus> statuses;
    // Rows come back in the order of this column list, which the indices below follow: 0 Url, 1
    // LastCheck, 2 LastChange, 3 Failures, 4 Reason.
    for (const QVariantList& row : table_->readAll({Url, LastCheck, LastChange, Failures, Reason})) {
        CheckStatus status;
        status.lastCheck = momentOf(row[1]);
        status.lastChange = momentOf(row[2]);
        // The stored count is clamped to 0..2^30 before it is narrowed to int; a stored -3, for
        // example, reads as 0.
        status.failures = int(qBound(0LL, row[3].toLongLong(), 1LL << 30));
        status.lastReason = QString::fromUtf8(row[4].toByteArray());
        // If two rows hold the same Url, the later one read replaces the earlier one in the hash.
        statuses.insert(QString::fromUtf8(row[0].toByteArray()), status);
    }
    return statuses;
}

void TableCheckStatus::store(const QHash<QString, CheckStatus>& statuses)
{
    // An empty batch neither opens nor creates the table.
    if (statuses.isEmpty())
        return;
    open();
    Table& table = *table_;
    table.startTransaction();
    try {
        for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
            const QByteArray url = it.key().toUtf8();
            // findKey positions on the existing row, which edit then changes; otherwise a new row
            // is inserted and given its key.
            if (table.findKey(QVariant(url))) {
                table.edit();
            } else {
                table.insert();
                table.setField(Url, QVariant(url));
            }
            table.setField(LastCheck, QVariant(momentText(it->lastCheck)));
            table.setField(LastChange, QVariant(momentText(it->lastChange)));
            table.setField(Failures, QVariant(it->failures));
            table.setField(Reason, QVariant(it->lastReason.toUtf8()));
            table.post();
        }
    } catch (...) {
        table.rollback();
        throw;
    }
    table.commit();
}

} // namespace corvane
