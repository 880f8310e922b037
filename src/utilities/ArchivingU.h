#pragma once

#include <QObject>
#include <QString>

namespace corvane {

struct AppContext;

// The page archive: a holder of the archive's settings and operations, never
// shown.
class TfmArchiving : public QObject {
public:
    explicit TfmArchiving(AppContext& context);

    // Shared members.
    QString fldExtractTargetFile; // name or mask of the entries to extract next

    void btnInitArchiveClick(QObject* Sender);
    void btnLoadArchiveClick(QObject* Sender);
    void btnEmptyRepositoryClick(QObject* Sender);
    void btnExtractClick(QObject* Sender);
    void btnEmptyArchivesClick(QObject* Sender);

private:
    AppContext& context_;
};

} // namespace corvane
