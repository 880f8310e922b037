// corvane-text-fetch: the part of corvane-text that fetches an address, with
// the HTTP client the capture window uses, so the text is the one a capture
// would compare. corvane-text runs it in its own place, with its arguments.

#include "platform/Error.h"
#include "platform/HttpClient.h"
#include "tools/TextTool.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

using namespace corvane::text_tool;

int main(int argc, char** argv)
{
    const Invocation invocation = ParseArguments(argc, argv);
    if (invocation.exitStatus >= 0)
        return invocation.exitStatus;
    if (!IsAddress(invocation.target)) {
        std::fprintf(stderr, "corvane-text: %s is no http:// or https:// address\n", invocation.target.c_str());
        return 2;
    }

    QCoreApplication app(argc, argv);
    corvane::QtHttpClient client;
    std::string source;
    try {
        source = client.get(QString::fromStdString(invocation.target));
    } catch (const corvane::CorvaneError& error) {
        std::fprintf(stderr, "corvane-text: %s\n", error.what());
        return 1;
    }
    return WriteText(source, invocation.squash);
}
