#pragma once

#include "frame/Text.h"

#include <QString>

namespace corvane {

// A grabbed page's complete copy: the page as the browser showed it, its
// images and styles included, in one MHTML file beside its page file. It
// takes the page file's name with ".mhtml" in place of ".htm"
// ("example[12].htm", "example[12].mhtml"), and lives and leaves with it: in
// the page folder, in the archive, and when either is emptied.
inline const QString CompleteCopyMask = QStringLiteral("*.mhtml");

inline QString CompleteCopyName(const QString& pageFileName)
{
    const QString htm = QStringLiteral(".htm");
    const QString stem = pageFileName.endsWith(htm, Qt::CaseInsensitive) ? pageFileName.chopped(htm.size()) : pageFileName;
    return stem + QStringLiteral(".mhtml");
}

// What a page file and its complete copy share: the name without its
// extension, letters A to Z in small, as stored pages are looked up.
inline QString StoredPageKey(const QString& fileName)
{
    for (const QString& extension : {QStringLiteral(".mhtml"), QStringLiteral(".htm")}) {
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return lowerAscii(fileName.chopped(extension.size()));
    }
    return lowerAscii(fileName);
}

} // namespace corvane
