#pragma once

// What the table service and the table repair share of SQLite: quoting,
// telling damage from other failures, and a prepared statement that finalizes
// itself. Internal to src/platform.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <sqlite3.h>

namespace corvane::sqlite {

// A name quoted for SQL.
inline QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The engine's text for a failure, from the connection when there is one.
inline QString message(sqlite3* db, int rc)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// Whether a result code means the file is damaged, not merely unusable now.
// A read past the end of a truncated file is damage too.
inline bool isDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT
        || rc == SQLITE_IOERR_SHORT_READ;
}

// A column's value: NULL, a whole number, or the stored bytes.
inline QVariant columnValue(sqlite3_stmt* stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    default: {
        const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        return QVariant(QByteArray(data ? data : "", sqlite3_column_bytes(stmt, col)));
    }
    }
}

class Statement {
public:
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        rc_ = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepared() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

    // Texts are bound as their bytes; dates as yyyy-MM-dd, times as HH:mm:ss.
    void bind(int i, const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(stmt_, i);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(stmt_, i, v.toLongLong());
            break;
        case QMetaType::QDate:
            bindText(i, v.toDate().toString(Qt::ISODate).toUtf8());
            break;
        case QMetaType::QTime:
            bindText(i, v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8());
            break;
        case QMetaType::QByteArray:
            bindText(i, v.toByteArray());
            break;
        default:
            bindText(i, v.toString().toUtf8());
            break;
        }
    }
    void bindAll(const QVariantList& args)
    {
        for (int i = 0; i < args.size(); ++i)
            bind(i + 1, args[i]);
    }
    int step() { return sqlite3_step(stmt_); }
    // Runs the statement again from the start with one integer argument.
    int stepWith(long long value)
    {
        sqlite3_reset(stmt_);
        sqlite3_bind_int64(stmt_, 1, value);
        return sqlite3_step(stmt_);
    }

private:
    void bindText(int i, const QByteArray& bytes)
    {
        sqlite3_bind_text(stmt_, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }

    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

} // namespace corvane::sqlite
