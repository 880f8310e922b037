// libFuzzer entry: every byte string is a help document. Besides reading and
// laying it out under the sanitizers, the text that comes out is checked:
// never more characters than the document has bytes, and a document without
// a single control character reads as its own bytes.

#include "platform/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// The character a text byte stands for: the help documents are written in
// Windows-1252, whose 0x80..0x9F differ from Latin-1.
QChar windows1252(unsigned char byte)
{
    static const char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    return byte >= 0x80 && byte < 0xA0 ? QChar(high[byte - 0x80]) : QChar(byte);
}

// What a document of plain text shows: its bytes, without the control
// characters but the tab (line ends in the source are no text). Null when the document
// has a brace or a backslash and so is not plain text.
std::unique_ptr<QString> plainTextOf(const QByteArray& source)
{
    auto text = std::make_unique<QString>();
    for (const char c : source) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '{' || byte == '}' || byte == '\\')
            return nullptr;
        if (byte >= 0x20 || byte == '\t')
            *text += windows1252(byte);
    }
    // toPlainText() shows a no-break space as a blank.
    text->replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Fonts need the application object; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray source(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument document;
    corvane::RichText::read(source, &document);
    const QString shown = document.toPlainText();

    // Every character shown comes from at least one byte of the source.
    Check(shown.size() <= source.size());
    if (const auto plain = plainTextOf(source))
        Check(shown == *plain);

    // The viewer lays the document out at its width.
    document.setTextWidth(400);
    (void)document.documentLayout()->documentSize();
    return 0;
}
