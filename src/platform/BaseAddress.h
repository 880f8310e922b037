#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

// A stored page's source made to resolve its relative addresses (style
// sheets, images, links) against address, the address it was fetched from,
// instead of the folder it is shown from: a <base> element naming address
// goes into its head. A page that names a base of its own keeps it,
// resolved against address. The element goes after the page's own
// character-set declaration, which the browser looks for at the start of the
// page only. The source is returned unchanged when address is not a web
// address (http or https), or when the page is written in UTF-16, where
// inserted bytes would not read as text.
QByteArray WithBaseAddress(const QByteArray& source, const QString& address);

} // namespace corvane
